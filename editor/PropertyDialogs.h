#pragma once
// The property dialogs as the editing flows open them: modal, filled from an element (or with the
// defaults of a new one), and on OK storing the dialog's values into that element. The program
// shows real windows (ui/dialogs/QtPropertyDialogs.h); tests answer with scripted values. The
// logic of each dialog, without its window, is in editor/dialogs/.
#include <cstdint>
#include <string>

#include "platform/Font.h"

namespace mq {

class CText;

// Whether a dialog opens on a new element (its defaults) or on an existing one (filled from it).
enum class DialogUse { Create, Edit };

// What the external-data dialog hands over on OK.
struct ExternalDataChoice {
  std::string path;   // GBK
  std::string sheet;  // GBK
  int32_t startRow = 1;
  int32_t endRow = 0;
  int32_t column = 0;  // 1-based column of a placed element; 0 for new ones (one per column)
  LogFont font;
};

class PropertyDialogs {
 public:
  virtual ~PropertyDialogs() = default;

  // Each returns true when the dialog ended with OK, after storing its values into the element(s);
  // on cancel nothing is changed. The stored values are the dialog's own: the flows do the rest
  // (the space after a fixed text, rendering, the creation conditions, switching auto-update on).
  // Every dialog that stores a rotation also sets logFont.escapement to it. With DialogUse::Create
  // the element is expected to be freshly constructed (its rotation, mirror and lock are shown).

  // "固定文本": text (as entered, CR LF between lines, no space added), rotation, mirror, lock,
  // font. Editing shows the text without its trailing spaces.
  virtual bool fixedText(CText& e, DialogUse use) = 0;
  // "日期时间": dateFormat (kept when no format is selected), the four offsets, rotation, mirror,
  // lock, font. The text is not touched: the flows format it (formatDate) and render it.
  virtual bool dateTime(CText& e, DialogUse use) = 0;
  // "计数器": the counter fields (the repeat count kept while value and repeats stay), the text "%0<digits>d%s " (number,
  // suffix, one space), rotation, mirror, lock, font.
  virtual bool counter(CText& e, DialogUse use) = 0;
  // "图形图片": filePath (the chosen file; empty after "清除", and possibly a file that does not
  // exist: the flows discard or delete such a picture), rotation, mirror, lock.
  virtual bool picture(CText& e, DialogUse use) = 0;
  // "度量衡控件": measurePort, frameWidth (the digit count), measureUnit (already followed by its
  // one space: do not add another), measureText and text (that many spaces), rotation, mirror,
  // lock, font.
  virtual bool measure(CText& e, DialogUse use) = 0;
  // "条码属性编辑框" with its data-type and segment dialogs: `barcode` gets the data as its text
  // (as joined, trailing spaces kept), the three segments, barcodeSymbology, the bar height in
  // barcodeHeight (the flows then make it bar height + 6 x frameWidth), frameWidth, rotation,
  // mirror and lock; `caption` gets the caption font and the same three segments (the caption is
  // what the print job composes). When editing, both open filled from the elements (the bar
  // height shown is barcodeHeight - 6 x frameWidth). Data the symbology cannot encode, or longer
  // than the 255 bytes the barcode library takes, is refused before OK.
  virtual bool barcode(CText& barcode, CText& caption, DialogUse use) = 0;
  // "外部数据": workbook, sheet, rows and font of new external-data elements; with DialogUse::Edit
  // it opens on `choice` as a placed element holds it, its column included. The flows still check
  // that the file, the workbook and the sheet are there.
  virtual bool externalData(ExternalDataChoice& choice, DialogUse use) = 0;
};

}  // namespace mq

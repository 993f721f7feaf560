#pragma once
// The property dialogs as the editing flows open them: modal, filled from an element (or with the
// defaults of a new one), and on OK storing the dialog's values into that element. The program
// shows real windows; tests answer with scripted values.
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
  LogFont font;
};

class PropertyDialogs {
 public:
  virtual ~PropertyDialogs() = default;

  // Each returns true when the dialog ended with OK, after storing its values into the element(s);
  // on cancel nothing is changed. The stored values are the dialog's own: the flows do the rest
  // (the space after a fixed text, rendering, the creation conditions, switching auto-update on).

  // "固定文本": text (as entered), rotation, mirror, lock, font. Also opens on external-data
  // elements, whose text is edited the same way.
  virtual bool fixedText(CText& e, DialogUse use) = 0;
  // "日期时间": dateFormat, the four offsets, rotation, mirror, lock, font.
  virtual bool dateTime(CText& e, DialogUse use) = 0;
  // "计数器": the counter fields, the text "%0<digits>d%s ", rotation, mirror, lock, font.
  virtual bool counter(CText& e, DialogUse use) = 0;
  // "图形图片": filePath, rotation, mirror, lock.
  virtual bool picture(CText& e, DialogUse use) = 0;
  // "度量衡控件": measurePort, frameWidth, measureUnit, the blank measureText and text,
  // rotation, mirror, lock, font.
  virtual bool measure(CText& e, DialogUse use) = 0;
  // "条码属性编辑框" with its data-type and segment dialogs: `barcode` gets the data as its text,
  // the three segments, barcodeSymbology, the bar height in barcodeHeight, frameWidth, rotation,
  // mirror and lock; `caption` gets the caption font. When editing, both open filled from the
  // elements (the bar height shown is barcodeHeight - 6 x frameWidth).
  virtual bool barcode(CText& barcode, CText& caption, DialogUse use) = 0;
  // "外部数据": workbook, sheet, rows and font of new external-data elements.
  virtual bool externalData(ExternalDataChoice& choice) = 0;
};

}  // namespace mq

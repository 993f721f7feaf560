#pragma once
// The barcode dialogs without their windows: "条码属性编辑框" (symbology, bar height, frame, rotation,
// mirror, lock, caption font, data and its preview), "条码数据类型" (the data as up to three segments)
// and the segment dialogs "文本", "流水号" and "时间".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BarvelSymbology.h"
#include "editor/PropertyDialogs.h"
#include "model/CMarquillDoc.h"
#include "editor/dialogs/CounterFields.h"
#include "editor/dialogs/DateFields.h"
#include "editor/dialogs/ElementControls.h"
#include "platform/Font.h"
#include "platform/Raster.h"
#include "render/ZintSymbol.h"

namespace mq {

class CText;
class Clock;
class Renderer;
class Ui;

// One data segment: its kind (0 none, 1 fixed text, 2 counter, 3 date and time, 4 external data),
// its text, and the counter and date parameters that the element keeps per part. An external-data
// segment names its element as the print looks it up: the element's file in `suffix` ("pool:NAME"
// for a code pool) and its column in `value`.
struct BarcodeSegment {
  int32_t kind = 0;
  std::string text;  // GBK
  int32_t digits = 0, value = 0;
  std::string suffix;
  int32_t max = 0, min = 0, repeat = 0, repeatCount = 0, step = 0, loop = 0, down = 0;
  int32_t dateFormat = 0, yearOffset = 0, monthOffset = 0, dayOffset = 0, weekOffset = 0;
  bool operator==(const BarcodeSegment&) const = default;
};
using BarcodeSegments = std::array<BarcodeSegment, 3>;

BarcodeSegments segmentsOf(const CText& e);
void storeSegments(CText& e, const BarcodeSegments& s);

// "文本".
struct TextSegmentDialog {
  std::string text;  // GBK
};

// "流水号": the counter controls of the counter dialog.
struct CounterSegmentDialog {
  CounterFields counter;
};

// "时间": the date controls of the date dialog; OK computes the segment's text.
struct DateSegmentDialog {
  DateFields date;
  // On OK: the format (0 with nothing selected), the offsets, and the text for the clock's time.
  DateParams params() const { return date.params(0); }
  std::string text(const Clock& clock) const;
};

// An external-data element of the label as a caption part names it: what it reads (its file, or
// "pool:NAME" for a code pool, and its column) and what it shows now.
struct ExternalSource {
  std::string file;   // GBK, the element's filePath
  std::string sheet;  // GBK
  int32_t column = 0;
  std::string text;   // what the element shows now, without the blank after it (GBK)
  // "代码池：NAME", or "表格文件：PATH，表单：SHEET，第N列（B）" (GBK).
  std::string caption() const;
  bool operator==(const ExternalSource&) const = default;
};
// The label's external-data elements in list order, one entry per file and column (the print
// takes the first element of a file and column for a part that names them).
std::vector<ExternalSource> externalSources(const ElementList& list);

// "外部数据" of a caption part: the label's external-data elements, the one the part takes chosen.
struct ExternalPartDialog {
  std::vector<ExternalSource> sources;
  int chosen = -1;  // in sources; -1 none
  // What the window shows instead of an empty list on a label without external-data elements (GBK).
  static std::string emptyNote();
};

// Runs a segment dialog modally; true on OK (the window shows and edits the dialog's fields).
class SegmentDialogRunner {
 public:
  virtual ~SegmentDialogRunner() = default;
  virtual bool runText(TextSegmentDialog& d) = 0;
  virtual bool runCounter(CounterSegmentDialog& d) = 0;
  virtual bool runDate(DateSegmentDialog& d) = 0;
  virtual bool runExternal(ExternalPartDialog& d) = 0;
};

// "条码数据类型".
class BarcodeDataDialog {
 public:
  explicit BarcodeDataDialog(const BarcodeSegments& from = {}, std::vector<ExternalSource> sources = {});

  // A row's kind list: "无" empties the row at once; another kind waits for the row's "...".
  void kindChosen(int row, int kind);
  // The row's "...": the dialog of the kind its list shows; on OK the row takes what it returns.
  void pressRow(int row, SegmentDialogRunner& run, const Clock& clock);

  BarcodeSegments rows;
  std::array<int, 3> listKind{};  // what each row's list shows; -1 for a kind it does not have
  // The label's external-data elements, which an external-data row chooses from.
  std::vector<ExternalSource> sources;

  static constexpr int kKindCount = 5;
  static constexpr int kKindExternal = 4;
  static std::string kindText(int kind);  // "无", "固定文本", "计数器", "日期时间", "外部数据" (GBK)
  // The place in `sources` of the element an external-data segment names (its file and column, a
  // column 0 taking any), or -1.
  static int sourceOf(const BarcodeSegment& g, const std::vector<ExternalSource>& sources);
};

// "条码属性编辑框".
class BarcodeDialog {
 public:
  // A new barcode: Code39, bar height 40, no frame, rotation 0, no mirror, unlocked, no data, the
  // dialog font at height -15 for the caption. Editing: the barcode's values with the bar height
  // as barcodeHeight - 6 x frame width, and the caption's font (the new barcode's when the
  // caption has none) and parts: the caption is what the print job composes and advances, so its
  // counters hold the next print's numbers where the barcode may still hold the first ones.
  void open(const CText& barcode, const CText& caption, DialogUse use);

  // The three number fields as typed: refused (false) unless digits only; then clamped (height at
  // most 400, a frame above 3 becomes 4, a width above 9 becomes 10). fieldText gives what the
  // field shows afterwards (the typed text, or the clamped value when the clamp changed it).
  enum class Field { Height, FrameWidth, Width };
  bool typed(Field f, std::string_view text);
  const std::string& fieldText(Field f) const;
  int32_t value(Field f) const;

  // "数据格式": the data-type dialog starts from the segments when any of them has a kind, else
  // from three empty rows; its OK gives back the rows and the data they join to.
  BarcodeDataDialog dataDialog() const;
  void dataAccepted(const BarcodeDataDialog& d);

  // The parts as the dialog lists them, one row a part that has a kind: its kind ("计数器"), what
  // it gives now ("000069(17)") and its settings ("6位，步长1，1至999999"; a date's format; what
  // an external-data part reads, and whether the label still has that element); GBK.
  struct PartRow {
    int part = 0;  // 0..2
    std::string kind, value, format;
  };
  std::vector<PartRow> partRows() const;
  // A part's own dialog, straight from the list: as the row's "..." in "数据格式" would, and the
  // data joined again on its OK.
  void editPart(int part, SegmentDialogRunner& run, const Clock& clock);

  // Draws the data with the library into the preview. `tell`: show the refusal messages
  // ("输入的数据格式不对：" and the library's reason for data the symbology cannot encode, the length
  // message for data of more than 255 bytes, "导入背景图失败!" for a picture that does not load).
  // An external-data part is drawn as its element shows now; a refusal then says so.
  enum class Preview { Empty, Shown, BadData, TooLong, NoLibrary, NotLoaded };
  Preview preview(Renderer& renderer, Ui& ui, bool tell);
  Preview lastPreview() const { return last_; }
  // The barcode stretched into the preview area after a Shown preview.
  const std::optional<ColorBitmap>& previewPicture() const { return picture_; }
  // Why the data is refused after a BadData or TooLong preview (GBK), else empty: the window shows
  // it under the preview as long as it holds.
  const std::string& refusal() const { return refusal_; }
  // After a Shown preview of GS1 data: the AIs GS1 asks the product to carry that the data lacks
  // (GBK), a warning only, since another code on the product may carry them; else empty.
  const std::string& note() const { return note_; }

  // OK: refused with the message of the last preview when that failed; else true.
  bool ok(Ui& ui) const;
  // When OK would put a counter part back against its counting direction (the numbers between
  // would print again): the question to ask first (GBK), else empty.
  std::string setBackQuestion() const;
  // On OK: barcode text := data, the segments (into both elements), barcodeSymbology,
  // barcodeHeight := the bar height, frameWidth, rotation, mirror, lock; caption font.
  void store(CText& barcode, CText& caption) const;

  int32_t symbology = 3;  // barcodeSymbology; a stored index the list lacks is kept as it is
  std::string data;       // GBK, joined from the segments
  ElementControls controls;
  LogFont captionFont;
  BarcodeSegments segments;
  // The module size, QR Code's error correction and Data Matrix's shape of libzint's symbologies.
  ZintOptions zint;
  // The label's external-data elements (externalSources), set by the caller; open leaves them.
  std::vector<ExternalSource> sources;

  static constexpr int kSymbologyCount = barvel::kSymbologyCount;
  static const char* symbologyName(int index);
  // The list "条码类型" shows: the library's symbologies, then libzint's (100..104).
  static int listCount();
  static int32_t listedSymbology(int position);
  static int listPosition(int32_t symbology);  // -1 when the list lacks it
  static std::string listedName(int position);
  // What the list shows at `position`: the stored name, and what users know the symbology as
  // where that differs ("Code_2_5_interleaved - Interleaved 2 of 5").
  static std::string listedCaption(int position);
  static const char* knownAs(int32_t symbology);
  // The two-dimensional symbologies: their size comes from the data and the module, so the bar
  // height and the frame do not apply.
  static bool twoDimensional(int32_t symbology);
  static constexpr int32_t kCaptionFontHeight = -15;

 private:
  struct Number {
    int32_t value = 0;
    std::string text;
  };
  Number& number(Field f);
  const Number& number(Field f) const;
  void set(Field f, int32_t v);

  Number height_{40, "40"}, frame_{0, "0"}, width_{0, "0"};
  BarcodeSegments opened_;  // the parts as the dialog found them
  Preview last_ = Preview::Empty;
  std::optional<ColorBitmap> picture_;
  std::string refusal_;
  std::string note_;
};

}  // namespace mq

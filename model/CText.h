#pragma once
// One label element of any kind: its stored record, its font and its current raster.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/ElementParams.h"
#include "model/FixedString.h"
#include "platform/Font.h"
#include "platform/Raster.h"

namespace mq {

class ArchiveReader;
class ArchiveWriter;
class ElementRenderer;
struct PrintOptions;

enum class ElementKind : int32_t {
  None = 0,  // a freshly made record
  Text = 1,
  Date = 2,
  Counter = 3,
  Picture = 4,
  External = 5,
  Barcode = 6,
  Caption = 7,  // the human-readable text of the barcode after it in the list
  Measure = 8,
};

// The same codes as the record's `kind` field holds them (a file may hold any other number).
inline constexpr int32_t kKindNone = 0;
inline constexpr int32_t kKindText = 1;
inline constexpr int32_t kKindDate = 2;
inline constexpr int32_t kKindCounter = 3;
inline constexpr int32_t kKindPicture = 4;
inline constexpr int32_t kKindExternal = 5;
inline constexpr int32_t kKindBarcode = 6;
inline constexpr int32_t kKindCaption = 7;
inline constexpr int32_t kKindMeasure = 8;

// Angles in tenths of a degree, counterclockwise; a file may hold another value, which is kept.
enum class Rotation : int32_t { None = 0, Quarter = 900, Half = 1800, ThreeQuarters = 2700 };

// Which way the raster is flipped when it is laid on the label; a file may hold another value,
// which draws nothing.
enum class Mirror : int32_t { None = 0, LeftRight = 1, TopBottom = 2, Both = 3 };

// The raster an element prints: monochrome for texts, colour for pictures and barcodes (colours
// are kept; what prints is decided when the label is turned into dots).
struct ElementRaster {
  MonoBitmap mono{1, 1, kMonoWhite};
  ColorBitmap color;
  bool isColor = false;
  // A code whose modules are whole dots, as the heads print it: one column a canvas column, one
  // row a dot row of the print, turned and framed but not mirrored. The print lays it on the dot
  // rows its place falls on instead of squeezing the raster, which then only shows it on the
  // canvas. Empty for every other element.
  MonoBitmap printDots;
  // The raster is drawn at the element's size, its stretch taken in whole modules: the element is
  // as large as its raster, whatever its scale says.
  bool drawnToSize = false;
  // A code's module as drawn: dot rows down the head, canvas columns across (0: not a code).
  int32_t module = 0;

  int32_t width() const { return isColor ? color.width() : mono.width(); }
  int32_t height() const { return isColor ? color.height() : mono.height(); }
  bool hasPrintDots() const { return !printDots.empty(); }
  // The memory its pixels take.
  int64_t bytes() const {
    return (isColor ? int64_t{color.width()} * color.height() * 4 : int64_t{mono.width()} * mono.height()) +
           int64_t{printDots.width()} * (printDots.empty() ? 0 : printDots.height());
  }
  void setMono(MonoBitmap m) {
    mono = std::move(m);
    color = ColorBitmap();
    isColor = false;
    printDots = MonoBitmap();
    drawnToSize = false;
    module = 0;
  }
  void setColor(ColorBitmap c) {
    color = std::move(c);
    mono = MonoBitmap(1, 1, kMonoWhite);
    isColor = true;
    printDots = MonoBitmap();
    drawnToSize = false;
    module = 0;
  }
};

class CText {
 public:
  static constexpr std::size_t kTextCapacity = 16384;
  static constexpr std::size_t kFaceCapacity = 32;
  static constexpr std::size_t kPartTextCapacity = 256;
  static constexpr std::size_t kMeasureCapacity = 125;

  CText();

  // --- stored record, in record order ---
  FixedString<kTextCapacity> text;  // GBK; lines separated by CR LF
  double scaleX = 1.0;
  double scaleY = 1.0;
  Rect rect;
  // Not stored: 0 while the element has no raster to show (a picture whose file did not load),
  // which draws its outline instead.
  int32_t showRaster = 1;
  std::shared_ptr<Font> font;     // not stored: made from logFont
  Rect naturalRect;
  int32_t rotation = 0;
  int32_t mirror = 0;
  int32_t locked = 0;
  LogFont logFont;  // faceName at most kFaceCapacity - 1 bytes
  int32_t kind = kKindNone;
  ElementRaster raster;  // not stored
  int32_t dateFormat = 0;
  int32_t yearOffset = 0, monthOffset = 0, dayOffset = 0, weekOffset = 0;
  int32_t counterDigits = 0;
  int32_t counterValue = 0;
  std::string counterSuffix;
  int32_t counterMax = 0, counterMin = 0, counterRepeat = 0;
  int32_t counterRepeatCount = 0;
  int32_t counterStep = 0, counterLoop = 0;
  int32_t counterDown = 0;  // a counter's is stored in `reserved` (1: down), which counters have no other use for
  std::string filePath;
  int32_t barcodeHeight = 0, barcodeSymbology = 0;
  std::array<int32_t, 3> partKind{};
  std::array<FixedString<kPartTextCapacity>, 3> partText{};
  std::array<int32_t, 3> partDigits{}, partValue{};
  std::array<std::string, 3> partSuffix{};
  std::array<int32_t, 3> partMax{}, partMin{}, partRepeat{}, partRepeatCount{}, partStep{}, partLoop{};
  std::array<int32_t, 3> partDateFormat{}, partYearOffset{}, partMonthOffset{}, partDayOffset{}, partWeekOffset{};
  std::array<int32_t, 3> partDown{};
  int32_t frameWidth = 0;
  int32_t reserved = 0;  // a counter's: its counterDown when written
  int32_t measurePort = 0;
  FixedString<kMeasureCapacity> measureUnit;
  FixedString<kMeasureCapacity> measureText;
  std::array<std::string, 12> monthNames;  // not stored; GBK "一" .. "十二"

  // --- typed views of the record ---
  ElementKind elementKind() const { return static_cast<ElementKind>(kind); }
  bool is(ElementKind k) const { return kind == static_cast<int32_t>(k); }
  void setKind(ElementKind k) { kind = static_cast<int32_t>(k); }
  bool isText() const { return isTextKind(kind); }
  // One of the kinds the program draws and edits (a file may hold others, which are kept).
  bool hasKnownKind() const { return kind >= kKindText && kind <= kKindMeasure; }

  Rotation turn() const { return static_cast<Rotation>(rotation); }
  void setTurn(Rotation r) { rotation = static_cast<int32_t>(r); }
  bool knownTurn() const {
    return turn() == Rotation::None || turn() == Rotation::Quarter || turn() == Rotation::Half ||
           turn() == Rotation::ThreeQuarters;
  }
  // Turned a quarter or three quarters: the raster's width runs down the label.
  bool turnedSideways() const { return turn() == Rotation::Quarter || turn() == Rotation::ThreeQuarters; }

  Mirror mirroring() const { return static_cast<Mirror>(mirror); }
  void setMirroring(Mirror m) { mirror = static_cast<int32_t>(m); }
  bool mirrorKnown() const { return mirror >= 0 && mirror <= 3; }
  bool flipsLeftRight() const { return mirroring() == Mirror::LeftRight || mirroring() == Mirror::Both; }
  bool flipsTopBottom() const { return mirroring() == Mirror::TopBottom || mirroring() == Mirror::Both; }

  // Counter: value, step, limits, repeat and direction (the direction is counterDown).
  CounterState counterState() const;
  void setCounterState(const CounterState& s);
  // Date and time: format and offsets.
  DateParams dateParams() const { return {dateFormat, yearOffset, monthOffset, dayOffset, weekOffset}; }
  void setDateParams(const DateParams& p);

  // Barcode caption: its three parts, kept in the record's parallel part arrays.
  static constexpr std::size_t kPartCount = 3;
  PartKind partKindOf(std::size_t i) const { return static_cast<PartKind>(partKind[i]); }
  void setPartKind(std::size_t i, PartKind k) { partKind[i] = static_cast<int32_t>(k); }
  bool hasPart(PartKind k) const;
  CaptionPart part(std::size_t i) const;
  void setPart(std::size_t i, const CaptionPart& p);
  // A part's counter and date, on their own.
  CounterState partCounter(std::size_t i) const;
  void setPartCounter(std::size_t i, const CounterState& s);
  DateParams partDate(std::size_t i) const;

  // External data: the workbook ("pool:NAME" for a code pool) is filePath; the sheet, the column
  // (from 1), the row the next print takes and the last row sit in counter fields.
  const std::string& sheet() const { return counterSuffix; }
  std::string& sheet() { return counterSuffix; }
  int32_t column() const { return counterValue; }
  int32_t& column() { return counterValue; }
  int32_t nextRow() const { return counterDigits; }
  int32_t& nextRow() { return counterDigits; }
  int32_t endRow() const { return counterMax; }
  int32_t& endRow() { return counterMax; }

  // A barcode of the 2D and GS1 symbologies: its module in printed dots, QR Code's error
  // correction, Data Matrix's shape (the last two share a field: a symbology has one or neither).
  int32_t moduleSize() const { return counterDigits; }
  int32_t& moduleSize() { return counterDigits; }
  int32_t errorCorrection() const { return counterValue; }
  int32_t& errorCorrection() { return counterValue; }
  int32_t codeShape() const { return counterValue; }
  int32_t& codeShape() { return counterValue; }

  // Measure: the value's fixed length in characters.
  int32_t valueLength() const { return frameWidth; }
  int32_t& valueLength() { return frameWidth; }

  // --- operations ---
  // Reads or writes the record in its exact order. Reading throws ArchiveEof when the data ends.
  void write(ArchiveWriter& ar) const;
  void read(ArchiveReader& ar);

  // A new element equal to `source` in every stored field and in counterDown, with its font made
  // again and its raster rendered again, then the source's rectangles copied unchanged.
  static std::unique_ptr<CText> clone(const CText& source, ElementRenderer& renderer);

  // Makes `font` from logFont with the escapement set to `rotation`.
  void recreateFont();
  // Makes `font` from logFont as stored.
  void createFontAsStored();

  // rect.right and rect.bottom := the natural size stretched by scaleX and scaleY from the top-left
  // (stretchedLength; saturated to the int32 range, whatever a file holds). A raster drawn to its
  // size (a code's stretch taken in whole modules) gives the size instead.
  void applyStoredStretch();

  // Measure element: the text is the last value received.
  void fillMeasureText() { text = measureText; }

  // The stored fields compare equal (rasters and fonts are not compared).
  bool sameRecord(const CText& other) const;

  static bool isTextKind(int32_t kind) {
    return kind == kKindText || kind == kKindDate || kind == kKindCounter || kind == kKindExternal ||
           kind == kKindCaption || kind == kKindMeasure;
  }
};

// natural x scale truncated, except that a product within a millionth of a whole number is that
// number: a factor stored as size / natural stretches the natural size back to the same size.
// Saturated to the int32 range.
int32_t stretchedLength(int32_t natural, double scale);

// Rendering by kind, supplied by the rendering layer (the model only decides when).
class ElementRenderer {
 public:
  virtual ~ElementRenderer() = default;
  virtual void renderText(CText& e, int32_t x, int32_t y) = 0;
  virtual void renderPicture(CText& e, int32_t x, int32_t y) = 0;
  virtual void renderBarcode(CText& e, int32_t x, int32_t y) = 0;
  // Whether the last renderBarcode drew the element's data anew; when not, `why` (UTF-8) says why
  // (no barcode library, data the library refuses) and the element kept what it showed.
  virtual bool barcodeDrawn(std::string* why = nullptr) const { return true; }
  // The label's options and screen scale, for the codes whose modules are whole dots of the print:
  // they are drawn for the dot rows these give.
  virtual void layoutFor(const PrintOptions& options, double ppiX, double ppiY) {}
};

// A renderer that draws nothing (rectangles and rasters stay as they are).
class NullRenderer : public ElementRenderer {
 public:
  void renderText(CText&, int32_t, int32_t) override {}
  void renderPicture(CText&, int32_t, int32_t) override {}
  void renderBarcode(CText&, int32_t, int32_t) override {}
};

}  // namespace mq

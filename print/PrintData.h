#pragma once
// From the composed label to the dots the heads print: the print geometry and its limits, the
// one dot buffer of the program, the capture of a label into it, and the packing of a head's band.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "platform/Raster.h"
#include "render/Compose.h"

namespace mq {

// 1024 rows (128 per head, eight heads) by 8192 columns, one byte a dot (1 = print). Made once for
// the program's life and reused by every print; a print rewrites only the rows and columns it uses.
class DotBuffer {
 public:
  static constexpr int32_t kRows = 1024;
  static constexpr int32_t kColumns = 8192;
  static constexpr int32_t kBandRows = 128;

  DotBuffer();
  DotBuffer(const DotBuffer&) = delete;
  DotBuffer& operator=(const DotBuffer&) = delete;

  uint8_t* row(int32_t r) { return dots_.get() + static_cast<std::size_t>(r) * kColumns; }
  const uint8_t* row(int32_t r) const { return dots_.get() + static_cast<std::size_t>(r) * kColumns; }
  uint8_t at(int32_t r, int32_t c) const { return row(r)[c]; }
  void set(int32_t r, int32_t c, uint8_t v) { row(r)[c] = v; }

 private:
  std::unique_ptr<uint8_t[]> dots_;
};

// The sizes of one print. All pixel sizes are canvas pixels at the screen scale.
struct PrintGeometry {
  int32_t heads = 1;          // M
  int32_t editWidthMm = 0;    // W
  int32_t accelFactor = 1;    // accelPercent / 100 + 1, held to 1..10
  int32_t labelPx = 0;        // trunc(2 W pxPerMmX)
  int32_t bandPx = 0;         // trunc(M pxPerMmY 35.4)
  int32_t capturedWidth = 0;  // labelPx x accelFactor: the columns drawn from the label
  int32_t columns = 0;        // trunc(pxPerMmX accelFactor W 2): the columns sent
  int32_t rows() const { return heads * DotBuffer::kBandRows; }
  int32_t bandBytes() const { return 16 * columns; }
};

// The acceleration factor of the options: accelPercent / 100 + 1, held to 1..10 (what the options
// dialog lets through; a document may hold anything).
int32_t accelFactorOf(const PrintOptions& options);
// The number of columns sent: trunc(pxPerMmX x accelFactor x W x 2) in floating point.
int32_t ColumnCount(const PrintOptions& options, const LabelGeometry& g);

// The geometry of a print with these options, or nothing with *message (GBK, caption "提醒") when
// they cannot be printed: no edit width, a head count outside 1..8, or a label wider than a row of
// the dot buffer. What only the machines need (the speed, the frame's ranges) is checkMachineOptions'. The width is used as it is: callers limit
// it first as the print command does (limitPrintWidth).
std::optional<PrintGeometry> printGeometry(const PrintOptions& options, const LabelGeometry& g,
                                           std::string* message = nullptr);

// The print command's width rule: with autoUpdate a width above 520 becomes 520, otherwise one
// above 1040 becomes 1040; false (after "没有数据可以喷印") when the width is 0 or less.
bool limitPrintWidth(PrintOptions& options, class Ui& ui);

// Luminance 0.30 R + 0.59 G + 0.11 B below 125 is a dot; computed exactly, in integers.
inline bool isDot(uint32_t rgb) {
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  return 30 * r + 59 * g + 11 * b < 12500;
}

// Turns a composed edit area (labelPx x bandPx, as composeEditArea draws it) into the dot rows of a
// print: stretched to capturedWidth x 128 M by the raster stretch rule (enlarging replicates,
// shrinking keeps black), thresholded into rows 0 .. 128 M - 1; columns from capturedWidth up to
// `columns` are blank. Allocates nothing.
void captureLabel(const ColorBitmap& area, const PrintGeometry& geometry, DotBuffer& dots);

// Packs band `band` (rows 128 band .. 128 band + 127) into 16 bytes a column: bytes 0..7 rows
// 64..127, bytes 8..15 rows 0..63, most significant bit first; upside down takes rows 63..0 then
// 127..64; mirror sends the columns right to left. `out` holds at least 16 x columns bytes.
void PackHead(const DotBuffer& dots, uint8_t* out, int32_t band, int32_t columns, const HeadSetting& flags);

// The band machine k prints and the head setting whose flags it uses.
int32_t bandOfMachine(const PrintOptions& options, int32_t heads, int32_t machine);

// Composes a label into a dot buffer the way a print does, with surfaces kept between prints.
class PrintComposer {
 public:
  // Draws the list (leaving out what `leftOut` marks) and captures it. The geometry comes from
  // printGeometry for the same options.
  void compose(const ElementList& list, const PrintOptions& options, const LabelGeometry& g,
               const PrintGeometry& geometry, DotBuffer& dots, const std::vector<uint8_t>* leftOut = nullptr);
  // The last edit area drawn.
  const ColorBitmap& area() const { return area_; }

 private:
  ColorBitmap area_;
};

// The preview of the print-job window: the label as composed, stretched to labelPx columns by
// 128 M rows (no acceleration), in colour.
ColorBitmap previewImage(const ElementList& list, const PrintOptions& options, const LabelGeometry& g);

// Where the preview image goes in a preview area of w x h pixels: the label's proportions
// (labelPx wide, bandPx tall) kept, as large as the area allows, centred.
Rect previewPlacement(int32_t w, int32_t h, int32_t labelPx, int32_t bandPx);

}  // namespace mq

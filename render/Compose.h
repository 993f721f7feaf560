#pragma once
// Label composition: every element's stored raster onto one surface, black wins where they meet.
#include <cstdint>
#include <utility>
#include <vector>

#include "model/CMarquillDoc.h"
#include "platform/Raster.h"
#include "model/CText.h"
#include "render/DotRows.h"

namespace mq {

class CText;

// Screen scale and the label's size on the canvas. Lengths in millimetres become
// trunc(mm x dpi / 25.4) canvas pixels.
struct LabelGeometry {
  double dpiX = 96.0, dpiY = 96.0;

  double pxPerMmX() const { return dpiX / 25.4; }
  double pxPerMmY() const { return dpiY / 25.4; }
  // Where the label area starts: kDeskMarginMm right of and below the canvas origin.
  int32_t marginX() const { return static_cast<int32_t>(kDeskMarginMm * pxPerMmX()); }
  int32_t marginY() const { return static_cast<int32_t>(kDeskMarginMm * pxPerMmY()); }
  // The label's width: 2 x editWidthMm millimetres at the reference zoom.
  int32_t labelPx(int32_t editWidthMm) const { return saturate(2.0 * editWidthMm * pxPerMmX()); }
  // The label's height: kBandMmPerHead per head.
  int32_t bandPx(int32_t headCount) const { return saturate(headCount * pxPerMmY() * kBandMmPerHead); }

  // trunc(v), held to the int32 range: options read from a file may be anything.
  static int32_t saturate(double v) {
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
  }
};

// The largest label the program lays out: 1040 mm wide (what a print can be), kMaxHeads heads.
inline constexpr int32_t kMaxEditWidthMm = 1040;

inline constexpr uint32_t kGrabbedOutline = 0x7DFF7D;  // light green

// Draws one element's raster (naturalRect's size) stretched onto its rect, mirrored by its mirror
// code (0 none, 1 left-right, 2 top-bottom, 3 both; others draw nothing), combined by AND. Mirrored
// or not, the picture covers exactly the pixels of rect.
// (ox, oy) is the canvas point that lands on the target's top-left pixel.
void blitTo(ColorBitmap& target, const CText& e, int32_t ox = 0, int32_t oy = 0);

// Draws a list in order: a barcode with its caption just before it, a lone caption not at all,
// kinds outside 1..8 not at all; an element with no raster to show (showRaster 0) gets a
// light-green outline round its rect first. The target is filled white by the caller.
void drawLabel(ColorBitmap& target, const ElementList& list, int32_t ox = 0, int32_t oy = 0);
// The same, leaving out the elements i whose leftOut[i] is set (indices past its end are drawn).
// With codesAsDots the codes that print as whole dots are left out too (their captions are drawn):
// the print lays them on its dot rows itself (forEachCodeDot).
void drawLabel(ColorBitmap& target, const ElementList& list, const std::vector<uint8_t>& leftOut, int32_t ox = 0,
               int32_t oy = 0, bool codesAsDots = false);

// The one loop a label is drawn by, on the canvas as in print: visit(i, element, printed) for
// every element of a known kind in list order, skipping the elements i whose leftOut[i] is set.
// `printed` says whether the print draws it: a caption is drawn with the barcode just after it
// (not without one, nor when that barcode is left out), and with codesAsDots a code that prints
// as whole dots is laid on the dot rows instead. drawLabel draws what is printed; the canvas
// draws every element it is given, with its own marks under and over each.
template <class Visit>
void forEachDrawn(const ElementList& list, const std::vector<uint8_t>& leftOut, bool codesAsDots, Visit&& visit) {
  auto out = [&](std::size_t i) { return i < leftOut.size() && leftOut[i]; };
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (out(i)) continue;
    const CText& e = *list[i];
    if (!e.hasKnownKind()) continue;
    bool printed = true;
    if (e.is(ElementKind::Caption))
      printed = i + 1 < list.size() && list[i + 1]->is(ElementKind::Barcode) && !out(i + 1);
    else if (e.is(ElementKind::Barcode))
      printed = !(codesAsDots && e.raster.hasPrintDots());
    visit(i, e, printed);
  }
}

// The label area of a list as the editor shows it: 2 x editWidthMm wide, 35.4 mm per head, from the
// canvas at the margin. Widths above kMaxEditWidthMm and head counts outside 1..kMaxHeads are held
// to those limits, so a document's options cannot ask for an unbounded surface.
ColorBitmap composeEditArea(const ElementList& list, const PrintOptions& options, const LabelGeometry& g);
// The same into `area`, which is reused: nothing is allocated when its size stays the same.
void composeEditArea(ColorBitmap& area, const ElementList& list, const PrintOptions& options, const LabelGeometry& g,
                     const std::vector<uint8_t>* leftOut = nullptr, bool codesAsDots = false);
// The size composeEditArea gives, width and height.
std::pair<int32_t, int32_t> editAreaSize(const PrintOptions& options, const LabelGeometry& g);
// How that area's rows fall on the print's 128 dot rows per head.
DotRowGrid dotRowGrid(const PrintOptions& options, const LabelGeometry& g);

// Where a code that prints as whole dots lands: its first dot row (the first that takes no row
// above its top) and its first label-area column, its size in dot rows and canvas columns, and how
// its mirror code flips it. Not ok for an element without print dots or with a mirror code that
// draws nothing.
struct CodeDotPlacement {
  bool ok = false;
  int64_t row = 0, column = 0;
  int32_t rows = 0, columns = 0;
  bool flipX = false, flipY = false;
};
CodeDotPlacement codeDotPlacement(const CText& e, const DotRowGrid& grid, int32_t marginX);

// Calls dot(row, column) for every dark module dot of every code of the list that prints as whole
// dots (leaving out what leftOut marks), row a dot row of the print, column a label-area column;
// both may lie off the print.
template <class Dot>
void forEachCodeDot(const ElementList& list, const std::vector<uint8_t>* leftOut, const DotRowGrid& grid,
                    int32_t marginX, Dot&& dot) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (leftOut && i < leftOut->size() && (*leftOut)[i]) continue;
    const CText& e = *list[i];
    if (!e.is(ElementKind::Barcode)) continue;
    const CodeDotPlacement p = codeDotPlacement(e, grid, marginX);
    if (!p.ok) continue;
    const MonoBitmap& m = e.raster.printDots;
    for (int32_t r = 0; r < p.rows; ++r) {
      const int64_t row = p.row + (p.flipY ? p.rows - 1 - r : r);
      const uint8_t* src = m.row(r);
      for (int32_t c = 0; c < p.columns; ++c)
        if (src[c] == kMonoBlack) dot(row, p.column + (p.flipX ? p.columns - 1 - c : c));
    }
  }
}

}  // namespace mq

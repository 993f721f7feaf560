#include "render/Compose.h"

#include <algorithm>

#include "model/CText.h"

namespace mq {
namespace {

struct Placement {
  int32_t x, y, w, h;
  bool ok;
};

// The destination of a blit: rect, mirrored by the code. A negative size mirrors; the start is the
// last pixel of rect along that axis so the mirrored picture covers the same pixels.
Placement placement(const CText& e, int32_t ox, int32_t oy) {
  const int64_t w = int64_t{e.rect.right} - e.rect.left, h = int64_t{e.rect.bottom} - e.rect.top;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return {0, 0, 0, 0, false};
  const bool flipX = e.flipsLeftRight(), flipY = e.flipsTopBottom();
  if (!e.mirrorKnown()) return {0, 0, 0, 0, false};
  int64_t x = flipX ? int64_t{e.rect.right} - 1 : e.rect.left;
  int64_t y = flipY ? int64_t{e.rect.bottom} - 1 : e.rect.top;
  x -= ox;
  y -= oy;
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return {0, 0, 0, 0, false};
  Placement p{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h), true};
  if (flipX) p.w = -p.w;
  if (flipY) p.h = -p.h;
  return p;
}

void blitAny(ColorBitmap& target, const CText& e, int32_t ox, int32_t oy) {
  const Placement p = placement(e, ox, oy);
  if (!p.ok) return;
  // The raster is the element's natural size; a raster made 1 x 1 for a zero side reads as is.
  // A raster drawn to the element's size is the element whole.
  const bool whole = e.raster.drawnToSize;
  const int32_t sw = std::max(1, whole ? e.raster.width() : std::min(e.naturalRect.width(), e.raster.width()));
  const int32_t sh = std::max(1, whole ? e.raster.height() : std::min(e.naturalRect.height(), e.raster.height()));
  if (e.raster.isColor) {
    stretchBlt(target, p.x, p.y, p.w, p.h, e.raster.color, 0, 0, sw, sh, Rop::And);
  } else {
    stretchBlt(target, p.x, p.y, p.w, p.h, e.raster.mono, 0, 0, sw, sh, Rop::And);
  }
}

void outline(ColorBitmap& target, Rect r, uint32_t colour, int32_t ox, int32_t oy) {
  if (r.width() <= 0 || r.height() <= 0) return;
  r = {r.left - ox, r.top - oy, r.right - ox, r.bottom - oy};
  target.fillRect({r.left, r.top, r.right, r.top + 1}, colour);
  target.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
  target.fillRect({r.left, r.top, r.left + 1, r.bottom}, colour);
  target.fillRect({r.right - 1, r.top, r.right, r.bottom}, colour);
}

void drawPlain(ColorBitmap& target, const CText& e, int32_t ox, int32_t oy) {
  if (e.showRaster == 0) outline(target, e.rect, kGrabbedOutline, ox, oy);
  blitTo(target, e, ox, oy);
}

}  // namespace

void blitTo(ColorBitmap& target, const CText& e, int32_t ox, int32_t oy) { blitAny(target, e, ox, oy); }

void drawLabel(ColorBitmap& target, const ElementList& list, int32_t ox, int32_t oy) {
  static const std::vector<uint8_t> none;
  drawLabel(target, list, none, ox, oy);
}

void drawLabel(ColorBitmap& target, const ElementList& list, const std::vector<uint8_t>& leftOut, int32_t ox,
               int32_t oy, bool codesAsDots) {
  forEachDrawn(list, leftOut, codesAsDots, [&](std::size_t, const CText& e, bool printed) {
    if (printed) drawPlain(target, e, ox, oy);
  });
}

std::pair<int32_t, int32_t> editAreaSize(const PrintOptions& options, const LabelGeometry& g) {
  return {g.labelPx(std::min(options.editWidthMm, kMaxEditWidthMm)),
          g.bandPx(options.heads())};
}

DotRowGrid dotRowGrid(const PrintOptions& options, const LabelGeometry& g) {
  const auto [w, h] = editAreaSize(options, g);
  return {g.marginY(), h, 128 * options.heads(), g.marginX(), w};
}

void composeEditArea(ColorBitmap& area, const ElementList& list, const PrintOptions& options, const LabelGeometry& g,
                     const std::vector<uint8_t>* leftOut, bool codesAsDots) {
  static const std::vector<uint8_t> none;
  const auto [w, h] = editAreaSize(options, g);
  area.reset(w, h, kColorWhite);
  // Drawn straight into the area: the canvas point (mx, my) is the area's first pixel.
  drawLabel(area, list, leftOut ? *leftOut : none, g.marginX(), g.marginY(), codesAsDots);
}

CodeDotPlacement codeDotPlacement(const CText& e, const DotRowGrid& grid, int32_t marginX) {
  CodeDotPlacement p;
  if (!e.raster.hasPrintDots() || !grid.valid() || !e.mirrorKnown()) return p;
  p.ok = true;
  p.row = grid.firstRowAt(int64_t{e.rect.top} - grid.top);
  p.column = int64_t{e.rect.left} - marginX;
  p.rows = e.raster.printDots.height();
  p.columns = e.raster.printDots.width();
  p.flipX = e.flipsLeftRight();
  p.flipY = e.flipsTopBottom();
  return p;
}

ColorBitmap composeEditArea(const ElementList& list, const PrintOptions& options, const LabelGeometry& g) {
  ColorBitmap area;
  composeEditArea(area, list, options, g);
  return area;
}

}  // namespace mq

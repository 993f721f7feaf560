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
Placement placement(const CText& e) {
  const int64_t w = int64_t{e.rect.right} - e.rect.left, h = int64_t{e.rect.bottom} - e.rect.top;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return {0, 0, 0, 0, false};
  const bool flipX = e.mirror == 1 || e.mirror == 3, flipY = e.mirror == 2 || e.mirror == 3;
  if (e.mirror < 0 || e.mirror > 3) return {0, 0, 0, 0, false};
  Placement p{e.rect.left, e.rect.top, static_cast<int32_t>(w), static_cast<int32_t>(h), true};
  if (flipX) p.x = e.rect.right - 1, p.w = -p.w;
  if (flipY) p.y = e.rect.bottom - 1, p.h = -p.h;
  return p;
}

template <class Target>
void blitAny(Target& target, const CText& e) {
  const Placement p = placement(e);
  if (!p.ok) return;
  // The raster is the element's natural size; a raster made 1 x 1 for a zero side reads as is.
  const int32_t sw = std::max(1, std::min(e.naturalRect.width(), e.raster.width()));
  const int32_t sh = std::max(1, std::min(e.naturalRect.height(), e.raster.height()));
  if (e.raster.isColor) {
    if constexpr (std::is_same_v<Target, ColorBitmap>) {
      stretchBlt(target, p.x, p.y, p.w, p.h, e.raster.color, 0, 0, sw, sh, Rop::And);
    } else {
      // A monochrome target keeps a colour pixel only where it is pure white.
      MonoBitmap m(e.raster.color.width(), e.raster.color.height(), kMonoWhite);
      for (int32_t y = 0; y < m.height(); ++y)
        for (int32_t x = 0; x < m.width(); ++x)
          if ((e.raster.color.at(x, y) & 0xFFFFFF) != kColorWhite) m.set(x, y, kMonoBlack);
      stretchBlt(target, p.x, p.y, p.w, p.h, m, 0, 0, sw, sh, Rop::And);
    }
  } else {
    stretchBlt(target, p.x, p.y, p.w, p.h, e.raster.mono, 0, 0, sw, sh, Rop::And);
  }
}

void outline(ColorBitmap& target, const Rect& r, uint32_t colour) {
  if (r.width() <= 0 || r.height() <= 0) return;
  target.fillRect({r.left, r.top, r.right, r.top + 1}, colour);
  target.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
  target.fillRect({r.left, r.top, r.left + 1, r.bottom}, colour);
  target.fillRect({r.right - 1, r.top, r.right, r.bottom}, colour);
}

void drawPlain(ColorBitmap& target, const CText& e) {
  if (e.showRaster == 0) outline(target, e.rect, kGrabbedOutline);
  blitTo(target, e);
}

}  // namespace

void blitTo(ColorBitmap& target, const CText& e) { blitAny(target, e); }
void blitTo(MonoBitmap& target, const CText& e) { blitAny(target, e); }

void drawLabel(ColorBitmap& target, const ElementList& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const CText& e = *list[i];
    switch (e.kind) {
      case kKindBarcode:
        if (i > 0 && list[i - 1]->kind == kKindCaption) drawPlain(target, *list[i - 1]);
        drawPlain(target, e);
        break;
      case kKindText:
      case kKindDate:
      case kKindCounter:
      case kKindPicture:
      case kKindExternal:
      case kKindMeasure: drawPlain(target, e); break;
      default: break;  // a caption is drawn with its barcode; unknown kinds not at all
    }
  }
}

ColorBitmap composeEditArea(const ElementList& list, const PrintOptions& options, const LabelGeometry& g) {
  const int32_t mx = g.marginX(), my = g.marginY();
  const int32_t w = g.labelPx(options.editWidthMm), h = g.bandPx(std::max(1, options.headCount));
  ColorBitmap canvas(mx + w, my + h, kColorWhite);
  drawLabel(canvas, list);
  ColorBitmap area(w, h, kColorWhite);
  stretchBlt(area, 0, 0, w, h, canvas, mx, my, w, h, Rop::Copy);
  return area;
}

}  // namespace mq

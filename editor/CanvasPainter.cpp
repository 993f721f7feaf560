#include "editor/CanvasPainter.h"

#include <algorithm>
#include <vector>

#include "editor/Canvas.h"
#include "render/Compose.h"

namespace mq {
namespace {

using namespace canvas_colors;

// Drawing in canvas coordinates onto a target whose pixel (0, 0) is canvas point (ox, oy).
struct Pen {
  ColorBitmap& t;
  int32_t ox, oy;

  void fill(Rect r, uint32_t c) const { t.fillRect({r.left - ox, r.top - oy, r.right - ox, r.bottom - oy}, c); }
  void hline(int32_t y, int32_t x0, int32_t x1, uint32_t c) const { fill({x0, y, x1, y + 1}, c); }
  void vline(int32_t x, int32_t y0, int32_t y1, uint32_t c) const { fill({x, y0, x + 1, y1}, c); }
  void frame(Rect r, int32_t width, uint32_t c) const {
    fill({r.left, r.top, r.right, r.top + width}, c);
    fill({r.left, r.bottom - width, r.right, r.bottom}, c);
    fill({r.left, r.top, r.left + width, r.bottom}, c);
    fill({r.right - width, r.top, r.right, r.bottom}, c);
  }
  // A one-pixel dashed frame: dashes of 18 pixels with gaps of 6, as a dashed pen draws them.
  void dashed(Rect r, uint32_t c) const {
    auto on = [](int32_t i) { return i % 24 < 18; };
    int32_t i = 0;
    for (int32_t x = r.left; x < r.right; ++x, ++i)
      if (on(i)) fill({x, r.top, x + 1, r.top + 1}, c);
    for (int32_t y = r.top; y < r.bottom; ++y, ++i)
      if (on(i)) fill({r.right - 1, y, r.right, y + 1}, c);
    for (int32_t x = r.right - 1; x >= r.left; --x, ++i)
      if (on(i)) fill({x, r.bottom - 1, x + 1, r.bottom}, c);
    for (int32_t y = r.bottom - 1; y >= r.top; --y, ++i)
      if (on(i)) fill({r.left, y, r.left + 1, y + 1}, c);
  }
};

// Dashes of 4 pixels, dark and light in turn, one pixel outside the rectangle.
void drawOutline(const Pen& pen, const Rect& element) {
  const Rect r = grown(element, 1);
  auto colour = [](int32_t i) { return (i / 4) % 2 == 0 ? kOutlineDark : kOutlineLight; };
  for (int32_t x = r.left; x < r.right; ++x) {
    pen.fill({x, r.top, x + 1, r.top + 1}, colour(x));
    pen.fill({x, r.bottom - 1, x + 1, r.bottom}, colour(x));
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    pen.fill({r.left, y, r.left + 1, y + 1}, colour(y));
    pen.fill({r.right - 1, y, r.right, y + 1}, colour(y));
  }
}

// Diagonal hatching over the part of the element outside the label area.
void drawOutside(const Pen& pen, const Rect& element, const Rect& area) {
  const Rect parts[4] = {
      {element.left, element.top, element.right, std::min(element.bottom, area.top)},
      {element.left, std::max(element.top, area.bottom), element.right, element.bottom},
      {element.left, std::max(element.top, area.top), std::min(element.right, area.left), std::min(element.bottom, area.bottom)},
      {std::max(element.left, area.right), std::max(element.top, area.top), element.right, std::min(element.bottom, area.bottom)},
  };
  ColorBitmap& t = pen.t;
  for (const Rect& part : parts) {
    const Rect p = intersected({part.left - pen.ox, part.top - pen.oy, part.right - pen.ox, part.bottom - pen.oy},
                               {0, 0, t.width(), t.height()});
    for (int32_t y = p.top; y < p.bottom; ++y) {
      uint32_t* row = t.row(y);
      const int32_t phase = y + pen.oy + pen.ox;
      for (int32_t x = p.left; x < p.right; ++x)
        if ((x + phase) % 6 < 2) row[x] = kOutside;
    }
  }
}

void drawHandles(const Pen& pen, const Rect& r) {
  const int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  const int32_t cx[8] = {r.left, mx, r.right, r.right, r.right, mx, r.left, r.left};
  const int32_t cy[8] = {r.top, r.top, r.top, my, r.bottom, r.bottom, r.bottom, my};
  for (int i = 0; i < 8; ++i) pen.frame({cx[i] - 2, cy[i] - 2, cx[i] + 2, cy[i] + 2}, 1, kHandle);
}

}  // namespace

void paintCanvas(ColorBitmap& target, const Rect& client, const Canvas& canvas) {
  target.fill(kDesk);
  const CanvasScale& s = canvas.scale();
  const int32_t z = canvas.zoom();
  const CMarquillDoc& doc = canvas.doc();
  const int32_t mx = s.ox(), my = s.oy();
  // The content: client point (cx, cy) shows canvas point (cx + z x h, cy + z x v).
  const Pen pen{target, client.left + z * canvas.hscroll(), client.top + z * canvas.vscroll()};
  const Rect visible{pen.ox, pen.oy, pen.ox + target.width(), pen.oy + target.height()};

  const double w = doc.options.editWidthMm;
  const int32_t heads = doc.options.heads();
  const double bandMm = z * heads * kHeadBandMm;
  pen.fill({s.px(z * w + 22), s.py(24), s.px(z * w + 24), s.py(bandMm + 24)}, kShadow);
  pen.fill({s.px(23), s.py(bandMm + 22), s.px(z * w + 24), s.py(bandMm + 24)}, kShadow);
  const Rect area{s.px(kDeskMarginMm), s.py(kDeskMarginMm), s.px(z * w + kDeskMarginMm), s.py(bandMm + kDeskMarginMm)};
  pen.fill(area, kArea);

  if (canvas.gridShown()) {
    for (int pass = 0; pass < 2; ++pass) {
      const uint32_t colour = pass == 0 ? kMinorGrid : kMajorGrid;
      for (int32_t i = 1; 2 * i <= heads * kHeadBandMm; ++i)
        if (pass == 0 || i % 5 == 0) pen.hline(s.py(2.0 * z * i + 22), area.left, area.right, colour);
      for (int32_t i = 1; 2 * i < w; ++i)
        if (pass == 0 || i % 5 == 0) pen.vline(s.px(2.0 * z * i + 22), area.top, area.bottom, colour);
    }
  }
  const int32_t band = static_cast<int32_t>(s.ky * kHeadBandMm);
  if (band > 0)
    for (int32_t i = band; i <= (heads - 1) * s.ky * kHeadBandMm; i += band)
      pen.hline(static_cast<int32_t>(z * i + s.ky * 22), area.left, area.right, kSeparator);

  // What prints, on the canvas: the label area of the print copies, shown at the zoom.
  const Rect printed = displayedFromReference(canvas.printedArea(), z, s);
  const int32_t selected = canvas.selected(), grab = canvas.grabFrame();
  const DotRowGrid codeRows = canvas.codeRows();
  // The composer's loop, every element drawn whether it prints or not (a caption without its
  // barcode shows), with the canvas's marks round each.
  static const std::vector<uint8_t> none;
  forEachDrawn(doc.displayList, none, false, [&](std::size_t i, const CText& e, bool) {
    if (!intersects(grown(e.rect, 4), visible)) return;
    const bool chosen = static_cast<int32_t>(i) == selected || canvas.isSelected(static_cast<int32_t>(i));
    if (chosen) {
      drawHandles(pen, e.rect);
    } else if (canvas.grabbed(i) && static_cast<int32_t>(i) != grab) {
      pen.frame(e.rect, 1, kDragFrame);
    } else if (e.is(ElementKind::Measure)) {
      pen.dashed(e.rect, kMeasureFrame);
    }
    if (const CText* cell = canvas.cellView(i)) {
      // The cell the next print takes, over the element's place.
      CText shown(*cell);
      shown.rect = e.rect;
      blitTo(target, shown, pen.ox, pen.oy);
    } else {
      blitTo(target, e, pen.ox, pen.oy);
    }
    if (!isEmpty(e.rect) && !(e.rect.left >= printed.left && e.rect.top >= printed.top && e.rect.right <= printed.right &&
                              e.rect.bottom <= printed.bottom))
      drawOutside(pen, e.rect, printed);
    // A code that would not print whole with its quiet zone is hatched all over.
    if (e.is(ElementKind::Barcode) && i < doc.printList.size() && !codeFitProblem(*doc.printList[i], codeRows).empty())
      drawOutside(pen, e.rect, {e.rect.left, e.rect.top, e.rect.left, e.rect.top});
    if (chosen) drawOutline(pen, e.rect);
    if (static_cast<int32_t>(i) == grab) pen.frame(grown(e.rect, 1), 3, kGrabFrame);
  });

  if (const auto band = canvas.band()) pen.dashed(*band, kOutlineDark);

  // The margins do not scroll with the content.
  target.fillRect({0, 0, target.width(), my - client.top}, kDesk);
  target.fillRect({0, 0, mx - client.left, target.height()}, kDesk);
  // Except what reaches past the label's left or top edge: it is shown there, hatched, as what
  // reaches past the right or bottom edge is.
  forEachDrawn(doc.displayList, none, false, [&](std::size_t i, const CText& e, bool) {
    if (isEmpty(e.rect)) return;
    if (e.rect.left >= printed.left && e.rect.top >= printed.top) return;
    if (!intersects(grown(e.rect, 4), visible)) return;
    blitTo(target, e, pen.ox, pen.oy);
    drawOutside(pen, e.rect, printed);
    if (static_cast<int32_t>(i) == selected || canvas.isSelected(static_cast<int32_t>(i))) drawOutline(pen, e.rect);
  });
}

}  // namespace mq

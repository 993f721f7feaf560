#include "editor/Grab.h"

namespace mq {

std::array<Rect, 8> handleRects(const Rect& r, int32_t a) {
  const int32_t l = r.left, t = r.top, rt = r.right, b = r.bottom;
  const int32_t mx = (l + rt) / 2, my = (t + b) / 2;
  const int32_t cx[8] = {l, mx, rt, rt, rt, mx, l, l};
  const int32_t cy[8] = {t, t, t, my, b, b, b, my};
  std::array<Rect, 8> out{};
  for (std::size_t i = 0; i < 8; ++i) out[i] = {cx[i] - a, cy[i] - a, cx[i] + a, cy[i] + a};
  return out;
}

int32_t hitZone(const Rect& r, int32_t x, int32_t y, int32_t a) {
  const Rect inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (inner.contains(x, y)) return kMoveZone;
  int32_t zone = kNoZone;
  const auto handles = handleRects(r, a);
  for (int32_t i = 0; i < 8; ++i)
    if (handles[static_cast<std::size_t>(i)].contains(x, y)) zone = i;
  return zone;
}

void Grab::moveTo(Rect& r, int32_t x, int32_t y, int32_t minX, int32_t minY) const {
  const int32_t left = x - dx, top = y - dy;
  if (left < minX || top < minY) return;
  const int32_t w = r.width(), h = r.height();
  r = {left, top, left + w, top + h};
}

}  // namespace mq

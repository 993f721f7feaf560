#include "editor/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mq {

Rect displayedFromReference(const Rect& ref, int32_t z, const CanvasScale& s) {
  const int64_t ox = s.ox(), oy = s.oy();
  const int64_t left = ox + (ref.left - ox) * z / 2;
  const int64_t top = oy + (ref.top - oy) * z / 2;
  const int64_t w = std::llabs(int64_t{ref.right} - ref.left) * z / 2;
  const int64_t h = std::llabs(int64_t{ref.bottom} - ref.top) * z / 2;
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {clamp(left), clamp(top), clamp(left + w), clamp(top + h)};
}

Rect referenceFromDisplayed(const Rect& d, int32_t z, const CanvasScale& s) {
  const int64_t ox = s.ox(), oy = s.oy();
  const int64_t left = ox + ((d.left - ox) * 2) / z;
  const int64_t top = oy + ((d.top - oy) * 2) / z;
  const int64_t right = left + ((int64_t{d.right} - d.left) * 2) / z;
  const int64_t bottom = top + ((int64_t{d.bottom} - d.top) * 2) / z;
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = int64_t{a} * b;
  const bool negative = (p < 0) != (c < 0);
  const int64_t n = std::llabs(p), d = std::llabs(int64_t{c});
  const int64_t q = (n + d / 2) / d;
  return static_cast<int32_t>(negative ? -q : q);
}

double stretchFactor(int32_t size, int32_t natural) {
  // An element without a natural size keeps the plain factor rather than an infinite one.
  return natural == 0 ? 1.0 : std::abs(double(size)) / std::abs(double(natural));
}

Rect grown(const Rect& r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

Rect united(const Rect& a, const Rect& b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool intersects(const Rect& a, const Rect& b) { return !isEmpty(intersected(a, b)); }

Rect intersected(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace mq

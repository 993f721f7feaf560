#pragma once
// Where a canvas point falls on an element's rectangle (its eight handles or its inside), and
// the grab a button press makes of it.
#include <array>
#include <cstdint>

#include "platform/Raster.h"

namespace mq {

class CText;

// Zones of a rectangle: 0..7 its handles clockwise from the top-left corner, 8 its inside.
inline constexpr int32_t kNoZone = -1;
inline constexpr int32_t kMoveZone = 8;

// The eight handle squares, `a` pixels each way from the corners and edge middles.
std::array<Rect, 8> handleRects(const Rect& r, int32_t a);
// The zone of (x, y): the rectangle shrunk by 2 is the move zone; else the last handle square
// (of half-size `a`) that holds the point; else none.
int32_t hitZone(const Rect& r, int32_t x, int32_t y, int32_t a = 2);

// The element a press took, the zone it took it by and where on it the press was.
struct Grab {
  const CText* element = nullptr;
  int32_t zone = kNoZone;
  int32_t dx = 0, dy = 0;  // the press's offset from the rectangle's top-left

  static Grab at(const CText* element, const Rect& r, int32_t zone, int32_t x, int32_t y) {
    return {element, zone, x - r.left, y - r.top};
  }
  // A move of the grabbed rectangle to the pointer at (x, y), keeping its size; refused (r left as
  // it is) when its top-left would fall left of minX or above minY.
  void moveTo(Rect& r, int32_t x, int32_t y, int32_t minX, int32_t minY) const;
};

}  // namespace mq

#include <gtest/gtest.h>

#include "editor/Grab.h"

namespace mq {
namespace {

TEST(Grab, HandlesSitOnCornersAndEdgeMiddles) {
  const auto handles = handleRects({10, 20, 31, 41}, 3);
  const Rect want[8] = {{7, 17, 13, 23},  {17, 17, 23, 23}, {28, 17, 34, 23}, {28, 27, 34, 33},
                        {28, 38, 34, 44}, {17, 38, 23, 44}, {7, 38, 13, 44},  {7, 27, 13, 33}};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(handles[i], want[i]) << i;
}

TEST(Grab, HitZone) {
  const Rect r{10, 10, 50, 30};
  struct Case {
    int x, y, want;
  } cases[] = {
      {30, 20, 8},   // inside the rectangle shrunk by 2
      {12, 12, 8},   // the first point of the shrunk rectangle
      {11, 20, 7},   // 1 pixel inside the left edge: on the left middle handle
      {30, 11, 1},   // 1 pixel inside the top edge: on the top middle handle
      {20, 11, -1},  // 1 pixel inside the top edge, away from any handle
      {9, 9, 0},     // top-left corner
      {50, 30, 4},   // bottom-right corner
      {100, 100, -1},
  };
  for (auto c : cases) EXPECT_EQ(hitZone(r, c.x, c.y), c.want) << c.x << "," << c.y;
  // Where two squares overlap the later handle wins.
  EXPECT_EQ(hitZone({0, 0, 2, 2}, 1, 1, 3), 7);
}

TEST(Grab, MoveKeepsSizeAndStopsAtTheMinimum) {
  Rect r{100, 100, 140, 120};
  const Grab g = Grab::at(nullptr, r, kMoveZone, 110, 105);
  EXPECT_EQ(g.dx, 10);
  EXPECT_EQ(g.dy, 5);
  g.moveTo(r, 60, 75, 0, 0);
  EXPECT_EQ(r, (Rect{50, 70, 90, 90}));
  g.moveTo(r, 30, 75, 25, 0);  // new left 20 < 25: nothing changes
  EXPECT_EQ(r, (Rect{50, 70, 90, 90}));
  g.moveTo(r, 35, 10, 25, 5);  // new top 5 is allowed
  EXPECT_EQ(r, (Rect{25, 5, 65, 25}));
}

}  // namespace
}  // namespace mq

#include <gtest/gtest.h>

#include "platform/Raster.h"

#include <cstdlib>
#include <cstring>

namespace mq {
namespace {

// Rows of '#' (black) and '.' (white).
MonoBitmap mono(std::initializer_list<const char*> rows) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(std::strlen(*rows.begin()));
  MonoBitmap m(w, h, kMonoWhite);
  int y = 0;
  for (const char* r : rows) {
    for (int x = 0; x < w; ++x) m.set(x, y, r[x] == '#' ? kMonoBlack : kMonoWhite);
    ++y;
  }
  return m;
}

TEST(Raster, ZeroSizedSurfacesAreOnePixel) {
  MonoBitmap m(0, 5, kMonoWhite);
  EXPECT_EQ(m.width(), 1);
  EXPECT_EQ(m.height(), 5);
}

TEST(Raster, StretchRule) {
  const MonoBitmap src = mono({"#.", ".."});
  struct Case {
    const char* name;
    int dw, dh;
    MonoBitmap want;
  } cases[] = {
      {"enlarge replicates", 4, 4, mono({"##..", "##..", "....", "...."})},
      {"shrink keeps black", 1, 1, mono({"#"})},
      {"mirror left-right", -2, 2, mono({".#", ".."})},
      {"mirror both", -2, -2, mono({"..", ".#"})},
  };
  for (const auto& c : cases) {
    MonoBitmap dst(std::abs(c.dw), std::abs(c.dh), kMonoWhite);
    int dx = c.dw < 0 ? -c.dw - 1 : 0, dy = c.dh < 0 ? -c.dh - 1 : 0;
    stretchBlt(dst, dx, dy, c.dw, c.dh, src, 0, 0, 2, 2, Rop::Copy);
    EXPECT_EQ(dst, c.want) << c.name;
  }
  // Shrinking 3 columns onto 2 keeps a lone black column wherever it is.
  for (int col = 0; col < 3; ++col) {
    MonoBitmap line(3, 1, kMonoWhite);
    line.set(col, 0, kMonoBlack);
    MonoBitmap dst(2, 1, kMonoWhite);
    stretchBlt(dst, 0, 0, 2, 1, line, 0, 0, 3, 1, Rop::Copy);
    EXPECT_TRUE(dst.at(0, 0) == kMonoBlack || dst.at(1, 0) == kMonoBlack) << col;
  }
}

TEST(Raster, AndKeepsWhatIsAlreadyBlackAndClips) {
  MonoBitmap dst = mono({"...#", "...."});
  stretchBlt(dst, 2, 1, 2, 2, mono({"#.", ".."}), 0, 0, 2, 2, Rop::And);
  EXPECT_EQ(dst, mono({"...#", "..#."}));
  ColorBitmap colour(3, 1, 0x123456);
  stretchBlt(colour, -1, 0, 3, 1, mono({"#.."}), 0, 0, 3, 1, Rop::And);  // first column is off the surface
  EXPECT_EQ(colour.at(0, 0), 0x123456u);
  EXPECT_EQ(colour.at(1, 0), 0x123456u);
}

TEST(Raster, HugeDestinationCostsOnlyWhatIsVisible) {
  MonoBitmap dst(4, 4, kMonoWhite);
  stretchBlt(dst, -1000000000, 0, 2000000000, 4, mono({"#"}), 0, 0, 1, 1, Rop::Copy);
  EXPECT_EQ(dst, MonoBitmap(4, 4, kMonoBlack));
}

TEST(Raster, QuarterTurnsAreCounterclockwise) {
  const MonoBitmap src = mono({"#..", "..."});
  EXPECT_EQ(rotateQuarter(src, 1), mono({"..", "..", "#."}));  // top row becomes the left column, bottom up
  EXPECT_EQ(rotateQuarter(src, 2), mono({"...", "..#"}));
  EXPECT_EQ(rotateQuarter(src, 3), mono({".#", "..", ".."}));
  EXPECT_EQ(rotateQuarter(rotateQuarter(src, 1), 3), src);
}

}  // namespace
}  // namespace mq

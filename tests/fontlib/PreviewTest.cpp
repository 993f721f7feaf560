// The preview sheet shows the library's own dots, record by record, at the asked scale.
#include <gtest/gtest.h>

#include "fontlib/Preview.h"

namespace mq {
namespace {

TEST(PreviewSheet, EachCellShowsItsRecordsDotsScaled) {
  FontLibraries libs;
  // Record 0: the top-left dot; record 13: the bottom-right dot of the 16-dot glyph (s = 1).
  libs.english.glyph(0, 1)[0] = 0x80;
  libs.english.glyph(13, 1)[7 * 2 + 1] = 0x01;
  const int scale = 3;
  ColorBitmap sheet = previewSheet(libs.english, 1, -1, scale);
  // 95 records in rows of ten: 10 x 10 cells of 8 x 16 dots, one-pixel frames.
  EXPECT_EQ(sheet.width(), 1 + 10 * (8 * scale + 1));
  EXPECT_EQ(sheet.height(), 1 + 10 * (16 * scale + 1));
  Rect first = previewCell(libs.english, 1, 0, scale);
  Rect other = previewCell(libs.english, 1, 13, scale);
  EXPECT_EQ(other.left, 1 + 3 * (8 * scale + 1));
  EXPECT_EQ(other.top, 1 + 1 * (16 * scale + 1));
  int black = 0;
  for (int32_t y = 0; y < sheet.height(); ++y)
    for (int32_t x = 0; x < sheet.width(); ++x) black += sheet.at(x, y) == kColorBlack;
  EXPECT_EQ(black, 2 * scale * scale);
  EXPECT_EQ(sheet.at(first.left, first.top), kColorBlack);
  EXPECT_EQ(sheet.at(first.left + scale, first.top), kColorWhite);
  EXPECT_EQ(sheet.at(other.right - 1, other.bottom - 1), kColorBlack);
  EXPECT_EQ(sheet.at(0, 0), kPreviewFrame);
  EXPECT_EQ(previewScale(libs.chinese, 14, 0), 1);  // 128 dots are tall enough
}

}  // namespace
}  // namespace mq

#include <gtest/gtest.h>

#include <climits>

#include "model/CText.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Text.h"
#include "tests/render/FakeFont.h"

namespace mq {
namespace {

CText withFakeFont(std::string_view text, int32_t rotation, int32_t advance = 1, int32_t height = 7) {
  CText e;
  e.kind = kKindText;
  e.text = text;
  e.rotation = rotation;
  e.font = std::make_shared<test::FakeFont>(advance, height);
  return e;
}

// The bounding box of the black pixels of a raster, or an empty rectangle.
Rect inkBox(const MonoBitmap& m) {
  Rect r{m.width(), m.height(), 0, 0};
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      if (m.at(x, y) == kMonoBlack) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r.right > r.left ? r : Rect{};
}

TEST(RenderText, ExtentRuleAndRasterSizes) {
  struct Case {
    const char* text;
    int32_t rotation, w, h;
  } cases[] = {
      {"abcd", 0, 4, 7},
      {"abcd", 900, 7, 4},
      {"abcd", 1800, 4, 7},
      {"abcd", 2700, 7, 4},
      {"abcdef\r\nab", 0, 8, 14},            // first line wider: 2 more than it
      {"ab\r\nabcdef", 0, 6, 14},            // last line wider by more than 2: exactly its width
      {"abcde\r\nabcdef", 0, 7, 14},         // last wider by 1 only: the first line's + 2 stands
      {"aaaaaaaaaa\r\naaaaaaaaaaa\r\naaaaaaaaa", 0, 12, 21},  // 10, 11, 9 gives 12
      {"aaaaaaaaaa\r\naaaaaaaaaaa\r\naaaaaaaaa", 900, 21, 12},
      {"abc\r\n", 0, 5, 14},                 // an empty last line still adds one line height
      {"", 0, 0, 7},
      {"", 900, 7, 0},
  };
  RecordingUi ui;
  for (const auto& c : cases) {
    CText e = withFakeFont(c.text, c.rotation);
    renderText(e, 30, 40, ui);
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.rotation));
    EXPECT_EQ(e.rect, (Rect{30, 40, 30 + c.w, 40 + c.h}));
    EXPECT_EQ(e.naturalRect, e.rect);
    // A raster with a zero side is made 1 x 1.
    EXPECT_EQ(e.raster.width(), std::max(c.w, 1));
    EXPECT_EQ(e.raster.height(), std::max(c.h, 1));
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST(RenderText, LinesRunInTheDirectionOfTheRotation) {
  // "#" marks the first character of the first line; the second line is blank.
  struct Case {
    int32_t rotation;
    Rect ink;  // within a raster of 5 x 14 (upright) or 14 x 5 (turned): 3 + 2 wide
  } cases[] = {
      {0, {0, 0, 1, 7}},      // left end of the top line
      {900, {0, 4, 7, 5}},    // bottom end of the left line (reads bottom to top)
      {1800, {4, 7, 5, 14}},  // right end of the bottom line (upside down)
      {2700, {7, 0, 14, 1}},  // top end of the right line (reads top to bottom)
  };
  RecordingUi ui;
  for (const auto& c : cases) {
    CText e = withFakeFont("#ab\r\nabc", c.rotation);
    renderText(e, 0, 0, ui);
    EXPECT_EQ(inkBox(e.raster.mono), c.ink) << c.rotation;
  }
}

TEST(RenderText, OtherRotationsKeepTheOldRectangles) {
  RecordingUi ui;
  CText e = withFakeFont("#abc", 450);
  e.naturalRect = e.rect = {5, 5, 25, 15};
  renderText(e, 0, 0, ui);
  EXPECT_EQ(e.rect, (Rect{5, 5, 25, 15}));
  EXPECT_EQ(e.raster.width(), 20);
  EXPECT_EQ(e.raster.height(), 10);
}

TEST(RenderText, ExtremeStoredRectanglesOfOtherRotationsAreRefusedNotWrapped) {
  // A hostile document's rectangle from one end of the range to the other: its size does not
  // wrap round to a small (or negative) one; the raster that cannot be made is refused.
  const Rect cases[] = {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
                        {-2, 0, INT32_MAX, 3},
                        {0, INT32_MIN, 3, INT32_MAX}};
  for (const Rect& r : cases) {
    for (int32_t rotation : {450, 1, -900, INT32_MIN}) {
      RecordingUi ui;
      CText e = withFakeFont("ab\r\ncd", rotation);
      e.naturalRect = e.rect = r;
      renderText(e, 0, 0, ui);
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, gbk("不能创建内存图片"));
      EXPECT_EQ(e.raster.width(), 1);
      redrawText(e, ui);
      EXPECT_EQ(ui.messages.size(), 2u);
    }
  }
  EXPECT_EQ((Rect{INT32_MIN, 0, INT32_MAX, 0}).width(), INT32_MAX);
  EXPECT_EQ((Rect{0, INT32_MAX, 0, INT32_MIN}).height(), INT32_MIN);
}

TEST(RenderText, ARasterTooLargeToMakeIsReported) {
  RecordingUi ui;
  CText e = withFakeFont("abcd", 0, 1 << 24, 1000);
  renderText(e, 0, 0, ui);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], (RecordingUi::Message{gbk("不能创建内存图片"), gbk("提醒")}));
  EXPECT_EQ(e.raster.width(), 1);  // nothing is drawn
  EXPECT_EQ(e.rect.width(), 4 << 24);
}

TEST(RedrawText, KeepsTheSizeAndCutsWhatDoesNotFit) {
  RecordingUi ui;
  struct Case {
    int32_t rotation;
    Rect ink;
  } cases[] = {{0, {0, 0, 1, 7}}, {900, {0, 3, 7, 4}}, {1800, {3, 0, 4, 7}}, {2700, {0, 0, 7, 1}}};
  for (const auto& c : cases) {
    CText e = withFakeFont("#abc", c.rotation);
    renderText(e, 2, 3, ui);
    const Rect before = e.rect;
    e.text = "#abcdefgh\r\nxy";  // longer, and CR LF is drawn as part of the one line
    redrawText(e, ui);
    EXPECT_EQ(e.rect, before);
    EXPECT_EQ(e.naturalRect, before);
    EXPECT_EQ(e.raster.width(), before.width());
    EXPECT_EQ(e.raster.height(), before.height());
    EXPECT_EQ(inkBox(e.raster.mono), c.ink) << c.rotation;
  }
}

TEST(RenderText, RealFontSizesOverRotationsAndLineShapes) {
  // Widths measured line by line with an installed face, then the extent rule by hand.
  RecordingUi ui;
  LogFont lf;
  lf.height = -18;
  lf.charSet = kGb2312Charset;
  lf.faceName = gbk("宋体");
  auto font = Font::create(lf);
  const int32_t h = font->lineHeight();
  auto w = [&](const char* utf8) { return font->measure(gbk(utf8)).width; };
  struct Shape {
    const char* text;
    int32_t extent, lines;
  } shapes[] = {
      {"批号 2026", w("批号 2026"), 1},
      {"保质期至 2027-06-22\r\nAB", w("保质期至 2027-06-22") + 2, 2},  // first line wider
      {"AB\r\n保质期至 2027-06-22", w("保质期至 2027-06-22"), 2},      // last line wider
      {"固定\r\n", w("固定") + 2, 2},                                // empty last line
  };
  for (const auto& shape : shapes) {
    for (int32_t rotation : {0, 900, 1800, 2700}) {
      CText e;
      e.kind = kKindText;
      e.text = gbk(shape.text);
      e.logFont = lf;
      e.rotation = rotation;
      e.recreateFont();
      renderText(e, 10, 20, ui);
      const bool upright = rotation == 0 || rotation == 1800;
      const int32_t W = upright ? shape.extent : shape.lines * h, H = upright ? shape.lines * h : shape.extent;
      EXPECT_EQ(e.rect, (Rect{10, 20, 10 + W, 20 + H})) << shape.text << " @" << rotation;
      EXPECT_EQ(e.raster.width(), W);
      EXPECT_EQ(e.raster.height(), H);
    }
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST(RenderText, RealFontTurnsTheSameInk) {
  // With a real installed face: the upright raster is line width x line height, and each quarter
  // turn carries the same ink turned.
  RecordingUi ui;
  auto make = [&](int32_t rotation) {
    CText e;
    e.kind = kKindText;
    e.text = gbk("固定文本 AB12");
    e.logFont.height = -16;
    e.logFont.charSet = kGb2312Charset;
    e.logFont.faceName = gbk("宋体");
    e.rotation = rotation;
    e.recreateFont();
    renderText(e, 0, 0, ui);
    return e;
  };
  CText up = make(0);
  const TextExtent t = up.font->measure(up.text.str());
  EXPECT_GT(t.width, 16 * 4);
  EXPECT_EQ(t.height, up.font->lineHeight());
  EXPECT_EQ(up.raster.width(), t.width);
  EXPECT_EQ(up.raster.height(), t.height);
  EXPECT_NE(inkBox(up.raster.mono), Rect{});
  for (int q = 1; q < 4; ++q) {
    CText turned = make(q * 900);
    EXPECT_EQ(turned.raster.mono, rotateQuarter(up.raster.mono, q)) << q * 900;
  }
}

}  // namespace
}  // namespace mq

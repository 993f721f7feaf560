// The font engine with the faces installed from Debian (AR PL UMing, WenQuanYi Zen Hei,
// Liberation, DejaVu). Expected metrics come from those faces' tables:
//   AR PL UMing CN     unitsPerEm 1024, winAscent 917,  winDescent 155
//   WenQuanYi Zen Hei  unitsPerEm 1024, winAscent 986,  winDescent 304
//   Liberation Sans    unitsPerEm 2048, winAscent 1854, winDescent 434
//   Liberation Mono    unitsPerEm 2048, winAscent 1705, winDescent 615
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>

#include "platform/Font.h"
#include "platform/Gbk.h"

namespace mq {
namespace {

LogFont makeFont(const char* faceUtf8, int32_t height, int32_t width = 0, int32_t weight = 400) {
  LogFont lf;
  lf.faceName = gbk(faceUtf8);
  lf.height = height;
  lf.width = width;
  lf.weight = weight;
  lf.charSet = kGb2312Charset;
  return lf;
}

int32_t inkCount(const MonoBitmap& b) {
  return static_cast<int32_t>(std::count(b.pixels().begin(), b.pixels().end(), kMonoBlack));
}

MonoBitmap drawn(const Font& font, std::string_view text) {
  TextExtent e = font.measure(text);
  MonoBitmap b(e.width, e.height, kMonoWhite);
  font.drawLine(b, 0, 0, text);
  return b;
}

TEST(Font, WindowsFaceNamesResolveToInstalledFaces) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"宋体", "AR PL UMing CN"},      {"SimSun", "AR PL UMing CN"},         {"simsun", "AR PL UMing CN"},
      {"新宋体", "AR PL UMing CN"},    {"NSimSun", "AR PL UMing CN"},        {"黑体", "WenQuanYi Zen Hei"},
      {"SimHei", "WenQuanYi Zen Hei"}, {"微软雅黑", "WenQuanYi Zen Hei"},     {"楷体", "AR PL UMing CN"},
      {"仿宋", "AR PL UMing CN"},      {"Arial", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"}, {"DejaVu Sans", "DejaVu Sans"},
      {"", "AR PL UMing CN"},          {"No Such Face", "AR PL UMing CN"},
  };
  for (const Case& c : cases) {
    auto font = Font::create(makeFont(c.face, -16));
    ASSERT_TRUE(font) << c.face;
    EXPECT_EQ(font->familyName(), c.family) << c.face;
    EXPECT_FALSE(font->filePath().empty()) << c.face;
  }
}

TEST(Font, OneFaceOnlyServesEveryNameUntilLifted) {
  useOneFaceOnly(gbk("Arial"));
  for (const char* face : {"宋体", "Courier New", "", "No Such Face"})
    EXPECT_EQ(Font::create(makeFont(face, -16))->familyName(), "Liberation Sans") << face;
  useOneFaceOnly("");
  EXPECT_EQ(Font::create(makeFont("Courier New", -16))->familyName(), "Liberation Mono");
  EXPECT_EQ(Font::create(makeFont("宋体", -16))->familyName(), "AR PL UMing CN");
}

TEST(Font, MetricsFollowTheHeightRules) {
  struct Case {
    const char* face;
    int32_t height, ascent, descent;
  } cases[] = {
      // negative: em height in pixels
      {"宋体", -16, 14, 2}, {"宋体", -12, 11, 2}, {"宋体", -33, 30, 5},
      {"黑体", -16, 15, 5}, {"Arial", -16, 14, 3}, {"Courier New", -33, 27, 10},
      // zero: 16 pixels
      {"宋体", 0, 14, 2}, {"Arial", 0, 14, 3},
      // positive: cell height, the em rounded and lowered while the cell would be taller
      {"宋体", 12, 10, 2}, {"宋体", 16, 13, 2}, {"宋体", 37, 31, 5}, {"宋体", 100, 85, 14},
      {"黑体", 16, 12, 4}, {"黑体", 37, 28, 9}, {"Arial", 20, 16, 4}, {"Courier New", 100, 73, 26},
  };
  for (const Case& c : cases) {
    auto font = Font::create(makeFont(c.face, c.height));
    EXPECT_EQ(font->ascent(), c.ascent) << c.face << " " << c.height;
    EXPECT_EQ(font->descent(), c.descent) << c.face << " " << c.height;
    EXPECT_EQ(font->lineHeight(), c.ascent + c.descent) << c.face << " " << c.height;
    EXPECT_EQ(font->measure("x").height, font->lineHeight());
  }
}

TEST(Font, CellIsNeverTallerThanAPositiveHeight) {
  for (const char* face : {"宋体", "黑体", "Arial", "Times New Roman", "Courier New"}) {
    for (int32_t h = 1; h <= 160; ++h) {
      auto font = Font::create(makeFont(face, h));
      ASSERT_LE(font->lineHeight(), std::max(h, 1)) << face << " " << h;
      ASSERT_GE(font->lineHeight(), h * 8 / 10 - 1) << face << " " << h;
    }
  }
}

TEST(Font, LineWidthIsTheSumOfItsAdvances) {
  for (const char* face : {"宋体", "Arial", "Courier New"}) {
    auto font = Font::create(makeFont(face, -19));
    std::string text = gbk("AVAWa,1中文.");
    int32_t sum = 0;
    for (char32_t cp : gbkToCodepoints(text)) {
      std::string one = cp < 0x80 ? std::string(1, static_cast<char>(cp)) : gbk(cp == U'中' ? "中" : "文");
      sum += font->measure(one).width;
    }
    EXPECT_EQ(font->measure(text).width, sum) << face;  // no kerning
    EXPECT_EQ(font->measure(""), (TextExtent{0, font->lineHeight()})) << face;
  }
  // Courier New stands for a fixed-pitch face: every character advances alike.
  auto mono = Font::create(makeFont("Courier New", -20));
  EXPECT_EQ(mono->measure("iiii").width, mono->measure("WWWW").width);
}

TEST(Font, ChineseTextDrawsInkInSongAndThroughFallbackInArial) {
  std::string text = gbk("中文标签");
  auto song = Font::create(makeFont("宋体", -24));
  EXPECT_EQ(song->measure(text).width, 4 * 24);  // full-width ideographs advance one em
  EXPECT_GT(inkCount(drawn(*song, text)), 4 * 24);

  auto arial = Font::create(makeFont("Arial", -24));
  ASSERT_EQ(arial->familyName(), "Liberation Sans");
  EXPECT_EQ(arial->measure(text).width, 4 * 24);
  MonoBitmap b = drawn(*arial, gbk("A中"));
  // the ideograph (right of the A) has ink, drawn with the Arial cell's baseline
  int32_t inkRight = 0;
  for (int32_t y = 0; y < b.height(); ++y)
    for (int32_t x = arial->measure("A").width; x < b.width(); ++x) inkRight += b.at(x, y) == kMonoBlack;
  EXPECT_GT(inkRight, 24);
}

TEST(Font, GlyphsSitOnTheBaselineAtTopPlusAscent) {
  // (AR PL UMing draws its Latin letters above the baseline, so it is no witness here.)
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "DejaVu Sans"}) {
    auto font = Font::create(makeFont(face, -30));
    MonoBitmap b = drawn(*font, "HH");
    int32_t lowest = -1;
    for (int32_t y = 0; y < b.height(); ++y)
      for (int32_t x = 0; x < b.width(); ++x)
        if (b.at(x, y) == kMonoBlack) lowest = y;
    EXPECT_EQ(lowest, font->ascent() - 1) << face;
  }
}

TEST(Font, WidthScalesGlyphsByTheAverageCharacterWidth) {
  // 宋体 at 16 pixels has an average character width of 8 (half an em).
  auto natural = Font::create(makeFont("宋体", -16));
  auto same = Font::create(makeFont("宋体", -16, 8));
  auto wide = Font::create(makeFont("宋体", -16, 16));
  auto narrow = Font::create(makeFont("宋体", -16, 4));
  std::string han = gbk("中中中中");
  EXPECT_EQ(same->measure(han).width, natural->measure(han).width);
  EXPECT_EQ(wide->measure(han).width, 4 * 32);
  EXPECT_EQ(narrow->measure(han).width, 4 * 8);
  EXPECT_EQ(wide->lineHeight(), natural->lineHeight());  // only horizontal
  EXPECT_EQ(narrow->measure(han).height, natural->lineHeight());

  auto arial = Font::create(makeFont("Arial", -40));
  auto arialWide = Font::create(makeFont("Arial", -40, 46));  // twice its average of 23
  int32_t w1 = arial->measure("ABCDEFGH").width, w2 = arialWide->measure("ABCDEFGH").width;
  EXPECT_NEAR(w2, 2 * w1, 8);
  EXPECT_GT(inkCount(drawn(*arialWide, "ABCDEFGH")), inkCount(drawn(*arial, "ABCDEFGH")) * 3 / 2);
}

TEST(Font, BoldOnAFaceWithoutBoldIsEmboldenedAndOnePixelWider) {
  std::string text = gbk("中文ABC12");
  size_t chars = gbkToCodepoints(text).size();
  for (const char* face : {"宋体", "黑体"}) {
    auto regular = Font::create(makeFont(face, -24, 0, 400));
    auto bold = Font::create(makeFont(face, -24, 0, 700));
    auto medium = Font::create(makeFont(face, -24, 0, 550));  // not above 550: regular
    EXPECT_EQ(bold->measure(text).width, regular->measure(text).width + static_cast<int32_t>(chars)) << face;
    EXPECT_EQ(medium->measure(text).width, regular->measure(text).width) << face;
    EXPECT_GT(inkCount(drawn(*bold, text)), inkCount(drawn(*regular, text)) * 11 / 10) << face;
  }
  // A family with a bold face uses it as it is.
  auto arialBold = Font::create(makeFont("Arial", -24, 0, 700));
  EXPECT_NE(arialBold->filePath().find("Bold"), std::string::npos);
}

TEST(Font, ItalicOnAFaceWithoutItalicLeansRight) {
  auto upright = Font::create(makeFont("宋体", -32));
  LogFont lf = makeFont("宋体", -32);
  lf.italic = 1;
  auto italic = Font::create(lf);
  EXPECT_EQ(italic->measure("I").width, upright->measure("I").width);
  // mean ink column of the top rows minus that of the bottom rows: zero upright, positive leaning
  auto lean = [](const MonoBitmap& b, int32_t ascent) {
    double top = 0, bottom = 0;
    int32_t nt = 0, nb = 0;
    for (int32_t y = 0; y < ascent; ++y)
      for (int32_t x = 0; x < b.width(); ++x)
        if (b.at(x, y) == kMonoBlack) (y < ascent / 2 ? (top += x, ++nt) : (bottom += x, ++nb));
    return nt && nb ? top / nt - bottom / nb : 0.0;
  };
  MonoBitmap bu(40, upright->lineHeight(), kMonoWhite), bi(40, italic->lineHeight(), kMonoWhite);
  upright->drawLine(bu, 8, 0, "l");
  italic->drawLine(bi, 8, 0, "l");
  EXPECT_NEAR(lean(bu, upright->ascent()), 0.0, 1.0);
  EXPECT_GT(lean(bi, italic->ascent()), 2.0);
}

TEST(Font, UnderlineAndStrikeOutAreFullWidthBlackRows) {
  struct Case {
    const char* face;
    int32_t height;
  } cases[] = {{"宋体", -16}, {"宋体", -40}, {"Arial", -12}, {"Arial", -50}, {"黑体", 30}};
  for (const Case& c : cases) {
    for (int which = 0; which < 2; ++which) {
      LogFont lf = makeFont(c.face, c.height);
      (which == 0 ? lf.underline : lf.strikeOut) = 1;
      auto font = Font::create(lf);
      MonoBitmap b = drawn(*font, "    ");  // spaces: the only ink is the line
      ASSERT_GT(b.width(), 4);
      int32_t first = -1, rows = 0;
      for (int32_t y = 0; y < b.height(); ++y) {
        int32_t black = 0;
        for (int32_t x = 0; x < b.width(); ++x) black += b.at(x, y) == kMonoBlack;
        if (black == 0) continue;
        EXPECT_EQ(black, b.width()) << c.face << " " << c.height << " row " << y;
        if (first < 0) first = y;
        ++rows;
      }
      ASSERT_GE(rows, 1) << c.face << " " << c.height << " " << which;
      if (which == 0) EXPECT_GE(first, font->ascent()) << "underline below the baseline";
      else EXPECT_LT(first + rows, font->ascent()) << "strike-out above the baseline";
      EXPECT_LE(rows, std::max(3, font->lineHeight() / 8));
    }
  }
}

TEST(Font, DrawsAnOpaqueWhiteCellAndNothingElse) {
  auto font = Font::create(makeFont("Arial", -20));
  std::string text = gbk("Hi 中");
  TextExtent e = font->measure(text);
  MonoBitmap b(e.width + 20, e.height + 20, 0x80);
  font->drawLine(b, 10, 10, text);
  int32_t white = 0, black = 0;
  for (int32_t y = 0; y < b.height(); ++y) {
    for (int32_t x = 0; x < b.width(); ++x) {
      bool inCell = x >= 10 && x < 10 + e.width && y >= 10 && y < 10 + e.height;
      uint8_t p = b.at(x, y);
      if (!inCell) {
        ASSERT_EQ(p, 0x80) << x << "," << y;
        continue;
      }
      ASSERT_TRUE(p == kMonoWhite || p == kMonoBlack) << x << "," << y;
      (p == kMonoWhite ? white : black)++;
    }
  }
  EXPECT_GT(black, 20);
  EXPECT_GT(white, black);
}

TEST(Font, DrawingIsClippedAtEveryEdgeOfTheTarget) {
  auto font = Font::create(makeFont("宋体", -20));
  std::string text = gbk("A中W");
  TextExtent e = font->measure(text);
  MonoBitmap whole(e.width, e.height, kMonoWhite);
  font->drawLine(whole, 0, 0, text);
  for (auto [dx, dy] : {std::pair{-7, 0}, {0, -9}, {-13, -5}, {e.width - 6, 3}, {5, e.height - 4},
                        {-e.width - 5, 0}, {0, e.height + 5}, {INT32_MIN / 2, INT32_MAX / 2}}) {
    MonoBitmap part(e.width / 2 + 1, e.height / 2 + 1, 0x80);
    font->drawLine(part, dx, dy, text);
    for (int32_t y = 0; y < part.height(); ++y)
      for (int32_t x = 0; x < part.width(); ++x) {
        int64_t sx = int64_t{x} - dx, sy = int64_t{y} - dy;
        bool inside = sx >= 0 && sy >= 0 && sx < e.width && sy < e.height;
        uint8_t want = inside ? whole.at(static_cast<int32_t>(sx), static_cast<int32_t>(sy)) : 0x80;
        ASSERT_EQ(part.at(x, y), want) << dx << "," << dy << " at " << x << "," << y;
      }
  }
}

TEST(Font, HostileSizesStayBounded) {
  for (int32_t h : {INT32_MIN, INT32_MIN + 1, -100000, 100000, INT32_MAX}) {
    for (int32_t w : {0, INT32_MIN, 1, INT32_MAX}) {
      auto font = Font::create(makeFont("宋体", h, w));
      EXPECT_GT(font->lineHeight(), 0);
      EXPECT_LE(font->lineHeight(), 4096);
      EXPECT_GE(font->measure(gbk("A中")).width, 0);
      MonoBitmap b(8, 8, kMonoWhite);
      font->drawLine(b, -3, -3, gbk("A中"));
    }
  }
}

TEST(Font, UndecodableBytesAndControlCharactersAreMeasuredAndDrawn) {
  auto font = Font::create(makeFont("宋体", -16));
  for (std::string_view text : {std::string_view("\xFF\xFF\x81"), std::string_view("a\r\nb"), std::string_view("\0", 1)}) {
    TextExtent e = font->measure(text);
    MonoBitmap b(std::max(e.width, 1), e.height, kMonoWhite);
    font->drawLine(b, 0, 0, text);
    EXPECT_GE(e.width, 0);
  }
}

TEST(Font, FontsMayBeUsedFromSeveralThreads) {
  auto song = Font::create(makeFont("宋体", -18));
  MonoBitmap want = drawn(*song, gbk("计数 0123456789"));
  std::vector<std::thread> threads;
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      bool same = true;
      for (int i = 0; i < 50; ++i) {
        auto own = Font::create(makeFont(t % 2 ? "Arial" : "黑体", -10 - i % 7));
        own->measure(gbk("样本 text"));
        same = same && drawn(*song, gbk("计数 0123456789")) == want;
      }
      ok[t] = same;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok, std::vector<int>(4, 1));
}

TEST(Font, InstalledFamiliesAreSortedAndNameTheWindowsFaces) {
  std::vector<std::string> families = installedFontFamilies();
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  for (const char* name : {"AR PL UMing CN", "WenQuanYi Zen Hei", "Liberation Sans", "宋体", "黑体", "Arial"})
    EXPECT_TRUE(std::binary_search(families.begin(), families.end(), name)) << name;
}

}  // namespace
}  // namespace mq

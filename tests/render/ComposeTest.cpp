#include <gtest/gtest.h>

#include <cstring>

#include "model/CText.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "render/Compose.h"
#include "render/Text.h"
#include "tests/render/FakeFont.h"

namespace mq {
namespace {

// An element whose raster is given as rows of '#' and '.', placed at (x, y).
std::unique_ptr<CText> element(int32_t kind, int32_t x, int32_t y, std::initializer_list<const char*> rows) {
  auto e = std::make_unique<CText>();
  e->kind = kind;
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(std::strlen(*rows.begin()));
  MonoBitmap m(w, h, kMonoWhite);
  int yy = 0;
  for (const char* r : rows) {
    for (int xx = 0; xx < w; ++xx) m.set(xx, yy, r[xx] == '#' ? kMonoBlack : kMonoWhite);
    ++yy;
  }
  e->raster.setMono(std::move(m));
  e->rect = e->naturalRect = {x, y, x + w, y + h};
  return e;
}

std::string picture(const ColorBitmap& c) {
  std::string s;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      uint32_t p = c.at(x, y);
      s += p == kColorWhite ? '.' : p == kColorBlack ? '#' : p == kGrabbedOutline ? 'g' : '?';
    }
    s += '\n';
  }
  return s;
}

ColorBitmap draw(const ElementList& list, int w = 6, int h = 4) {
  ColorBitmap c(w, h, kColorWhite);
  drawLabel(c, list);
  return c;
}

TEST(Compose, OverlapShowsBothInEitherOrder) {
  ElementList ab, ba;
  ab.push_back(element(kKindText, 0, 0, {"##..", "...."}));
  ab.push_back(element(kKindText, 1, 0, {".#.#", "#..."}));
  ba.push_back(element(kKindText, 1, 0, {".#.#", "#..."}));
  ba.push_back(element(kKindText, 0, 0, {"##..", "...."}));
  EXPECT_EQ(picture(draw(ab)), "###.#.\n.#....\n......\n......\n");
  EXPECT_EQ(draw(ab), draw(ba));
}

TEST(Compose, MirrorCodesCoverExactlyTheRect) {
  struct Case {
    int32_t mirror;
    const char* want;
  } cases[] = {
      {0, "......\n.##...\n.#....\n......\n"},
      {1, "......\n.##...\n..#...\n......\n"},
      {2, "......\n.#....\n.##...\n......\n"},
      {3, "......\n..#...\n.##...\n......\n"},
      {4, "......\n......\n......\n......\n"},
  };
  for (auto c : cases) {
    ElementList l;
    l.push_back(element(kKindText, 1, 1, {"##", "#."}));
    l[0]->mirror = c.mirror;
    EXPECT_EQ(picture(draw(l)), c.want) << c.mirror;
  }
}

TEST(Compose, StretchByTwoAndShrinkKeepsBlack) {
  ElementList l;
  l.push_back(element(kKindText, 0, 0, {"#.", ".#"}));
  l[0]->scaleX = 2.0;
  l[0]->applyStoredStretch();
  EXPECT_EQ(l[0]->rect, (Rect{0, 0, 4, 2}));
  EXPECT_EQ(picture(draw(l)), "##....\n..##..\n......\n......\n");
  ElementList s;
  s.push_back(element(kKindText, 0, 0, {"...#", "...."}));
  s[0]->rect = {0, 0, 2, 1};
  EXPECT_EQ(picture(draw(s)), ".#....\n......\n......\n......\n");
}

TEST(Compose, BarcodesTakeTheirCaptionAndLoneCaptionsNothing) {
  ElementList l;
  l.push_back(element(kKindCaption, 0, 0, {"#"}));
  l.push_back(element(kKindBarcode, 1, 0, {"#"}));
  l.push_back(element(kKindCaption, 3, 0, {"#"}));  // no barcode follows
  l.push_back(element(0, 4, 0, {"#"}));             // not an element kind
  l.push_back(element(9, 5, 0, {"#"}));
  EXPECT_EQ(picture(draw(l)), "##....\n......\n......\n......\n");
  ElementList lone;
  lone.push_back(element(kKindCaption, 0, 0, {"##"}));
  EXPECT_EQ(picture(draw(lone)), "......\n......\n......\n......\n");
}

TEST(Compose, GrabbedElementGetsALightGreenOutline) {
  ElementList l;
  l.push_back(element(kKindText, 1, 0, {"...", ".#.", "..."}));
  l[0]->showRaster = 0;
  EXPECT_EQ(picture(draw(l)), ".ggg..\n.g#g..\n.ggg..\n......\n");
}

TEST(Compose, MirrorThreeOfALineLooksLikeRotation1800) {
  SilentUi ui;
  auto make = [&](int32_t rotation, int32_t mirror) {
    auto e = std::make_unique<CText>();
    e->kind = kKindText;
    e->text = gbk("喷码 AB12");
    e->logFont.height = -20;
    e->logFont.faceName = gbk("宋体");
    e->rotation = rotation;
    e->mirror = mirror;
    e->recreateFont();
    renderText(*e, 3, 2, ui);
    ElementList l;
    l.push_back(std::move(e));
    return draw(l, 200, 40);
  };
  EXPECT_EQ(make(0, 3), make(1800, 0));
}

TEST(Compose, EditAreaGeometry) {
  LabelGeometry g;
  EXPECT_EQ(g.marginX(), 83);
  EXPECT_EQ(g.marginY(), 83);
  EXPECT_EQ(g.labelPx(65), 491);
  EXPECT_EQ(g.bandPx(1), 133);
  EXPECT_EQ(g.bandPx(8), 1070);
  LabelGeometry hi{300, 300};
  EXPECT_EQ(hi.labelPx(65), 1535);

  ElementList l;
  l.push_back(element(kKindText, 83, 83, {"#"}));       // the label area's first pixel
  l.push_back(element(kKindText, 83 + 490, 83 + 132, {"#"}));  // its last
  l.push_back(element(kKindText, 10, 10, {"#"}));       // in the margin: not in the area
  PrintOptions o;
  ColorBitmap area = composeEditArea(l, o, g);
  EXPECT_EQ(area.width(), 491);
  EXPECT_EQ(area.height(), 133);
  EXPECT_EQ(area.at(0, 0), kColorBlack);
  EXPECT_EQ(area.at(490, 132), kColorBlack);
  size_t black = 0;
  for (uint32_t p : area.pixels()) black += p == kColorBlack;
  EXPECT_EQ(black, 2u);
}

}  // namespace
}  // namespace mq

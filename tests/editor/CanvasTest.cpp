// The canvas's arithmetic and its drag state machine on the displayed copies.
#include <gtest/gtest.h>

#include "editor/CanvasPainter.h"
#include "render/Compose.h"
#include "platform/Gbk.h"
#include "editor/Geometry.h"
#include "tests/editor/EditorRig.h"

namespace mq::test {
namespace {

const CanvasScale k96;  // 96 dpi: ox = oy = 83

TEST(Geometry, ZoomConversionsBothWays) {
  ASSERT_EQ(k96.ox(), 83);
  ASSERT_EQ(k96.oy(), 83);
  struct Case {
    Rect ref;
    int32_t zoom;
    Rect shown;
  } cases[] = {
      {{83, 83, 183, 103}, 2, {83, 83, 183, 103}},
      {{183, 93, 283, 113}, 4, {283, 103, 483, 143}},  // offsets from the corner double too
      {{184, 94, 285, 115}, 3, {234, 99, 385, 130}},   // 101 * 3 / 2 = 151, truncated
      {{184, 94, 285, 115}, 1, {133, 88, 183, 98}},
      {{60, 70, 80, 90}, 3, {49, 64, 79, 94}},         // left of the corner: truncation toward zero
      {{183, 93, 83, 73}, 2, {183, 93, 283, 113}},     // sizes are taken whatever their sign
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " left " << c.ref.left);
    EXPECT_EQ(displayedFromReference(c.ref, c.zoom, k96), c.shown);
  }
  // Reference from displayed: (left - ox) * 2 / z, sizes * 2 / z.
  EXPECT_EQ(referenceFromDisplayed({283, 103, 483, 143}, 4, k96), (Rect{183, 93, 283, 113}));
  EXPECT_EQ(referenceFromDisplayed({234, 99, 385, 130}, 3, k96), (Rect{183, 93, 283, 113}));
  EXPECT_EQ(referenceFromDisplayed({49, 64, 79, 94}, 3, k96), (Rect{61, 71, 81, 91}));
}

TEST(Geometry, MulDivRoundsLikeTheSizeBoxNeeds) {
  EXPECT_EQ(mulDiv(35, 72, 96), 26);   // 26.25
  EXPECT_EQ(mulDiv(12, 96, 72), 16);
  EXPECT_EQ(mulDiv(-12, 96, 72), -16);
  EXPECT_EQ(mulDiv(3, 1, 2), 2);       // halves away from zero
  EXPECT_EQ(mulDiv(-3, 1, 2), -2);
  EXPECT_EQ(mulDiv(1, 1, 0), -1);
}

TEST(Canvas, ZoomLimitsAndTheReverseChangeRestoresEveryRectangle) {
  Rig rig;
  rig.placeText("AB", 120, 100);
  rig.placeText("CDE", 301, 155);
  const Rect a = rig.shown(0).rect, b = rig.shown(1).rect;
  for (int i = 0; i < 5; ++i) rig.canvas().zoomIn();
  EXPECT_EQ(rig.canvas().zoom(), 7);
  EXPECT_NE(rig.shown(1).rect, b);
  for (int i = 0; i < 10; ++i) rig.canvas().zoomOut();
  EXPECT_EQ(rig.canvas().zoom(), 1);
  rig.canvas().zoomIn();
  EXPECT_EQ(rig.shown(0).rect, a);
  EXPECT_EQ(rig.shown(1).rect, b);
}

// A 100 x 40 element at (200, 100) at zoom 2: where the pointer is decides the zone.
TEST(Canvas, HitZonesAndTheirCursors) {
  Rig rig;
  rig.dialogs.thenText("012345678");
  rig.canvas().setTool(kToolText);
  rig.click(200, 100);
  ASSERT_EQ(rig.shown(0).rect, (Rect{200, 100, 300, 120}));
  struct Case {
    int32_t x, y, zone;
    CursorRole cursor;
  } cases[] = {
      {250, 110, 8, CursorRole::Move},      {202, 102, 8, CursorRole::Move},
      {201, 105, -1, CursorRole::Arrow},    // 1 pixel inside the edge: not the move zone
      {199, 99, 0, CursorRole::SizeNwse},   {250, 98, 1, CursorRole::SizeNs},
      {301, 101, 2, CursorRole::SizeNesw},  {300, 110, 3, CursorRole::SizeWe},
      {301, 121, 4, CursorRole::SizeNwse},  {250, 121, 5, CursorRole::SizeNs},
      {198, 121, 6, CursorRole::SizeNesw},  {200, 111, 7, CursorRole::SizeWe},
      {202, 98, -1, CursorRole::Arrow},     // a handle square excludes its right edge
      {150, 60, -1, CursorRole::Arrow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    rig.move(c.x, c.y);
    EXPECT_EQ(rig.canvas().zoneOf(0), c.zone);
    EXPECT_EQ(rig.host.cursor, c.cursor);
  }
}

TEST(Canvas, DragRulesOfEveryZone) {
  struct Case {
    int32_t gx, gy;  // where the element is grabbed
    int32_t x, y;    // where the pointer goes
    Rect after;
  } cases[] = {
      {250, 110, 260, 130, {210, 120, 310, 140}},  // move keeps the size
      {200, 100, 190, 90, {190, 90, 300, 120}},    // 0
      {200, 100, 300, 90, {200, 100, 300, 120}},   // 0: not left of the right edge
      {250, 100, 999, 80, {200, 80, 300, 120}},    // 1
      {250, 100, 250, 120, {200, 100, 300, 120}},  // 1: not above the bottom
      {300, 100, 320, 90, {200, 90, 320, 120}},    // 2
      {300, 110, 340, 0, {200, 100, 340, 120}},    // 3
      {300, 110, 200, 0, {200, 100, 300, 120}},    // 3: not right of the left edge
      {300, 120, 310, 140, {200, 100, 310, 140}},  // 4
      {250, 120, 0, 125, {200, 100, 300, 125}},    // 5
      {200, 120, 180, 130, {180, 100, 300, 130}},  // 6
      {200, 110, 299, 0, {299, 100, 300, 120}},    // 7: up to the last pixel left of the edge
      {200, 110, 300, 0, {200, 100, 300, 120}},    // 7: the right edge itself is refused
      {250, 110, 52, 10, {2, 100, 102, 120}},      // the top would fall within 1 mm: refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "grab " << c.gx << "," << c.gy << " to " << c.x << "," << c.y);
    Rig rig;
    rig.dialogs.thenText("012345678");
    rig.canvas().setTool(kToolText);
    rig.click(200, 100);
    rig.down(c.gx, c.gy);
    ASSERT_TRUE(rig.canvas().grabbed(0));
    rig.move(c.x, c.y);
    const Rect expected = c.x == 52 ? Rect{200, 100, 300, 120} : c.after;
    EXPECT_EQ(rig.shown(0).rect, expected);
    EXPECT_EQ(rig.ref(0).rect, expected);  // zoom 2: the reference follows one to one
    rig.up(c.x, c.y);
    EXPECT_EQ(rig.canvas().selected(), 0);
    EXPECT_FALSE(rig.canvas().grabbed(0));
  }
}

TEST(Canvas, MoveStopsOneMillimetreFromTheCanvasCorner) {
  Rig rig;
  rig.placeText("AB", 100, 100);
  rig.down(105, 105);           // grabbed 5 pixels in
  rig.move(8, 50);              // left would be 3 = trunc(kx): allowed
  EXPECT_EQ(rig.shown(0).rect.left, 3);
  rig.move(7, 50);              // left 2: refused, nothing moves
  EXPECT_EQ(rig.shown(0).rect.left, 3);
  EXPECT_EQ(rig.shown(0).rect.top, 45);
}

TEST(Canvas, StretchFollowsTheZoom) {
  Rig rig;
  rig.canvas().zoomIn();  // zoom 3
  rig.placeText("012345678", 233, 113);
  // Displayed 1.5 times the natural size at the click point; the reference is the natural size
  // at two thirds of the offset from the corner.
  EXPECT_EQ(rig.shown(0).rect, (Rect{233, 113, 383, 143}));
  EXPECT_EQ(rig.ref(0).rect, (Rect{183, 103, 283, 123}));
  EXPECT_DOUBLE_EQ(rig.ref(0).scaleX, 1.0);
  // A resize at zoom 3 stores its stretch on the reference copy.
  rig.drag(383, 128, 533, 128);
  EXPECT_EQ(rig.ref(0).rect, (Rect{183, 103, 383, 123}));
  EXPECT_DOUBLE_EQ(rig.ref(0).scaleX, 2.0);
  EXPECT_DOUBLE_EQ(rig.ref(0).scaleY, 1.0);
}

// At zoom 1, 2 and 3 alike: the stored size is the operator's, never the zoom's. An element of
// odd size (75 x 21) is placed, dragged away and back, moved, edited without a change, stretched
// by one handle, and written and read again.
TEST(Canvas, AtEveryZoomTheStoredSizeIsTheOperatorsOnly) {
  for (int32_t zoom : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    Rig rig;
    while (rig.canvas().zoom() > zoom) rig.canvas().zoomOut();
    while (rig.canvas().zoom() < zoom) rig.canvas().zoomIn();
    auto odd = [](CText& e, CText*) {
      e.text = "ABCDEF";  // the dialog shows it without the trailing space
      e.logFont.height = -21;
      e.logFont.weight = 700;
      return true;
    };
    rig.dialogs.then(odd);
    rig.canvas().setTool(kToolText);
    rig.click(201, 151);
    ASSERT_EQ(rig.doc.printList.size(), 1u);
    const Rect placed = rig.ref(0).rect;
    EXPECT_EQ(placed.width(), 75);
    EXPECT_EQ(placed.height(), 21);
    EXPECT_EQ(rig.ref(0).naturalRect, placed);
    EXPECT_EQ(rig.ref(0).scaleX, 1.0);
    ASSERT_TRUE(rig.editor.saveDocument(testing::TempDir() + "zoom-sizes.hd", nullptr));
    const std::string saved = rig.bytes();

    // Away and back in one drag: nothing to save.
    const Rect s = rig.shown(0).rect;
    const int32_t x0 = s.left + s.width() / 2, y0 = s.top + s.height() / 2;
    rig.down(x0, y0);
    rig.move(x0 + 37, y0 + 23);
    rig.move(x0 + 5, y0 - 3);
    rig.move(x0, y0);
    rig.up(x0, y0);
    EXPECT_EQ(rig.bytes(), saved);
    EXPECT_EQ(rig.doc.changed, 0);

    // A move changes the position only.
    rig.drag(x0, y0, x0 + 31, y0 + 17);
    const Rect moved = rig.ref(0).rect;
    EXPECT_NE(moved.left, placed.left);
    EXPECT_EQ(moved.width(), 75);
    EXPECT_EQ(moved.height(), 21);
    EXPECT_EQ(rig.ref(0).scaleX, 1.0);
    EXPECT_EQ(rig.ref(0).scaleY, 1.0);

    // An edit that changes nothing keeps every byte.
    const std::string afterMove = rig.bytes();
    rig.dialogs.then(odd);
    const Rect m = rig.shown(0).rect;
    rig.canvas().doubleClick(m.left + m.width() / 2, m.top + m.height() / 2);
    EXPECT_EQ(rig.bytes(), afterMove);

    // A stretch by the right-middle handle moves the right edge only.
    const Rect h = rig.shown(0).rect;
    rig.drag(h.right, (h.top + h.bottom) / 2, h.right + 45, (h.top + h.bottom) / 2);
    const Rect stretched = rig.ref(0).rect;
    EXPECT_EQ(stretched.left, moved.left);
    EXPECT_EQ(stretched.top, moved.top);
    EXPECT_EQ(stretched.bottom, moved.bottom);
    EXPECT_GT(stretched.right, moved.right);

    // What is saved reads back to the same bytes.
    CMarquillDoc again(rig.renderer, ComConfig::atPath(rig.folder.file("ComConfig.ini")));
    ASSERT_TRUE(again.read(rig.bytes()));
    EXPECT_EQ(again.serialize(), rig.bytes());
  }
}

TEST(Canvas, LockedElementShowsCursorsButDoesNotMove) {
  Rig rig;
  rig.placeText("AB", 200, 100);
  rig.click(210, 110);
  rig.canvas().toggleLock();
  EXPECT_EQ(rig.shown(0).locked, 1);
  EXPECT_EQ(rig.ref(0).locked, 1);
  const std::string before = rig.bytes();
  rig.move(215, 110);  // hover
  EXPECT_EQ(rig.host.cursor, CursorRole::Move);
  rig.down(210, 110);
  rig.move(260, 150);
  EXPECT_EQ(rig.host.cursor, CursorRole::Move);
  rig.up(260, 150);
  EXPECT_EQ(rig.bytes(), before);
  EXPECT_EQ(rig.doc.changed, 1);  // the lock itself is still to be saved
}

// The canvas keeps its grab beside the elements: a document read in their place ends it, so an
// element read anew (perhaps where the old one was in memory) does not follow the pointer.
TEST(Canvas, ADocumentReadEndsTheGrab) {
  Rig rig;
  rig.placeText("AAAAA", 200, 100);
  const std::string bytes = rig.bytes();
  rig.down(210, 110);
  ASSERT_TRUE(rig.canvas().dragging());
  ASSERT_TRUE(rig.doc.read(bytes));
  rig.loop.runPending();
  ASSERT_EQ(rig.doc.displayList.size(), 1u);
  const Rect at = rig.shown(0).rect;
  EXPECT_FALSE(rig.canvas().dragging());
  rig.move(260, 130);
  EXPECT_EQ(rig.shown(0).rect, at);
}

TEST(Canvas, SelectionGrabAndRelease) {
  Rig rig;
  rig.placeText("AAAAA", 200, 100);  // 200..250
  rig.placeText("BBBBB", 230, 105);  // overlaps the first
  // Button down grabs the topmost: the one drawn last.
  rig.down(240, 110);
  EXPECT_FALSE(rig.canvas().grabbed(0));
  EXPECT_TRUE(rig.canvas().grabbed(1));
  EXPECT_EQ(rig.canvas().grabFrame(), 1);
  rig.up(240, 110);
  EXPECT_EQ(rig.canvas().selected(), 1);
  EXPECT_TRUE(rig.canvas().quickPanel().fontsEnabled());
  // Dragged over the other element, the dragged one stays selected.
  rig.drag(210, 110, 290, 112);
  EXPECT_EQ(rig.canvas().selected(), 0);
  // A click on the desk clears the selection and the quick panel's font controls.
  rig.click(600, 600);
  EXPECT_EQ(rig.canvas().selected(), -1);
  EXPECT_FALSE(rig.canvas().quickPanel().fontsEnabled());
}

TEST(Canvas, ArrowKeysMoveTheSelectionByReferencePixels) {
  Rig rig;
  rig.placeText("AB", 200, 100);
  rig.click(205, 105);
  rig.canvas().nudge(1, 0);
  rig.canvas().nudge(0, -1);
  EXPECT_EQ(rig.ref(0).rect, (Rect{201, 99, 231, 119}));
  EXPECT_EQ(rig.shown(0).rect, (Rect{201, 99, 231, 119}));
  rig.canvas().zoomIn();
  rig.canvas().zoomIn();  // zoom 4: one press moves two screen pixels
  const Rect before = rig.shown(0).rect;
  rig.canvas().nudge(1, 0);
  EXPECT_EQ(rig.shown(0).rect.left, before.left + 2);
  EXPECT_EQ(rig.ref(0).rect.left, 202);
  // Held down, the presses are one step of undo.
  rig.canvas().undo();
  EXPECT_EQ(rig.ref(0).rect, (Rect{200, 100, 230, 120}));
  // Not into the first millimetre, and not when locked.
  rig.click(310, 210);
  rig.canvas().select(0);
  rig.canvas().nudge(-200, 0);
  EXPECT_EQ(rig.ref(0).rect.left, 200);
  rig.canvas().toggleLock();
  rig.canvas().nudge(5, 5);
  EXPECT_EQ(rig.ref(0).rect.left, 200);
}

TEST(Canvas, CtrlArrowsStretchTheSelection) {
  Rig rig;
  rig.placeText("AB", 200, 100);  // 30 x 20
  rig.click(205, 105);
  rig.canvas().stretchSelected(30, 0);
  rig.canvas().stretchSelected(0, 20);
  EXPECT_EQ(rig.ref(0).rect, (Rect{200, 100, 260, 140}));
  EXPECT_DOUBLE_EQ(rig.ref(0).scaleX, 2.0);
  EXPECT_DOUBLE_EQ(rig.ref(0).scaleY, 2.0);
  rig.canvas().stretchSelected(-500, 0);  // never below one pixel
  EXPECT_EQ(rig.ref(0).rect.width(), 1);
  rig.canvas().undo();  // the presses in a row are one step
  EXPECT_EQ(rig.ref(0).rect, (Rect{200, 100, 230, 120}));
}

TEST(Canvas, TabWalksTheElements) {
  Rig rig;
  rig.placeText("A", 100, 100);
  rig.placeText("B", 200, 100);
  rig.canvas().selectNext(1);
  EXPECT_EQ(rig.canvas().selected(), 0);
  rig.canvas().selectNext(1);
  EXPECT_EQ(rig.canvas().selected(), 1);
  rig.canvas().selectNext(1);
  EXPECT_EQ(rig.canvas().selected(), 0);
  rig.canvas().selectNext(-1);
  EXPECT_EQ(rig.canvas().selected(), 1);
}

TEST(Canvas, ScrollExtentsAndPointMapping) {
  Rig rig;
  ScrollSizes s = rig.canvas().scrollSizes();
  EXPECT_EQ(s.totalX, static_cast<int32_t>(96 / 25.4 * 265));  // a new document: its width + 200
  EXPECT_EQ(s.totalY, static_cast<int32_t>(96 / 25.4 * 300));
  EXPECT_EQ(s.lineX, 10);
  rig.canvas().setEditWidth(400);
  EXPECT_EQ(rig.doc.options.editWidthMm, 400);
  EXPECT_EQ(rig.canvas().scrollWidthMm(), 600);
  rig.canvas().zoomIn();
  rig.canvas().setScrollPosition(7, 5);
  EXPECT_EQ(rig.canvas().canvasX(10), 10 + 3 * 7);
  EXPECT_EQ(rig.canvas().canvasY(10), 10 + 3 * 5);
  // The status bar's millimetres count from the editing area's corner, in label millimetres.
  rig.canvas().setScrollPosition(0, 0);
  EXPECT_NEAR(rig.canvas().labelMmX(83 + 3 * 38), 10.05, 0.01);
}

std::size_t countRowsOf(const ColorBitmap& b, int32_t x, uint32_t colour) {
  std::size_t n = 0;
  for (int32_t y = 0; y < b.height(); ++y) n += b.at(x, y) == colour;
  return n;
}

TEST(Painter, EditingAreaGridAndHeadSeparators) {
  for (int heads : {1, 3}) {
    SCOPED_TRACE(heads);
    Rig rig;
    rig.doc.options.headCount = heads;
    const Rect client{0, 0, 700, 500};
    ColorBitmap b(client.width(), client.height(), 0);
    paintCanvas(b, client, rig.canvas());
    // W = 65 at zoom 2: the area spans pixels 83 to 573 (px(152) = 574 is the shadow's).
    EXPECT_EQ(b.at(82, 100), canvas_colors::kDesk);
    EXPECT_NE(b.at(83, 100), canvas_colors::kDesk);
    EXPECT_NE(b.at(573, 100), canvas_colors::kDesk);
    EXPECT_EQ(b.at(574, 100), canvas_colors::kShadow);
    // Red separators: heads - 1 of them, trunc(ky x 17.7) x z pixels apart.
    std::vector<int32_t> reds;
    for (int32_t y = 0; y < b.height(); ++y)
      if (b.at(300, y) == canvas_colors::kSeparator) reds.push_back(y);
    ASSERT_EQ(reds.size(), static_cast<std::size_t>(heads - 1));
    if (heads == 3) {
      EXPECT_EQ(reds[1] - reds[0], 66 * 2);
    }
    // A vertical grid line every 2 label mm, the fifth ones major.
    EXPECT_EQ(b.at(83 + 15, 90), canvas_colors::kMinorGrid);  // px(26) = 98
    EXPECT_EQ(b.at(158, 90), canvas_colors::kMajorGrid);     // px(42)
    EXPECT_GT(countRowsOf(b, 300, canvas_colors::kMinorGrid), 0u);
  }
}

TEST(Painter, GridOffAndDecorations) {
  Rig rig;
  rig.placeText("ABCDE", 200, 100);
  rig.canvas().toggleGrid();
  const Rect client{0, 0, 400, 300};
  ColorBitmap b(client.width(), client.height(), 0);
  paintCanvas(b, client, rig.canvas());
  EXPECT_EQ(b.at(98, 90), canvas_colors::kArea);
  rig.click(210, 110);
  paintCanvas(b, client, rig.canvas());
  EXPECT_EQ(b.at(198, 98), canvas_colors::kHandle);  // top-left handle square
  rig.down(210, 110);
  paintCanvas(b, client, rig.canvas());
  EXPECT_EQ(b.at(199, 110), canvas_colors::kGrabFrame);
  rig.move(211, 110);
  paintCanvas(b, client, rig.canvas());
  EXPECT_EQ(b.at(201, 110), canvas_colors::kDragFrame);
  // Scrolled, the content moves under the margins, which stay desk.
  rig.up(211, 110);
  rig.canvas().setScrollPosition(50, 0);
  paintCanvas(b, client, rig.canvas());
  EXPECT_EQ(b.at(50, 150), canvas_colors::kDesk);
  EXPECT_EQ(b.at(199 - 100, 98), canvas_colors::kHandle);
}

TEST(Painter, SelectionOutlineShowsOnWhiteAndOnBlack) {
  Rig rig;
  rig.placeText("ABCDE", 200, 100);
  rig.click(210, 110);
  const Rect r = rig.shown(0).rect;
  const Rect client{0, 0, 400, 300};
  ColorBitmap b(client.width(), client.height(), 0);
  paintCanvas(b, client, rig.canvas());
  // One pixel outside the element, dashes of both colours on every side.
  std::size_t dark = 0, light = 0;
  for (int32_t x = r.left; x < r.right; ++x) {
    for (int32_t y : {r.top - 1, r.bottom}) {
      dark += b.at(x, y) == canvas_colors::kOutlineDark;
      light += b.at(x, y) == canvas_colors::kOutlineLight;
    }
  }
  EXPECT_GT(dark, 4u);
  EXPECT_GT(light, 4u);
  // Not selected: no outline.
  rig.click(600, 280);
  paintCanvas(b, client, rig.canvas());
  EXPECT_NE(b.at(r.left + 1, r.top - 1), canvas_colors::kOutlineDark);
}

// The canvas draws by the composer's loop but shows every element, a caption without its barcode
// too (the print leaves it out): what the file holds can be seen and taken.
TEST(Painter, ACaptionWithoutItsBarcodeShowsThoughItDoesNotPrint) {
  Rig rig;
  rig.placeText("ABCDE", 200, 100);
  rig.canvas().toggleGrid();
  const Rect client{0, 0, 400, 300};
  auto inked = [](const ColorBitmap& b, const Rect& r) {
    std::size_t n = 0;
    for (int32_t y = std::max(0, r.top); y < std::min(b.height(), r.bottom); ++y)
      for (int32_t x = std::max(0, r.left); x < std::min(b.width(), r.right); ++x) n += b.at(x, y) == kColorBlack;
    return n;
  };
  auto printedInk = [&] {
    ColorBitmap p(800, 400, kColorWhite);
    drawLabel(p, rig.doc.printList);
    return inked(p, rig.ref(0).rect);
  };
  ColorBitmap b(client.width(), client.height(), 0);
  paintCanvas(b, client, rig.canvas());
  const std::size_t asText = inked(b, rig.shown(0).rect);
  ASSERT_GT(asText, 0u);
  ASSERT_GT(printedInk(), 0u);
  rig.doc.displayList[0]->setKind(ElementKind::Caption);
  rig.doc.printList[0]->setKind(ElementKind::Caption);
  paintCanvas(b, client, rig.canvas());
  EXPECT_EQ(inked(b, rig.shown(0).rect), asText);
  EXPECT_EQ(printedInk(), 0u);
}

// The label area at W = 65 and one head, in reference pixels: 83..574 by 83..216.
TEST(Outside, ElementsPastTheLabelAreaAreFoundShadedAndNamed) {
  struct Case {
    const char* text;
    int32_t x, y;
    bool outside, wholly;
  } cases[] = {
      {"IN", 100, 100, false, false},     // inside
      {"RIGHT", 560, 100, true, false},   // across the edit width
      {"FAR", 600, 100, true, true},      // past it
      {"LOW", 100, 210, true, false},     // across the heads' band
      {"DESK", 30, 30, true, true},       // on the grey desk
  };
  Rig rig;
  for (const Case& c : cases) rig.placeText(c.text, c.x, c.y);
  EXPECT_EQ(rig.canvas().printedArea(), (Rect{83, 83, 574, 216}));
  const auto outside = rig.canvas().elementsOutside();
  std::size_t k = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    const bool found = k < outside.size() && outside[k].index == i;
    EXPECT_EQ(found, cases[i].outside);
    if (!found) continue;
    EXPECT_EQ(outside[k].wholly, cases[i].wholly);
    ++k;
  }
  EXPECT_EQ(gbkToUtf8Lossy(rig.canvas().outsideWarning()),
            "有 4 个元素超出喷印区域，超出的部分不会喷印：固定文本“RIGHT”、固定文本“FAR”、固定文本“LOW”、固定文本“DESK”");
  // The part outside is hatched; the part inside is not.
  const Rect client{0, 0, 700, 300};
  ColorBitmap b(client.width(), client.height(), 0);
  paintCanvas(b, client, rig.canvas());
  auto hatched = [&](Rect r) {
    std::size_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += b.at(x, y) == canvas_colors::kOutside;
    return n;
  };
  const Rect right = rig.shown(1).rect;
  EXPECT_GT(hatched({574, right.top, right.right, right.bottom}), 0u);
  EXPECT_EQ(hatched({right.left, right.top, 574, right.bottom}), 0u);
  EXPECT_EQ(hatched(rig.shown(0).rect), 0u);
  // On the desk above and left of the label, under the margins that do not scroll: shown
  // hatched all the same.
  EXPECT_GT(hatched(rig.shown(4).rect), 0u);
  // Moved inside, the warning goes.
  for (std::size_t i = 1; i < std::size(cases); ++i) rig.doc.printList[i]->rect = rig.doc.printList[0]->rect;
  EXPECT_TRUE(rig.canvas().outsideWarning().empty());
}

}  // namespace
}  // namespace mq::test

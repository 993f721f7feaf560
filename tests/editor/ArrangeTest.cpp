// Several elements at once: selected with Shift or Ctrl, a rubber band or 全选; aligned,
// distributed, moved, reordered, deleted, copied and pasted together, a barcode with its caption.
#include <gtest/gtest.h>

#include "tests/editor/EditorRig.h"

namespace mq::test {
namespace {

// Three texts: A (40 x 20 at 100,100), B (20 x 20 at 200,150), C (30 x 20 at 150,220), all selected.
struct Three : Rig {
  Three() {
    placeText("AAA", 100, 100);  // the element text gets a space: 4 bytes, 40 pixels
    placeText("B", 200, 150);
    placeText("CC", 150, 220);
    click(105, 105);
    shiftClick(205, 155);
    shiftClick(155, 225);
  }
  void shiftClick(int32_t x, int32_t y) {
    canvas().mouseDown(cx(x), cy(y), true);
    canvas().mouseUp(cx(x), cy(y));
  }
  std::vector<Rect> refs() const {
    std::vector<Rect> out;
    for (const auto& e : doc.printList) out.push_back(e->rect);
    return out;
  }
};

TEST(Arrange, AlignMovesTheStoredRectangles) {
  using A = Canvas::Align;
  const struct {
    const char* name;
    A how;
    std::vector<Rect> want;
  } cases[] = {
      {"left", A::Left, {{100, 100, 140, 120}, {100, 150, 120, 170}, {100, 220, 130, 240}}},
      {"right", A::Right, {{180, 100, 220, 120}, {200, 150, 220, 170}, {190, 220, 220, 240}}},
      {"top", A::Top, {{100, 100, 140, 120}, {200, 100, 220, 120}, {150, 100, 180, 120}}},
      {"bottom", A::Bottom, {{100, 220, 140, 240}, {200, 220, 220, 240}, {150, 220, 180, 240}}},
      {"centres on a vertical line", A::CentreX, {{140, 100, 180, 120}, {150, 150, 170, 170}, {145, 220, 175, 240}}},
      {"centres on a horizontal line", A::CentreY, {{100, 160, 140, 180}, {200, 160, 220, 180}, {150, 160, 180, 180}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Three rig;
    ASSERT_EQ(rig.canvas().selection(), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(rig.refs(), (std::vector<Rect>{{100, 100, 140, 120}, {200, 150, 220, 170}, {150, 220, 180, 240}}));
    rig.canvas().align(c.how);
    EXPECT_EQ(rig.refs(), c.want);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rig.shown(i).rect, c.want[i]);  // zoom 2 shows them as stored
    EXPECT_TRUE(rig.editor.undo().canUndo());
    ASSERT_TRUE(rig.canvas().undo());
    EXPECT_EQ(rig.refs(), (std::vector<Rect>{{100, 100, 140, 120}, {200, 150, 220, 170}, {150, 220, 180, 240}}));
  }
}

TEST(Arrange, DistributeSpacesEvenlyBetweenTheOutermostAndLockedStay) {
  Three rig;
  rig.canvas().distribute(true);
  // A 100..140 and B 200..220 stay; C goes between them with 15 pixels on each side.
  EXPECT_EQ(rig.refs(), (std::vector<Rect>{{100, 100, 140, 120}, {200, 150, 220, 170}, {155, 220, 185, 240}}));
  rig.canvas().distribute(false);
  // Top to bottom: A 100..120, B 150..170, C 220..240: B goes to 160.
  EXPECT_EQ(rig.ref(1).rect, (Rect{200, 160, 220, 180}));

  Three locked;
  locked.doc.displayList[2]->locked = locked.doc.printList[2]->locked = 1;
  locked.canvas().align(Canvas::Align::Left);
  EXPECT_EQ(locked.ref(1).rect.left, 100);
  EXPECT_EQ(locked.ref(2).rect, (Rect{150, 220, 180, 240}));
}

TEST(Arrange, ShiftClickTogglesARubberBandSelectsAndAllMoveTogether) {
  Three rig;
  rig.shiftClick(205, 155);  // B leaves the selection
  EXPECT_EQ(rig.canvas().selection(), (std::vector<int32_t>{0, 2}));
  // A press beside every element and a drag: the elements wholly inside the band.
  rig.drag(90, 90, 210, 250);
  EXPECT_EQ(rig.canvas().selection(), (std::vector<int32_t>{0, 2}));
  EXPECT_FALSE(rig.canvas().band());
  rig.canvas().selectAll();
  EXPECT_EQ(rig.canvas().selection(), (std::vector<int32_t>{0, 1, 2}));
  // Dragged by one of them, all three move by as much, and it is one step of undo.
  rig.drag(110, 110, 130, 100);
  EXPECT_EQ(rig.refs(), (std::vector<Rect>{{120, 90, 160, 110}, {220, 140, 240, 160}, {170, 210, 200, 230}}));
  EXPECT_EQ(rig.canvas().selection(), (std::vector<int32_t>{0, 1, 2}));
  rig.canvas().nudge(-5, 0);
  EXPECT_EQ(rig.ref(1).rect.left, 215);
  // Copied and pasted together, beside the originals; then deleted together.
  rig.canvas().copy();
  rig.canvas().pointerLeft();
  rig.canvas().paste();
  ASSERT_EQ(rig.doc.printList.size(), 6u);
  EXPECT_EQ(rig.canvas().selection(), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(rig.ref(3).rect.left - rig.ref(0).rect.left, rig.ref(5).rect.left - rig.ref(2).rect.left);
  rig.canvas().deleteKey();
  rig.loop.runPending();
  EXPECT_EQ(rig.doc.printList.size(), 3u);
  EXPECT_TRUE(rig.canvas().selection().empty());
}

TEST(Arrange, ABarcodeMovesAndStaysWithItsCaption) {
  Rig rig;
  rig.placeText("AB", 100, 100);
  rig.dialogs.then([](CText& b, CText* caption) {
    b.text = "42";
    b.barcodeHeight = 40;
    b.partKind = {1, 0, 0};
    b.partText[0] = "42";
    caption->logFont.height = -15;
    return true;
  });
  rig.canvas().setTool(kToolBarcode);
  rig.click(300, 200);
  ASSERT_EQ(rig.doc.printList.size(), 3u);  // text, caption, barcode
  const Rect caption = rig.ref(1).rect, barcode = rig.ref(2).rect;
  rig.click(105, 105);
  rig.canvas().mouseDown(rig.cx(305), rig.cy(205), true);
  rig.canvas().mouseUp(rig.cx(305), rig.cy(205));
  rig.canvas().align(Canvas::Align::Top);
  // The pair moves as one: its top (the barcode's) to the text's, the caption below it as before.
  EXPECT_EQ(rig.ref(2).rect.top, 100);
  EXPECT_EQ(rig.ref(1).rect.top - rig.ref(2).rect.top, caption.top - barcode.top);
  EXPECT_EQ(rig.ref(0).rect.top, 100);
  // The barcode alone to the bottom of the drawing order and back to the top: the caption stays
  // just before it.
  rig.click(305, 105);
  ASSERT_EQ(rig.canvas().selection(), (std::vector<int32_t>{2}));
  rig.canvas().reorder(Canvas::Order::Bottom);
  ASSERT_EQ(rig.ref(0).kind, kKindCaption);
  EXPECT_EQ(rig.ref(1).kind, kKindBarcode);
  EXPECT_EQ(rig.ref(2).kind, kKindText);
  EXPECT_EQ(rig.canvas().selection(), (std::vector<int32_t>{1}));
  rig.canvas().reorder(Canvas::Order::Top);
  EXPECT_EQ(rig.ref(0).kind, kKindText);
  EXPECT_EQ(rig.ref(2).kind, kKindBarcode);
  // One step down and up of the text alone.
  rig.click(105, 105);
  rig.canvas().reorder(Canvas::Order::Raise);
  EXPECT_EQ(rig.ref(2).kind, kKindText);
  EXPECT_EQ(rig.ref(1).kind, kKindBarcode);
  EXPECT_EQ(rig.canvas().selected(), 2);
  rig.canvas().reorder(Canvas::Order::Lower);
  EXPECT_EQ(rig.ref(0).kind, kKindText);
}

}  // namespace
}  // namespace mq::test

// Undo and redo of every kind of change, back to the same document bytes, with `changed` following.
#include <gtest/gtest.h>

#include "editor/UndoStack.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "tests/editor/EditorRig.h"

namespace mq::test {
namespace {

// Print windows that answer from the test: the options dialog sets what it is told to.
class FakePrintWindows : public PrintEntryPoints {
 public:
  explicit FakePrintWindows(CMarquillDoc& doc) : doc_(doc) {}
  bool available(Command) const override { return true; }
  bool printOptions() override {
    ++optionsOpened;
    if (!ok) return false;
    doc_.options.editWidthMm = width;
    doc_.options.headConfig = 1;
    doc_.options.headCount = 2;
    doc_.heads[0].offsetMm = 7;
    return true;
  }
  void print() override { ++printed; }
  void printToFile() override { ++toFile; }
  void fontLibrary() override { ++fonts; }

  bool ok = true;
  int32_t width = 100;
  int optionsOpened = 0, printed = 0, toFile = 0, fonts = 0;

 private:
  CMarquillDoc& doc_;
};

// A label with a text, a barcode with its caption and a counter, every element placed through
// the canvas.
void buildLabel(Rig& rig) {
  rig.placeText("AB", 100, 100);
  rig.dialogs.then([](CText& b, CText* c) {
    b.text = "42";
    b.barcodeHeight = 40;
    c->logFont.height = -15;
    return true;
  });
  rig.canvas().setTool(kToolBarcode);
  rig.click(300, 100);
  rig.dialogs.then([](CText& e, CText*) {
    e.counterDigits = 3, e.counterValue = 1;
    return true;
  });
  rig.canvas().setTool(kToolCounter);
  rig.click(100, 200);
}

TEST(Undo, EveryKindOfChangeGoesBackToTheSameBytes) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> change;
  } cases[] = {
      {"create", [](Rig& r) { r.placeText("NEW", 400, 200); }},
      {"delete", [](Rig& r) { r.click(105, 105), r.canvas().deleteKey(), r.loop.runPending(); }},
      {"delete barcode", [](Rig& r) { r.click(305, 105), r.canvas().deleteKey(), r.loop.runPending(); }},
      {"move", [](Rig& r) { r.drag(105, 105, 155, 135); }},
      {"resize", [](Rig& r) { r.drag(130, 110, 170, 110); }},
      {"nudge", [](Rig& r) { r.click(105, 105), r.canvas().nudge(1, 0), r.canvas().nudge(1, 0); }},
      {"edit",
       [](Rig& r) {
         r.dialogs.then([](CText& e, CText*) {
           e.text = "CHANGED";
           e.rotation = 900;
           return true;
         });
         r.canvas().doubleClick(105, 105);
       }},
      {"edit barcode", [](Rig& r) {
         r.dialogs.then([](CText& b, CText*) {
           b.text = "4711";
           b.frameWidth = 1;
           return true;
         });
         r.canvas().doubleClick(305, 105);
       }},
      {"cut", [](Rig& r) { r.click(305, 105), r.canvas().cut(); }},
      {"paste", [](Rig& r) { r.click(105, 105), r.canvas().copy(), r.canvas().paste(); }},
      {"lock", [](Rig& r) { r.click(105, 105), r.canvas().toggleLock(); }},
      {"quick set", [](Rig& r) { r.click(105, 105), r.canvas().quickSet(QuickProperty::Weight, 700, {}); }},
      {"quick width", [](Rig& r) { r.canvas().quickPanel().reset(), r.canvas().quickPanel().widthSpin(1); }},
      {"quick speed", [](Rig& r) { r.canvas().quickPanel().speedTyped(250, true); }},
      {"print options", [](Rig& r) { r.editor.printOptions(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    FakePrintWindows print(rig.doc);
    rig.editor.setPrintWindows(&print);
    buildLabel(rig);
    ASSERT_TRUE(rig.editor.saveDocument(testing::TempDir() + "undo.hd", nullptr));
    const std::string saved = rig.bytes();
    EXPECT_EQ(rig.doc.changed, 0);
    c.change(rig);
    const std::string after = rig.bytes();
    ASSERT_NE(after, saved);
    EXPECT_EQ(rig.doc.changed, 1);
    ASSERT_TRUE(rig.editor.undoStep());
    EXPECT_EQ(rig.bytes(), saved);
    EXPECT_EQ(rig.doc.changed, 0);  // back at the saved state
    EXPECT_EQ(rig.doc.displayList.size(), rig.doc.printList.size());
    ASSERT_TRUE(rig.editor.redoStep());
    EXPECT_EQ(rig.bytes(), after);
    EXPECT_EQ(rig.doc.changed, 1);
    // Displayed copies come back at the zoom from their references.
    for (std::size_t i = 0; i < rig.doc.printList.size(); ++i)
      EXPECT_EQ(rig.shown(i).rect, displayedFromReference(rig.ref(i).rect, rig.canvas().zoom(), rig.canvas().scale()));
  }
}

TEST(Undo, WholeHistoryAndItsLimits) {
  Rig rig;
  const std::string empty = rig.bytes();
  EXPECT_FALSE(rig.editor.undo().canUndo());
  buildLabel(rig);
  rig.drag(105, 105, 155, 135);
  const std::string last = rig.bytes();
  EXPECT_EQ(rig.editor.undo().steps(), 4u);  // three placements and a move
  while (rig.editor.undoStep()) {
  }
  EXPECT_EQ(rig.bytes(), empty);
  EXPECT_EQ(rig.doc.changed, 0);
  while (rig.editor.redoStep()) {
  }
  EXPECT_EQ(rig.bytes(), last);
  // A new change drops what could have been redone.
  rig.editor.undoStep();
  rig.canvas().zoomIn();  // zoom is not part of the document: nothing recorded
  EXPECT_TRUE(rig.editor.undo().canRedo());
  rig.canvas().zoomOut();
  rig.click(105, 105);
  rig.canvas().nudge(0, 1);
  EXPECT_FALSE(rig.editor.undo().canRedo());
  // A click that moves nothing records nothing and leaves nothing to save.
  ASSERT_TRUE(rig.editor.saveDocument(testing::TempDir() + "undo2.hd", nullptr));
  const std::size_t steps = rig.editor.undo().steps();
  rig.down(105, 105);
  rig.move(105, 105);
  EXPECT_EQ(rig.doc.changed, 0);  // a drag that has moved nothing has changed nothing
  rig.up(105, 105);
  EXPECT_EQ(rig.editor.undo().steps(), steps);
  EXPECT_EQ(rig.doc.changed, 0);
  // A new document starts a new history.
  rig.editor.newDocument();
  EXPECT_FALSE(rig.editor.undo().canUndo());
}

TEST(PrintCommands, WidthLimitsBeforePrinting) {
  struct Case {
    int32_t autoUpdate, width, printedWith;
    bool prints;
  } cases[] = {
      {1, 600, 520, true}, {0, 1200, 1040, true}, {0, 600, 600, true}, {1, 300, 300, true}, {0, 0, 0, false},
      {1, -5, -5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoUpdate << " " << c.width);
    Rig rig;
    FakePrintWindows print(rig.doc);
    rig.editor.setPrintWindows(&print);
    rig.doc.options.autoUpdate = c.autoUpdate;
    rig.doc.options.editWidthMm = c.width;
    EXPECT_EQ(rig.editor.print(), c.prints);
    EXPECT_EQ(print.printed, c.prints ? 1 : 0);
    EXPECT_EQ(rig.doc.options.editWidthMm, c.printedWith);
    if (c.prints) EXPECT_EQ(rig.canvas().scrollWidthMm(), c.printedWith + 200);
    else EXPECT_EQ(rig.ui.messages.at(0).text, gbk("没有数据可以喷印"));
  }
}

TEST(PrintCommands, OptionsTellTheCanvasAndUnavailableCommandsDoNothing) {
  Rig rig;
  FakePrintWindows print(rig.doc);
  rig.editor.setPrintWindows(&print);
  print.width = 300;
  EXPECT_TRUE(rig.editor.printOptions());
  EXPECT_EQ(rig.canvas().scrollWidthMm(), 500);
  EXPECT_EQ(rig.canvas().quickPanel().width(), 300);
  print.ok = false;
  EXPECT_FALSE(rig.editor.printOptions());
  rig.editor.printToFile();
  rig.editor.fontLibrary();
  EXPECT_EQ(print.toFile, 1);
  EXPECT_EQ(print.fonts, 1);
  rig.editor.setPrintWindows(nullptr);
  EXPECT_FALSE(rig.editor.print());
  EXPECT_FALSE(rig.editor.printOptions());
  EXPECT_EQ(print.optionsOpened, 2);
}

TEST(Frame, TitleAndLayout) {
  Rig rig;
  EXPECT_EQ(rig.editor.title(), "无标题 - Marquill");
  rig.placeText("AB", 100, 100);
  EXPECT_EQ(rig.editor.title(), "无标题* - Marquill");
  ASSERT_TRUE(rig.editor.saveDocument(testing::TempDir() + "title.hd", nullptr));
  EXPECT_EQ(rig.editor.title(), "title.hd - Marquill");
  EXPECT_FALSE(rig.editor.needsSavePrompt());
  EXPECT_EQ(Editor::splitRows(600), (std::pair<int32_t, int32_t>{400, 200}));
  EXPECT_EQ(Editor::splitRows(601), (std::pair<int32_t, int32_t>{400, 200}));
}

TEST(Frame, OpenReadsTheDocumentAtZoomTwo) {
  Rig rig;
  buildLabel(rig);
  const std::string path = testing::TempDir() + "open.hd";
  ASSERT_TRUE(rig.editor.saveDocument(path, nullptr));
  const std::string bytes = rig.bytes();
  rig.canvas().zoomIn();
  rig.canvas().copy();
  Rig other;
  other.canvas().zoomIn();
  std::string error;
  ASSERT_TRUE(other.editor.openDocument(path, &error)) << error;
  EXPECT_EQ(other.canvas().zoom(), 2);  // at once, not when the notifications arrive
  other.click(105, 105);
  other.loop.runPending();  // ... which then do not take the selection away
  EXPECT_EQ(other.canvas().selected(), 0);
  EXPECT_EQ(other.bytes(), bytes);
  EXPECT_EQ(other.doc.changed, 0);
  EXPECT_EQ(other.editor.path(), path);
  // A file that is not there leaves the document alone; one that is not a document leaves a new one.
  EXPECT_FALSE(other.editor.openDocument(path + ".gone", &error));
  EXPECT_EQ(other.bytes(), bytes);
  const std::string junk = testing::TempDir() + "junk.hd";
  ASSERT_TRUE(writeFileAtomic(junk, "not a label", nullptr));
  EXPECT_FALSE(other.editor.openDocument(junk, &error));
  other.loop.runPending();
  EXPECT_TRUE(other.doc.printList.empty());
  EXPECT_EQ(other.editor.path(), "");
}

}  // namespace
}  // namespace mq::test

// The canvas shows the dates the next print makes: renewed when a document is opened and every
// minute, without a change to save or a step to undo.
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "render/Date.h"
#include "tests/editor/EditorRig.h"

namespace mq::test {
namespace {

// Made on 31 January 2024 at 08:30 (the rig's clock) and saved: three date elements (YYYY/MM/DD
// stretched, hh:mm, HH:MM:SS) and a barcode whose caption is a YYMMDD date, a counter and a fixed
// text, the caption stretched.
std::string savedLabel(Rig& rig, const std::string& name) {
  for (int32_t format : {0, 20, 4}) {
    rig.dialogs.then([format](CText& e, CText*) {
      e.dateFormat = format;
      return true;
    });
    rig.canvas().setTool(kToolDate);
    rig.click(150, 100 + 60 * static_cast<int32_t>(rig.doc.printList.size()));
  }
  rig.dialogs.then([](CText& b, CText* caption) {
    b.text = "2401310007L";
    b.barcodeHeight = 40;
    b.partKind = {3, 2, 1};
    b.partDateFormat[0] = kDateFormatYYMMDD;
    b.partText[0] = "240131", b.partText[1] = "0007", b.partText[2] = "L";
    b.partDigits[1] = 4, b.partValue[1] = 7, b.partMax[1] = 9999, b.partStep[1] = 1;
    caption->logFont.height = -15;
    return true;
  });
  rig.canvas().setTool(kToolBarcode);
  rig.click(400, 100);
  for (auto [x, y, dw, dh] : {std::array<int32_t, 4>{155, 105, 20, 4}, {500, 148, 30, 0}}) {
    rig.click(x, y);
    rig.canvas().stretchSelected(dw, dh);
  }
  const std::string path = testing::TempDir() + name;
  EXPECT_TRUE(rig.editor.saveDocument(path, nullptr));
  return path;
}

void expectTexts(const ElementList& list, const std::vector<std::string>& texts) {
  ASSERT_EQ(list.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(list[i]->text.str(), texts[i]) << "element " << i;
}

void expectUnchangedDocument(Rig& rig) {
  EXPECT_EQ(rig.doc.changed, 0);
  EXPECT_EQ(rig.editor.title().find('*'), std::string::npos) << rig.editor.title();
  EXPECT_FALSE(rig.editor.undo().canUndo());
}

TEST(Dates, OpenedOnALaterDayShowAndSaveTheClocksDates) {
  Rig maker;
  const std::string path = savedLabel(maker, "dates-made.hd");
  ASSERT_EQ(maker.doc.printList.size(), 5u);
  expectTexts(maker.doc.printList, {"2024/01/31 ", "08:30 ", "08:30:00 ", "2401310007L ", "2401310007L"});

  Rig rig;
  rig.clock.set({2024, 3, 5, 9, 15, 20});
  std::string error;
  ASSERT_TRUE(rig.editor.openDocument(path, &error)) << error;
  const std::vector<std::string> renewed = {"2024/03/05 ", "09:15 ", "09:15:20 ", "2403050007L ", "2403050007L"};
  expectTexts(rig.doc.printList, renewed);
  expectTexts(rig.doc.displayList, renewed);
  rig.click(700, 400);  // an operation that changes nothing takes stock of the document
  expectUnchangedDocument(rig);
  for (std::size_t i = 0; i < renewed.size(); ++i) {
    SCOPED_TRACE(i);
    // Where it was and as large as it was: the stretches stay.
    EXPECT_EQ(rig.ref(i).rect, maker.ref(i).rect);
    EXPECT_EQ(rig.ref(i).scaleX, maker.ref(i).scaleX);
    EXPECT_EQ(rig.shown(i).rect, displayedFromReference(rig.ref(i).rect, rig.canvas().zoom(), rig.canvas().scale()));
    EXPECT_TRUE(rig.shown(i).raster.mono == rig.ref(i).raster.mono);
  }
  EXPECT_GT(rig.ref(0).scaleX, 1.0);
  EXPECT_GT(rig.ref(3).scaleX, 1.0);
  // The caption's counter did not step; its date part is today's.
  EXPECT_EQ(rig.ref(3).partText[0].str(), "240305");
  EXPECT_EQ(rig.ref(3).partText[1].str(), "0007");
  EXPECT_EQ(rig.ref(3).partValue[1], 7);

  // Saved at once: the file holds what the canvas shows.
  const std::string again = testing::TempDir() + "dates-saved.hd";
  ASSERT_TRUE(rig.editor.saveDocument(again, nullptr));
  EXPECT_EQ(readFile(again, 1 << 20), rig.bytes());
  CMarquillDoc reread(rig.renderer, ComConfig::atPath(rig.folder.file("ComConfig.ini")));
  ASSERT_TRUE(reread.read(rig.bytes()));
  expectTexts(reread.printList, renewed);
  // Opened again at the time it shows: nothing to renew, the same bytes.
  Rig same;
  same.clock.set({2024, 3, 5, 9, 15, 20});
  ASSERT_TRUE(same.editor.openDocument(again, &error)) << error;
  EXPECT_TRUE(same.bytes() == rig.bytes());
}

TEST(Dates, RenewEveryMinuteWithoutAChangeOrAStep) {
  Rig maker;
  const std::string path = savedLabel(maker, "dates-timer.hd");
  Rig rig;
  rig.clock.set({2024, 3, 5, 9, 15, 20});
  std::string error;
  ASSERT_TRUE(rig.editor.openDocument(path, &error)) << error;
  rig.loop.runPending();

  // Later in the same minute: nothing is drawn again, nothing changes.
  const std::string opened = rig.bytes();
  const std::size_t damaged = rig.host.damaged.size();
  rig.clock.set({2024, 3, 5, 9, 15, 50});
  rig.loop.advance(std::chrono::seconds(2));
  EXPECT_EQ(rig.bytes(), opened);
  EXPECT_EQ(rig.host.damaged.size(), damaged);

  // The next minute: the times move on, the day stays, only the changed elements are drawn.
  rig.clock.set({2024, 3, 5, 9, 16, 5});
  rig.loop.advance(std::chrono::seconds(1));
  expectTexts(rig.doc.printList, {"2024/03/05 ", "09:16 ", "09:16:05 ", "2403050007L ", "2403050007L"});
  EXPECT_EQ(rig.shown(1).text.str(), "09:16 ");
  EXPECT_EQ(rig.host.damaged.size(), damaged + 4);  // two elements, each where it was and where it is
  expectUnchangedDocument(rig);

  // While an element is grabbed the dates wait; let go, the next tick renews them.
  rig.down(155, 165);
  rig.clock.set({2024, 3, 5, 9, 17, 0});
  rig.loop.advance(std::chrono::seconds(1));
  EXPECT_EQ(rig.ref(1).text.str(), "09:16 ");
  rig.up(155, 165);
  rig.loop.advance(std::chrono::seconds(1));
  EXPECT_EQ(rig.ref(1).text.str(), "09:17 ");
  EXPECT_EQ(rig.ref(1).rect, maker.ref(1).rect);
  expectUnchangedDocument(rig);

  // A change waiting to be saved keeps its "*"; undoing it comes back to the saved state with the
  // dates of now, not those the state was recorded with.
  rig.click(155, 105);
  rig.canvas().nudge(1, 0);
  ASSERT_EQ(rig.doc.changed, 1);
  rig.clock.set({2024, 3, 5, 9, 18, 30});
  rig.loop.advance(std::chrono::seconds(1));
  EXPECT_EQ(rig.ref(2).text.str(), "09:18:30 ");
  EXPECT_EQ(rig.doc.changed, 1);
  EXPECT_NE(rig.editor.title().find('*'), std::string::npos);
  ASSERT_TRUE(rig.editor.undoStep());
  EXPECT_EQ(rig.ref(0).rect, maker.ref(0).rect);
  EXPECT_EQ(rig.ref(2).text.str(), "09:18:30 ");
  EXPECT_EQ(rig.shown(2).text.str(), "09:18:30 ");
  expectUnchangedDocument(rig);
}

}  // namespace
}  // namespace mq::test

// The editor shows what the next start sends: a label whose runs the store recorded opens with
// its counters, captions, barcodes and pool codes where the record goes on from, on the canvas and
// in the element dialogs, and the document stays as it was saved (a view, not an edit).
#include <cstdlib>
#include <fstream>

#include "editor/Editor.h"
#include "editor/dialogs/BarcodeDialogs.h"
#include "platform/Gbk.h"
#include "render/Renderer.h"
#include "editor/PropertyDialogs.h"
#include "tests/support/CliRun.h"
#include "tests/support/Labels.h"
#include "store/JobRecorder.h"
#include "tests/support/ui/Answers.h"
#include "tests/support/ui/FrameRig.h"
#include "tests/ui-print/Rig.h"
#include "print/PrintJob.h"
#include "ui/print/PrintCommands.h"
#include "ui/print/PrintJobWindow.h"
#include "ui/print/RunPanelWindow.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace mq {
namespace {

// The counter and barcode dialogs answered by the test, as the element was opened.
struct Answered : PropertyDialogs {
  std::function<bool(CText&, CText*)> next;
  bool answer(CText& e, CText* c) {
    auto a = std::move(next);
    next = nullptr;
    return a && a(e, c);
  }
  bool fixedText(CText&, DialogUse) override { return false; }
  bool dateTime(CText&, DialogUse) override { return false; }
  bool counter(CText& e, DialogUse) override { return answer(e, nullptr); }
  bool picture(CText&, DialogUse) override { return false; }
  bool measure(CText&, DialogUse) override { return false; }
  bool barcode(CText& b, CText& c, DialogUse) override { return answer(b, &c); }
  bool externalData(ExternalDataChoice&, DialogUse) override { return false; }
};

// The store the frame's print windows record in, for one test.
struct StoreInEnvironment {
  explicit StoreInEnvironment(const std::string& url) { ::setenv("MARQUILL_STORE", url.c_str(), 1); }
  ~StoreInEnvironment() { ::unsetenv("MARQUILL_STORE"); }
};

TEST(NextStart, TheCanvasAndTheDialogsShowWhereTheRecordGoesOnAndTheDocumentStaysClean) {
  test::TempDir dir{"next-start"};
  const std::string url = "sqlite:" + dir.file("store.db");
  const std::string hd = dir.file("label.hd");
  {
    std::ofstream codes(dir.file("codes.txt"));
    for (int k = 1; k <= 9; ++k) codes << "C000" << k << "\n";
  }
  test::SimProcess sim({"--trigger-ms", "150"});
  const StoreInEnvironment store(url);
  Answered dialogs;
  test::FrameRig rig(&dialogs);
  Renderer& r = rig.app.renderer();
  {
    // Counter (0), caption and barcode (1, 2), a pool's element (3): printed three times.
    CMarquillDoc& doc = rig.doc();
    doc.newDocument();
    ElementList l;
    l.push_back(test::counterElement(r, 1, 1, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 4));
    test::addBarcode(l, r, 1, 999999, test::kAreaOrigin + 120, test::kAreaOrigin + 4);
    l.push_back(test::externalElement(r, "pool:lot", "", 1, 1, 1, test::kAreaOrigin + 4, test::kAreaOrigin + 40));
    for (auto& e : l) test::addElement(doc, r, std::move(e));
    doc.options.headCount = 1;
    doc.heads[0].port = sim.machine(1).port;
    ASSERT_TRUE(doc.saveFile(hd));
  }
  const std::string ports = "MARQUILL_PORTS=\"" + sim.portsLine() + "\"";
  ASSERT_EQ(test::cli("store init " + url).status, 0);
  auto imported = test::cli("pool import lot " + dir.file("codes.txt") + " --store " + url);
  ASSERT_EQ(imported.status, 0) << imported.out;
  auto printed = test::cli("print " + hd + " --prints 3 --store " + url, ports);
  ASSERT_EQ(printed.status, 0) << printed.out;

  ASSERT_TRUE(rig.frame->openPath(hd, false));
  rig.settle();
  Canvas& canvas = rig.frame->editor().canvas();
  auto shown = [&](std::size_t i) {
    const CText* v = canvas.cellView(i);
    return v ? gbkToUtf8Lossy(v->text.str()) : std::string("(the document's own)");
  };
  EXPECT_EQ(shown(0), "000004 ");
  EXPECT_EQ(shown(1), "LOT000004 ");
  EXPECT_EQ(shown(2), "LOT000004");
  EXPECT_EQ(gbkToUtf8Lossy(rig.doc().printList[0]->text.str()), "000001 ") << "the document keeps its values";
  EXPECT_EQ(rig.doc().changed, 0);
  // A caption's pool part stands for the pool's next free code, not for the pool's name.
  const ElementList* first = canvas.nextPrint();
  ASSERT_NE(first, nullptr);
  const auto sources = externalSources(*first);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_TRUE(sources[0].text == "C0004" || sources[0].text == "C0005") << sources[0].text;
  // The print window's preview is the same print.
  auto* commands = dynamic_cast<PrintCommands*>(&rig.frame->editor().printWindows());
  ASSERT_NE(commands, nullptr);
  auto fromJob = commands->job().nextStartOf(rig.doc().printList);
  ASSERT_TRUE(fromJob);
  EXPECT_EQ(gbkToUtf8Lossy(fromJob->first[3]->text.str()), gbkToUtf8Lossy((*first)[3]->text.str()));

  // The dialogs open on the values the next start sends; confirmed unchanged, the document stays clean.
  int32_t counterOpened = 0, partOpened = 0;
  dialogs.next = ([&](CText& e, CText*) {
    counterOpened = e.counterValue;
    return true;
  });
  canvas.select(0);
  canvas.editSelected();
  EXPECT_EQ(counterOpened, 4);
  dialogs.next = ([&](CText& barcode, CText* caption) {
    // The dialog's own logic, confirmed as it opened.
    BarcodeDialog d;
    d.open(barcode, *caption, DialogUse::Edit);
    partOpened = d.segments[1].value;
    d.store(barcode, *caption);
    return true;
  });
  canvas.select(2);
  canvas.editSelected();
  EXPECT_EQ(partOpened, 4);
  EXPECT_EQ(rig.doc().changed, 0);
  EXPECT_EQ(gbkToUtf8Lossy(rig.doc().printList[0]->text.str()), "000001 ");

  // A counter changed in its dialog takes the dialog's value; the rest of the label keeps its view.
  dialogs.next = ([&](CText& e, CText*) {
    e.counterValue = 10;
    return true;
  });
  canvas.select(0);
  canvas.editSelected();
  EXPECT_EQ(rig.doc().changed, 1);
  EXPECT_EQ(rig.doc().printList[0]->counterValue, 10);
  rig.doc().changed = 0;
  EXPECT_EQ(sim.stop(), 0);
}

// "重新计数…" in the run panel asks first, then prints from the document's values on purpose:
// the serials the record went past come again, and the record and the status bar say so.
TEST(NextStart, RestartingTheCountersFromTheRunPanelAsksAndIsNoted) {
  test::PrintRig rig;
  const std::string url = "sqlite:" + rig.dir.file("store.db");
  const std::string hd = rig.dir.file("label.hd");
  test::SimProcess sim({"--trigger-ms", "150"});
  rig.map.addList(sim.portsLine(), "simulator");
  rig.add(test::counterElement(rig.r(), 1, 1, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 4));
  rig.oneHead(sim.machine(1).port);
  ASSERT_TRUE(rig.doc().saveFile(hd));
  ASSERT_EQ(test::cli("store init " + url).status, 0);
  auto printed = test::cli("print " + hd + " --prints 2 --store " + url, "MARQUILL_PORTS=\"" + sim.portsLine() + "\"");
  ASSERT_EQ(printed.status, 0) << printed.out;
  // The panel docks in a main window.
  QMainWindow main;
  rig.h.frame = &main;
  rig.recordIn(url, hd);
  PrintCommands* commands = rig.commands.get();
  commands->print();
  RunPanelWindow* panel = commands->runWindow();
  ASSERT_NE(panel, nullptr);
  QPushButton* restart = panel->restartButton();
  ASSERT_TRUE(restart->isVisibleTo(&main) && restart->isEnabled());

  // Cancelled: nothing starts.
  restart->click();
  ASSERT_TRUE(test::runUntil([&] { return commands->restartQuestion() != nullptr; }, 3000));
  EXPECT_NE(commands->restartQuestion()->text().toStdString().find("已经喷印过的序号会再喷印一次"), std::string::npos);
  test::control<QPushButton>(commands->restartQuestion(), QStringLiteral("取消"))->click();
  QTest::qWait(20);
  EXPECT_TRUE(commands->job().idle());

  restart->click();
  ASSERT_TRUE(test::runUntil([&] { return commands->restartQuestion() != nullptr; }, 3000));
  test::control<QPushButton>(commands->restartQuestion(), QStringLiteral("重新开始"))->click();
  ASSERT_TRUE(test::runUntil([&] { return commands->job().preparedCount() >= 1; }, 8000));
  EXPECT_TRUE(commands->recorder()->restarted());
  EXPECT_NE(panel->bannerLabel()->text().toStdString().find("重新开始"), std::string::npos)
      << panel->bannerLabel()->text().toStdString();
  panel->stopButton()->click();
  ASSERT_TRUE(test::runUntil([&] { return commands->job().idle(); }, 8000));
  EXPECT_EQ(sim.stop(), 0);
  // The record holds 000001 twice: the first run's and the restart's.
  auto report = test::cliStdout("report --csv --store " + url);
  ASSERT_EQ(report.status, 0);
  std::size_t ones = 0;
  for (std::size_t at = 0; (at = report.out.find("000001", at)) != std::string::npos; ++at) ++ones;
  EXPECT_EQ(ones, 2u) << report.out;
}

}  // namespace
}  // namespace mq

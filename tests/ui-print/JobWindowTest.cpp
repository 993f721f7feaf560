// The print-job window against machines that marquill-sim plays on pseudo-terminals: the print
// command shows it, "开始打印" prints and counts, "停止" stops, a silent machine and an unplugged
// one end the job with their texts; the reply log, the status pictures, the journal and the offer
// to keep the job's position.
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <set>
#include <sstream>

#include "store/JobRecorder.h"
#include "store/JobStore.h"
#include "tests/ui-print/Rig.h"
#include "ui/WindowLanguage.h"
#include "ui/print/JobPreview.h"

namespace mq {
namespace {

using test::control;
using test::press;
using test::q;
using test::runUntil;
using test::SimProcess;

// The stop frames the job hands to the machine's line. (Whether a frame written just before the
// line closes reaches a pseudo-terminal's far end is the port's business, not the window's.)
struct StopFrames : PrintJobObserver {
  int* count;
  explicit StopFrames(int* c) : count(c) {}
  void frameSent(int, FrameKind kind, std::span<const uint8_t>) override { *count += kind == FrameKind::Stop; }
};

struct JobWindow : ::testing::Test {
  test::PrintRig rig;
  std::unique_ptr<SimProcess> sim;
  int stops = 0;
  StopFrames stopFrames{&stops};
  JobWindow() { rig.job().addObserver(&stopFrames); }
  ~JobWindow() override { rig.job().removeObserver(&stopFrames); }

  void machine(std::vector<std::string> faults = {}) {
    std::filesystem::create_directories(rig.dir.file("prints"));
    std::vector<std::string> args = {"--trigger-ms", "100", "--save", rig.dir.file("prints")};
    args.insert(args.end(), faults.begin(), faults.end());
    sim = std::make_unique<SimProcess>(args);
    rig.map.addList(sim->portsLine(), "simulator");
    rig.oneHead(sim->machine(1).port);
  }
  // "打印" as the frame gives it, then "开始打印" in the window.
  void start() {
    rig.commands->print();
    ASSERT_TRUE(rig.window().isVisible());
    press(control<QPushButton>(&rig.window(), q("开始打印")));
  }
  bool countIs(int n) {
    return runUntil([&] { return rig.count() == QStringLiteral("喷印计数：%1").arg(n); }, 8000);
  }
};

TEST(JobWindowLanguage, EveryCaptionShowsWholeInEitherLanguage) {
  for (Language language : {Language::en, Language::zh}) {  // Chinese last: the other tests read it
    SCOPED_TRACE(std::string(languageCode(language)));
    ASSERT_TRUE(installWindowLanguage(language));
    test::PrintRig rig;  // the windows are made in the language installed
    rig.commands->print();
    ASSERT_TRUE(rig.window().isVisible());
    QApplication::processEvents();
    test::expectCaptionsWhole(&rig.window(), language == Language::en);
    rig.window().hide();
  }
}

TEST_F(JobWindow, StartCountsThreePrintsAndStopEndsTheRun) {
  machine();
  start();
  // The window steps aside when printing starts; the print command brings it back.
  EXPECT_FALSE(rig.window().isVisible());
  ASSERT_TRUE(countIs(3)) << rig.count().toStdString() << " / " << rig.status().toStdString();
  EXPECT_FALSE(rig.window().startButton()->isEnabled());
  EXPECT_TRUE(rig.window().lamp(0)->isOpen());
  EXPECT_EQ(test::accessibleName(rig.window().lamp(0)), q("喷印头1"));
  EXPECT_EQ(rig.window().lamp(0)->accessibleDescription(), q("串口已打开"));
  EXPECT_FALSE(rig.window().lamp(1)->isVisible());
  EXPECT_EQ(rig.window().windowTitle(), q("喷印"));
  // The output pane heard of the count (the document's status text).
  EXPECT_GT(rig.output.changes, 0);
  EXPECT_EQ(gbkToUtf8Lossy(rig.doc().statusText), rig.count().toStdString());

  rig.commands->print();  // while the job runs: the window again, the copies left alone
  ASSERT_TRUE(rig.window().isVisible());
  EXPECT_GT(rig.job().elements()[1]->counterValue, 7);
  // Moved and resized while the machine prints: the job goes on, the preview takes the new size.
  rig.window().move(40, 30);
  rig.window().resize(rig.window().width() + 200, rig.window().height() + 100);
  ASSERT_TRUE(countIs(4));
  EXPECT_EQ(rig.window().preview()->shown().width(), rig.window().preview()->width());
  press(control<QPushButton>(&rig.window(), q("停止")));
  EXPECT_FALSE(rig.window().isVisible());
  EXPECT_EQ(rig.status(), q("喷印停止"));
  // Start comes back once the machine has answered "$S0!".
  ASSERT_TRUE(runUntil([&] { return rig.window().startButton()->isEnabled(); }, 3000));
  EXPECT_FALSE(rig.window().lamp(0)->isOpen());
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(rig.messages().empty());
  EXPECT_TRUE(std::filesystem::exists(rig.dir.file("prints/machine1-print3.png")));

  // The offer to keep where the counter stands, taken: the document goes on from there.
  QMessageBox* offer = rig.window().keepOffer();
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->isVisible());
  const int32_t reached = rig.job().elements()[1]->counterValue;
  press(control<QPushButton>(offer, q("保留")));
  ASSERT_TRUE(runUntil([&] { return rig.saves == 1; }, 2000));
  EXPECT_EQ(rig.doc().printList[1]->counterValue, reached);
  EXPECT_EQ(rig.doc().displayList[1]->counterValue, reached);
  EXPECT_EQ(rig.changes, std::vector<std::string>{"保留喷印位置"});
}

TEST_F(JobWindow, ClosingTheProgramStopsTheMachines) {
  machine();
  start();
  ASSERT_TRUE(countIs(1));
  // Without automatic updates there is nothing to wait for: the machines are told at once.
  EXPECT_TRUE(rig.commands->frameClosing());
  EXPECT_FALSE(rig.job().portOpen(0));
  EXPECT_EQ(stops, 1);
}

TEST_F(JobWindow, ASilentMachineEndsWithItsText) {
  machine({"--silent"});
  start();
  ASSERT_TRUE(runUntil([&] { return rig.status() == q("通讯中断，请检查机器!"); }, 12000)) << rig.status().toStdString();
  EXPECT_EQ(rig.statusLines().back(), "通讯中断，请检查机器");
  // The machine is sent "$S0!" and given the stop wait to answer; then its port closes.
  ASSERT_TRUE(runUntil([&] { return !rig.window().lamp(0)->isOpen(); }, 5000));
  EXPECT_TRUE(rig.window().startButton()->isEnabled());
  // Nothing was prepared, so there is nothing to keep; Stop makes the window ready again.
  EXPECT_EQ(rig.window().keepOffer(), nullptr);
  rig.commands->print();
  press(control<QPushButton>(&rig.window(), q("停止")));
  EXPECT_TRUE(rig.window().startButton()->isEnabled());
}

TEST_F(JobWindow, AnUnpluggedMachineStopsThePrinting) {
  machine({"--vanish-after", "2"});
  start();
  ASSERT_TRUE(runUntil([&] { return !rig.messages().empty(); }, 8000));
  EXPECT_EQ(rig.messages(), std::vector<std::string>{"设备断开连接，停止喷印"});
  EXPECT_EQ(rig.status(), q("串口已经拔出，停止喷印"));
  EXPECT_FALSE(rig.window().lamp(0)->isOpen());
  // The run printed: the offer comes, and declining it leaves the document as it was.
  QMessageBox* offer = rig.window().keepOffer();
  ASSERT_NE(offer, nullptr);
  press(control<QPushButton>(offer, q("不保留")));
  QTest::qWait(20);
  EXPECT_EQ(rig.doc().printList[1]->counterValue, 7);
  EXPECT_TRUE(rig.changes.empty());
}

TEST_F(JobWindow, RefusalsBeforeAnyMachineHearsOfIt) {
  // No elements.
  rig.doc().options.headCount = 1;
  rig.doc().heads[0].port = 4;
  rig.commands->print();
  press(control<QPushButton>(&rig.window(), q("开始打印")));
  EXPECT_EQ(rig.messages(), std::vector<std::string>{"没有数据可以喷印"});
  EXPECT_TRUE(rig.window().startButton()->isEnabled());
  // A port that names no device.
  rig.ui.messages.clear();
  rig.oneHead(4);
  rig.commands->print();
  press(control<QPushButton>(&rig.window(), q("开始打印")));
  EXPECT_EQ(rig.messages(), std::vector<std::string>{"当前串口未打开,不能进行此操作!"});
  EXPECT_FALSE(rig.window().isVisible());
  EXPECT_EQ(rig.statusLines().back(), "不能打开喷印设备");
}

TEST_F(JobWindow, TheReplyLogShowsOnRequestAndTheJournalTracesEachPrint) {
  machine();
  rig.saveBox.answers.push_back(rig.dir.file("run.jsonl"));
  rig.commands->print();
  EXPECT_FALSE(rig.window().replyLog()->isVisible());
  press(control<QPushButton>(&rig.window(), q("回复记录")));
  EXPECT_TRUE(rig.window().replyLog()->isVisible());
  press(control<QPushButton>(&rig.window(), q("记录到文件...")));
  ASSERT_TRUE(runUntil([&] { return !rig.window().journalPath().empty(); }, 2000));
  EXPECT_EQ(rig.window().journalButton()->text(), q("停止记录"));
  // The window says that it records, and where.
  EXPECT_TRUE(rig.window().journalNote()->isVisible());
  EXPECT_EQ(rig.window().journalNote()->text(), q("每次喷印的内容正在记录到：") + QString::fromStdString(rig.dir.file("run.jsonl")));
  test::expectNamedByCaptions(&rig.window());
  EXPECT_EQ(rig.saveBox.filters, std::vector<std::string>{"喷印记录(*.jsonl)|*.jsonl||"});
  press(control<QPushButton>(&rig.window(), q("开始打印")));
  ASSERT_TRUE(countIs(2));
  rig.commands->print();
  press(control<QPushButton>(&rig.window(), q("停止")));

  QListWidget* log = rig.window().replyLog();
  ASSERT_GE(log->count(), 3);
  // The letters as they came, and what they mean.
  EXPECT_EQ(log->item(0)->text(), q("喷印头1：H（H 握手）"));
  // One line per print prepared, each naming its counter's text, one serial number after another.
  std::istringstream lines(test::readAll(rig.dir.file("run.jsonl")));
  std::string line;
  int n = 0, last = 0;
  while (std::getline(lines, line)) {
    const auto j = test::Json::parse(line);
    EXPECT_EQ(j["print"], ++n);
    EXPECT_EQ(j["texts"][0]["kind"], "counter");
    const int serial = std::stoi(j["texts"][0]["text"].get<std::string>());
    if (n > 1) {
      EXPECT_EQ(serial, last + 1);
    }
    last = serial;
  }
  EXPECT_EQ(n, rig.job().preparedCount());
  if (auto* offer = rig.window().keepOffer()) offer->close();
}

TEST_F(JobWindow, ThePreviewKeepsTheLabelsProportionsCentred) {
  struct Case {
    int32_t widthMm, heads;
  } cases[] = {{65, 1}, {300, 1}, {300, 2}, {100, 2}};
  for (const Case& c : cases) {
    rig.doc().printList.clear();
    rig.doc().displayList.clear();
    rig.oneHead(0);
    rig.doc().options.editWidthMm = c.widthMm;
    rig.doc().options.headCount = c.heads;
    rig.commands->print();
    ASSERT_TRUE(rig.window().isVisible());
    JobPreview* p = rig.window().preview();
    p->resize(600, 300);
    const LabelGeometry g;
    const int32_t labelPx = g.labelPx(c.widthMm), bandPx = g.bandPx(c.heads);
    const Rect r = p->placement();
    EXPECT_EQ(p->shown().width(), r.width());
    EXPECT_EQ(p->shown().height(), r.height());
    // The whole width when the label's height fits, else the whole height, centred either way.
    if (int64_t{600} * bandPx / labelPx <= 300) {
      EXPECT_EQ(r.width(), 600) << c.widthMm;
      EXPECT_EQ(r.height(), 600 * bandPx / labelPx) << c.widthMm;
      EXPECT_EQ(r.top, (300 - r.height()) / 2) << c.widthMm;
    } else {
      EXPECT_EQ(r.height(), 300) << c.widthMm << " " << c.heads;
      EXPECT_EQ(r.width(), 300 * labelPx / bandPx) << c.widthMm;
      EXPECT_EQ(r.left, (600 - r.width()) / 2) << c.widthMm;
    }
    rig.window().hide();
  }
}

TEST_F(JobWindow, InstrumentReadingsReachThePreview) {
  sim = std::make_unique<SimProcess>(std::vector<std::string>{"--instrument", "--reading-ms", "50"});
  rig.map.addList(sim->portsLine(), "simulator");
  auto e = test::textElement(rig.r(), kKindMeasure, "     ", test::kAreaOrigin + 4, test::kAreaOrigin + 10, -40);
  e->measurePort = sim->instrument(1).port;
  e->frameWidth = 5;
  rig.add(std::move(e));
  rig.oneHead(sim->machine(1).port);
  rig.commands->print();
  ASSERT_TRUE(rig.window().isVisible());
  ASSERT_TRUE(rig.job().instrumentOpen(sim->instrument(1).port));
  const ColorBitmap before = rig.window().preview()->shown();
  // The simulated instrument sends 00001, 00002, ...: the copy shows each as it comes.
  ASSERT_TRUE(runUntil([&] { return rig.job().elements()[0]->text.str().rfind("0000", 0) == 0; }, 4000));
  EXPECT_TRUE(runUntil([&] { return !(rig.window().preview()->shown() == before); }, 1000));
  press(control<QPushButton>(&rig.window(), q("停止")));
  EXPECT_FALSE(rig.job().instrumentOpen(sim->instrument(1).port));
}


// The window's runs in the job store: the next run goes on from the record, whatever the document
// holds; a print sent and never confirmed is listed by value at the run's end; the keep offer
// writes the record's values into the document.
// A store the settings name that is not there (a share not mounted) is not made: the print
// command says so and the window does not open.
TEST(RecordedJobWindow, AStoreThatIsNotThereIsNotMade) {
  test::PrintRig rig;
  const std::string missing = rig.dir.file("unmounted") + "/store.db";
  rig.recordIn("sqlite:" + missing, rig.dir.file("label.hd"));
  rig.oneHead(4);
  rig.commands->print();
  ASSERT_EQ(rig.messages().size(), 1u);
  EXPECT_NE(rig.messages()[0].find("作业存储打不开，不能喷印："), std::string::npos) << rig.messages()[0];
  EXPECT_NE(rig.messages()[0].find("no such store"), std::string::npos) << rig.messages()[0];
  EXPECT_FALSE(rig.window().isVisible());
  EXPECT_FALSE(std::filesystem::exists(rig.dir.file("unmounted")));
}

// The window's journal is written under the record's rule: a print whose line cannot be written
// is not sent, the run stops, and the window says why and stops journalling.
TEST(RecordedJobWindow, AJournalThatCannotBeWrittenStopsTheRunBeforeTheFrame) {
  test::PrintRig rig;
  const std::string url = "sqlite:" + rig.dir.file("store.db");
  ASSERT_TRUE(JobStore::open(url, StoreAccess::Create, nullptr));
  rig.recordIn(url, rig.dir.file("label.hd"));
  SimProcess sim({"--trigger-ms", "100"});
  rig.map.addList(sim.portsLine(), "simulator");
  rig.oneHead(sim.machine(1).port);
  int data = 0;
  struct DataFrames : PrintJobObserver {
    int* n;
    explicit DataFrames(int* c) : n(c) {}
    void frameSent(int, FrameKind kind, std::span<const uint8_t>) override { *n += kind == FrameKind::Data; }
  } frames{&data};
  rig.job().addObserver(&frames);
  rig.saveBox.answers.push_back("/dev/full");
  rig.commands->print();
  press(control<QPushButton>(&rig.window(), q("记录到文件...")));
  ASSERT_TRUE(runUntil([&] { return !rig.window().journalPath().empty(); }, 2000));
  press(control<QPushButton>(&rig.window(), q("开始打印")));
  ASSERT_TRUE(runUntil([&] { return rig.job().idle() && rig.window().journalPath().empty(); }, 8000));
  rig.job().removeObserver(&frames);
  EXPECT_EQ(data, 0);
  EXPECT_EQ(rig.job().printsMade(), 0);
  ASSERT_FALSE(rig.messages().empty());
  EXPECT_EQ(rig.messages().back().rfind("喷印记录写不进文件，喷印已停止：No space left on device", 0), 0u) << rig.messages().back();
  EXPECT_EQ(rig.window().journalButton()->text(), q("记录到文件..."));
  if (auto* offer = rig.window().keepOffer()) offer->close();
}

TEST(RecordedJobWindow, GoesOnFromTheRecordListsTheUnconfirmedAndKeepsTheRecordsPosition) {
  test::PrintRig rig;
  const std::string url = "sqlite:" + rig.dir.file("store.db");
  ASSERT_TRUE(JobStore::open(url, StoreAccess::Create, nullptr)) << "a store the settings name is made beforehand";
  rig.recordIn(url, rig.dir.file("label.hd"));
  // A machine that prints slowly and whose answer to "$S0!" is lost: a Stop leaves the print it
  // was sent unconfirmed (had it answered, that print would be withdrawn, not listed).
  SimProcess sim({"--trigger-ms", "700", "--mute-stop"});
  rig.map.addList(sim.portsLine(), "simulator");
  rig.oneHead(sim.machine(1).port);
  auto counter = [](const ReportRow& row) {
    const auto texts = test::Json::parse(row.texts);
    for (const auto& t : texts)
      if (t["kind"] == "counter") return std::stoi(t["text"].get<std::string>());
    return -1;
  };
  std::string error;
  auto store = JobStore::open(url, &error);
  ASSERT_TRUE(store) << error;
  for (int run = 0; run < 2; ++run) {
    rig.ui.messages.clear();
    rig.commands->print();
    press(control<QPushButton>(&rig.window(), q("开始打印")));
    ASSERT_TRUE(runUntil([&] { return rig.count() == QStringLiteral("喷印计数：%1").arg(1); }, 8000)) << run;
    // Stopped right after the next print went out.
    ASSERT_TRUE(runUntil([&] { return rig.job().preparedCount() == 2; }, 8000));
    rig.commands->print();
    press(control<QPushButton>(&rig.window(), q("停止")));
    ASSERT_TRUE(runUntil([&] { return rig.window().startButton()->isEnabled(); }, 5000));
    ASSERT_EQ(rig.messages().size(), 1u) << run;
    EXPECT_EQ(rig.messages()[0].rfind("以下喷印已发送，但机器没有确认，请检查这些产品：\n第2次喷印：", 0), 0u) << rig.messages()[0];
    if (auto* offer = rig.window().keepOffer(); offer && run == 0) offer->close();
  }
  // The document still says 7: the second run went on after the first one's values all the same.
  EXPECT_EQ(rig.doc().printList[1]->counterValue, 7);
  const auto rows = store->report({});
  ASSERT_TRUE(rows);
  std::vector<std::string> seen;
  for (const auto& row : *rows) seen.push_back(std::to_string(counter(row)) + ":" + row.state);
  EXPECT_EQ(seen, (std::vector<std::string>{"7:printed", "8:uncertain", "9:printed", "10:uncertain"}));
  // Kept: the document holds the values after the last print sent, the uncertain one, so its next
  // print is 11.
  QMessageBox* offer = rig.window().keepOffer();
  ASSERT_NE(offer, nullptr);
  press(control<QPushButton>(offer, q("保留")));
  ASSERT_TRUE(runUntil([&] { return rig.saves == 1; }, 2000));
  EXPECT_EQ(rig.doc().printList[1]->counterValue, 10);
  EXPECT_EQ(rig.doc().printList[1]->counterRepeatCount, rig.job().elements()[1]->counterRepeatCount);
  // Before the next run the window says how many of the label's prints are still to be checked.
  rig.commands->print();
  ASSERT_TRUE(runUntil([&] { return rig.window().openPrintsLabel()->isVisible(); }, 3000));
  EXPECT_EQ(rig.window().openPrintsLabel()->text(), q("这个标签有2个喷印已发送但没有确认，还没有核对，请检查这些产品。"));
  // Checked on the line: one was made, the other not. The window counts what is still open.
  press(rig.window().checkButton());
  ASSERT_TRUE(runUntil([&] { return rig.window().checkDialog() != nullptr; }, 2000));
  auto* list = rig.window().checkDialog()->findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  list->item(0)->setSelected(true);
  press(control<QPushButton>(rig.window().checkDialog(), q("已喷印")));
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(rig.window().openPrintsLabel()->text(), q("这个标签有1个喷印已发送但没有确认，还没有核对，请检查这些产品。"));
  list->item(0)->setSelected(true);
  press(control<QPushButton>(rig.window().checkDialog(), q("未喷印")));
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(rig.window().openPrintsLabel()->isVisible());
  const auto checkedRows = store->report({});
  ASSERT_TRUE(checkedRows);
  std::vector<std::string> states;
  for (const auto& row : *checkedRows) states.push_back(row.state);
  EXPECT_EQ(states, (std::vector<std::string>{"printed", "printed", "printed", "not printed"}));
  EXPECT_EQ(sim.stop(), 0);
}

// What the first print of a run is, as the preview draws it.
struct FirstPrint : PrintJobObserver {
  FirstPrint(PrintJob& job, const CMarquillDoc& doc) : job(job), doc(doc) {}
  void printPrepared(int32_t number, const ElementList& elements) override {
    if (number == 1) image = previewImage(elements, doc.options, job.geometry()), counter = elements[1]->counterValue;
  }
  PrintJob& job;
  const CMarquillDoc& doc;
  ColorBitmap image;
  int32_t counter = 0;
};

TEST(RecordedJobWindow, ThePreviewIsTheNextPrintAfterAStopAKeepAndADeclineAndARepeatIsAsked) {
  test::PrintRig rig;
  const std::string url = "sqlite:" + rig.dir.file("store.db");
  ASSERT_TRUE(JobStore::open(url, StoreAccess::Create, nullptr));
  rig.recordIn(url, rig.dir.file("label.hd"));
  SimProcess sim({"--trigger-ms", "300"});
  rig.map.addList(sim.portsLine(), "simulator");
  rig.oneHead(sim.machine(1).port);
  FirstPrint first(rig.job(), rig.doc());
  rig.job().addObserver(&first);
  // A run of two prints from the preview, stopped; then the keep offer answered `keep`.
  auto round = [&](const char* answer) {
    rig.commands->print();
    const ColorBitmap shown = rig.job().previewImage();
    press(control<QPushButton>(&rig.window(), q("开始打印")));
    if (!runUntil([&] { return rig.job().preparedCount() >= 2; }, 8000)) return false;
    EXPECT_TRUE(shown == first.image) << answer << ": the preview showed another print than the first one made";
    rig.commands->print();
    press(control<QPushButton>(&rig.window(), q("停止")));
    if (!runUntil([&] { return rig.window().startButton()->isEnabled() && rig.window().keepOffer(); }, 5000)) return false;
    QMessageBox* offer = rig.window().keepOffer();
    // With a store the next run goes on from its record either way: no 不保留 that says otherwise.
    EXPECT_EQ(offer->findChildren<QPushButton*>(q("不保留")).size(), 0u);
    press(control<QPushButton>(offer, q(answer)));
    QTest::qWait(20);
    return true;
  };
  ASSERT_TRUE(round("不写进文档"));
  ASSERT_TRUE(round("保留"));
  ASSERT_TRUE(runUntil([&] { return rig.saves == 1; }, 2000));
  ASSERT_TRUE(round("不写进文档"));
  ASSERT_TRUE(round("保留"));

  // The counter set back to a value the label printed: the start asks, and goes on from the record.
  for (ElementList* list : {&rig.doc().printList, &rig.doc().displayList}) (*list)[1]->counterValue = 8;
  rig.commands->print();
  press(control<QPushButton>(&rig.window(), q("开始打印")));
  ASSERT_TRUE(runUntil([&] { return rig.commands->repeatsQuestion() != nullptr; }, 3000));
  QMessageBox* ask = rig.commands->repeatsQuestion();
  EXPECT_NE(ask->text().toStdString().find("本次喷印会重复这个标签已经喷印过的内容："), std::string::npos)
      << ask->text().toStdString();
  EXPECT_EQ(rig.job().preparedCount(), 2) << "nothing was printed";
  press(control<QPushButton>(ask, q("接着往下印")));
  ASSERT_TRUE(runUntil([&] { return !rig.job().idle() && rig.job().preparedCount() >= 1; }, 8000))
      << rig.commands->recorder()->error();
  rig.commands->print();
  press(control<QPushButton>(&rig.window(), q("停止")));
  ASSERT_TRUE(runUntil([&] { return rig.window().startButton()->isEnabled(); }, 5000));
  rig.job().removeObserver(&first);
  EXPECT_EQ(sim.stop(), 0);
  // No value was printed twice, whatever the document said.
  std::string error;
  auto store = JobStore::open(url, &error);
  ASSERT_TRUE(store) << error;
  std::set<std::string> printed;
  const auto rows = store->report({});
  ASSERT_TRUE(rows);
  for (const auto& row : *rows) {
    if (row.state == kPrinted) {
      EXPECT_TRUE(printed.insert(row.texts).second) << row.texts << " printed twice";
    }
  }
  EXPECT_GE(printed.size(), 4u);
}

}  // namespace
}  // namespace mq

namespace mq {
namespace {

TEST(JobWindowPlace, OpensWithinTheScreenAndTheLogGetsRoomOfItsOwn) {
  // A window that would hang over an edge of a 1600 x 1000 screen (a task bar at the bottom).
  const QRect screen{0, 0, 1600, 960};
  struct Case {
    QRect frame, placed;
  } cases[] = {
      {{100, 100, 800, 500}, {100, 100, 800, 500}},   // inside: unchanged
      {{900, 700, 800, 500}, {800, 460, 800, 500}},   // past the right and the bottom
      {{-50, -20, 800, 500}, {0, 0, 800, 500}},       // past the left and the top
      {{10, 10, 2000, 1200}, {0, 0, 1600, 960}},      // larger than the screen
  };
  for (const Case& c : cases) EXPECT_EQ(PrintJobWindow::placeWithin(c.frame, screen), c.placed) << c.frame.x();

  test::PrintRig rig;
  rig.oneHead(1);
  rig.commands->print();
  PrintJobWindow& w = rig.window();
  ASSERT_TRUE(w.isVisible());
  QTest::qWait(20);
  EXPECT_TRUE(w.screen()->availableGeometry().contains(w.geometry())) << w.geometry().height();
  // 回复记录: the log opens below, and the preview keeps its size where the screen has room.
  w.resize(w.width(), 360);
  QTest::qWait(20);
  const QSize preview = w.preview()->size();
  QTest::mouseClick(control<QPushButton>(&w, test::q("回复记录")), Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_TRUE(w.replyLog()->isVisible());
  EXPECT_GE(w.replyLog()->height(), 90);
  EXPECT_GE(w.preview()->height(), preview.height() - 4);
  EXPECT_TRUE(w.screen()->availableGeometry().contains(w.geometry()));
  QTest::mouseClick(control<QPushButton>(&w, test::q("回复记录")), Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_FALSE(w.replyLog()->isVisible());
  EXPECT_GE(w.preview()->height(), preview.height() - 4);
}

TEST(JobWindowPlace, NamesTheElementsOutsideTheLabelBeforeStart) {
  test::PrintRig rig;
  rig.oneHead(1);
  rig.add(test::textElement(rig.r(), kKindText, "WIDE", test::kAreaOrigin + 480, test::kAreaOrigin + 10, -40));
  rig.commands->print();
  PrintJobWindow& w = rig.window();
  ASSERT_TRUE(w.isVisible());
  EXPECT_FALSE(w.outsideLabel()->isHidden());
  EXPECT_EQ(w.outsideLabel()->text(), test::q("有 1 个元素超出喷印区域，超出的部分不会喷印：固定文本“WIDE”"));
}

}  // namespace
}  // namespace mq

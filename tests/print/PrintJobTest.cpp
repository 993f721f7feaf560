#include <fstream>

#include "tests/print/JobHarness.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <algorithm>

#include "print/PrintFile.h"

namespace mq {
namespace {

using test::JobTest;

std::string bytesOf(const CommandBuffer& b) { return std::string(b.view()); }

TEST_F(JobTest, OneMachineThroughThreePrints) {
  makeJob(1);
  job->start();
  EXPECT_FALSE(job->idle());
  EXPECT_EQ(received(0, 3), "$H!");
  reply(0, "H");
  CommandBuffer params;
  ParamFrame(params, doc().options, doc().heads, 0, 491);
  EXPECT_EQ(received(0, 15), bytesOf(params));
  reply(0, "U");
  const std::string first = received(0, 7859 + 4);
  ASSERT_EQ(first.size(), 7859u + 4);
  EXPECT_EQ(first.substr(0, 2), "$N");
  EXPECT_EQ(first.substr(7858), "!$S1!");
  const auto frame = DataFrame(dots, doc().options, doc().heads, *job->currentPrint(), 0);
  EXPECT_EQ(first.substr(0, 7859), std::string(frame.begin(), frame.end()));
  reply(0, "?");  // any reply acknowledges the start
  EXPECT_EQ(state(0), MachineState::Printing);
  for (int i = 0; i < 3; ++i) {
    reply(0, "X");
    reply(0, "N");
    EXPECT_EQ(received(0, 7859).size(), 7859u) << i;
  }
  // The first print sets the count to 1 and every "X" shows it and counts on: the count shown is
  // the prints made, whatever the "N"s in between.
  EXPECT_EQ(job->printCount(), 4);
  EXPECT_EQ(job->countText(), gbk("喷印计数：3"));
  EXPECT_EQ(job->countedBy(0), 3);
  EXPECT_EQ(job->preparedCount(), 4);
  EXPECT_EQ(record.statuses.size(), 0u);
  EXPECT_EQ(record.lines.front(), "正在初始化设备。。。");
  // The prints keep the resolution they began with.
  EXPECT_FALSE(job->setGeometry(LabelGeometry{120, 120}));
  EXPECT_EQ(job->geometry().dpiX, 96);
  job->stop();
  EXPECT_EQ(received(0, 4), "$S0!");
  EXPECT_FALSE(job->idle());  // until the machine has stopped
  reply(0, "S");
  EXPECT_TRUE(job->idle());
  EXPECT_TRUE(job->setGeometry(LabelGeometry{120, 120}));
  EXPECT_EQ(job->geometry().dpiX, 120);
  EXPECT_FALSE(job->portOpen(0));
  EXPECT_EQ(record.lines.back(), "喷印停止");
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::Stopped});
}

TEST_F(JobTest, StatusTextsOfTheExchangeInOrder) {
  makeJob(1);
  job->start();
  bringUp(0);
  reply(0, "X");
  EXPECT_EQ(record.lines, (std::vector<std::string>{"正在初始化设备。。。", "开始下发参数", "下发参数结束", "开始解析数据",
                                                    "等待电子眼感应。。。"}));
  // "X" clears the status list and shows the count before counting on.
  EXPECT_TRUE(doc().statusLines.empty());
  EXPECT_EQ(doc().statusText, gbk("喷印计数：1"));
}

TEST_F(JobTest, TwoMachinesGreetedInTurnWithTheirOwnFrames) {
  doc().heads[1].offsetMm = 5;
  add(test::textElement(r(), kKindText, "TOP", test::kAreaOrigin + 4, test::kAreaOrigin + 10, -40));
  add(test::textElement(r(), kKindText, "LOW", test::kAreaOrigin + 4, test::kAreaOrigin + 150, -40));
  makeJob(2);
  job->start();
  EXPECT_EQ(received(0, 3), "$H!");
  EXPECT_TRUE(quiet(1, 100));  // machine 2 waits until machine 1 has left Hello
  reply(0, "H");
  // The next hello goes out first, then machine 1's parameters.
  EXPECT_EQ(received(1, 3), "$H!");
  CommandBuffer p0, p1;
  ParamFrame(p0, doc().options, doc().heads, 0, 491);
  ParamFrame(p1, doc().options, doc().heads, 1, 491);
  EXPECT_NE(bytesOf(p0), bytesOf(p1));
  EXPECT_EQ(received(0, 15), bytesOf(p0));
  EXPECT_EQ(std::vector<std::string>(record.events.begin(), record.events.begin() + 3),
            (std::vector<std::string>{"0:hello", "1:hello", "0:params"}));
  reply(1, "H");
  EXPECT_EQ(received(1, 15), bytesOf(p1));
  reply(0, "U");
  reply(1, "U");
  const std::string d0 = received(0, 15715 + 4), d1 = received(1, 15715 + 4);
  ASSERT_EQ(d0.size(), 15719u);
  ASSERT_EQ(d1.size(), 15719u);
  // Each frame carries its own band first, then zeros for the other head.
  const auto f0 = DataFrame(dots, doc().options, doc().heads, *job->currentPrint(), 0);
  const auto f1 = DataFrame(dots, doc().options, doc().heads, *job->currentPrint(), 1);
  EXPECT_EQ(d0.substr(0, 15715), std::string(f0.begin(), f0.end()));
  EXPECT_EQ(d1.substr(0, 15715), std::string(f1.begin(), f1.end()));
  EXPECT_NE(d0.substr(2, 7856), d1.substr(2, 7856));
  EXPECT_EQ(d1.substr(7858, 7856).find_first_not_of('\0'), std::string::npos);
}

TEST_F(JobTest, SecondMachineReadyFirstWaitsForThePrint) {
  makeJob(2);
  job->start();
  received(0, 3);
  reply(0, "H");
  received(1, 3);
  received(0, 15);
  reply(1, "H");
  received(1, 15);
  reply(1, "U");  // machine 2 is ready before machine 1: nothing to print yet
  EXPECT_TRUE(quiet(1, 100));
  reply(0, "U");
  EXPECT_EQ(received(0, 15719).size(), 15719u);
  EXPECT_EQ(received(1, 15719).size(), 15719u);
  EXPECT_EQ(job->preparedCount(), 1);
}

TEST_F(JobTest, SilentMachineGetsFortyOneResendsThenTheLineIsGivenUp) {
  makeJob(1);
  job->start();
  EXPECT_EQ(received(0, 3), "$H!");
  for (int tick = 0; tick < 41; ++tick) {
    loop.advance(std::chrono::milliseconds(100));
    ASSERT_EQ(received(0, 3), "$H!") << "resend " << tick + 1;
  }
  EXPECT_TRUE(job->portOpen(0));  // re-opened for every resend
  EXPECT_TRUE(record.ends.empty());
  loop.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(received(0, 4), "$S0!");  // in case the machine hears but cannot answer
  EXPECT_EQ(record.lines.back(), "通讯中断，请检查机器!");
  EXPECT_EQ(gbkToUtf8Lossy(doc().statusLines.back()), "通讯中断，请检查机器");
  loop.advance(std::chrono::milliseconds(3000));  // the stop wait runs out
  EXPECT_FALSE(job->stopAnswered(0));
  EXPECT_TRUE(job->idle());
  EXPECT_FALSE(job->portOpen(0));
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::CommunicationLost});
  EXPECT_EQ(loop.activeTimers(), 0u);
  loop.advance(std::chrono::seconds(1));  // nothing opens the line again
  EXPECT_FALSE(job->portOpen(0));
}

TEST_F(JobTest, StartMovesOnAfterFortyTicksAndRetriesResendTheMachinesOwnFrame) {
  makeJob(2);
  job->start();
  received(0, 3);
  loop.advance(std::chrono::milliseconds(3900));  // 39 ticks: machine 2 still waits
  received(0, 3 * 39);
  EXPECT_TRUE(quiet(1, 100));
  loop.advance(std::chrono::milliseconds(100));  // the 40th: machine 2 is greeted
  EXPECT_EQ(received(1, 3), "$H!");
  reply(0, "H");  // machine 1 answers late; its parameters go out, machine 2 still waits for "H"
  EXPECT_EQ(received(0, 3 + 15).substr(3), [&] {
    CommandBuffer b;
    ParamFrame(b, doc().options, doc().heads, 0, 491);
    return bytesOf(b);
  }());
  loop.advance(std::chrono::milliseconds(100));
  // Each machine's retry is its own last frame: hello for machine 2, parameters for machine 1.
  EXPECT_EQ(received(1, 3), "$H!");
  EXPECT_EQ(received(0, 15).substr(0, 2), "$U");
}

TEST_F(JobTest, LettersOnlyInTheirState) {
  makeJob(1);
  job->start();
  received(0, 3);
  reply(0, "U");  // waiting for "H": only logged
  EXPECT_EQ(state(0), MachineState::Hello);
  EXPECT_TRUE(quiet(0, 50));
  reply(0, "..H..");  // noise round the letter
  EXPECT_EQ(state(0), MachineState::Params);
  received(0, 15);
  reply(0, "U");
  received(0, 7863);
  reply(0, "X");  // the start's acknowledgement, whatever it says
  EXPECT_EQ(job->printCount(), 1);
  reply(0, "XN");  // both in one read: counted, and the next print goes out
  EXPECT_EQ(job->printCount(), 2);
  EXPECT_EQ(received(0, 7859).size(), 7859u);
  EXPECT_EQ(job->preparedCount(), 2);
  reply(0, "Z");  // the same print again
  const std::string again = received(0, 7859);
  const auto frame = DataFrame(dots, doc().options, doc().heads, *job->currentPrint(), 0);
  EXPECT_EQ(again, std::string(frame.begin(), frame.end()));
  EXPECT_EQ(job->preparedCount(), 2);
  reply(0, "XZ");  // counted, and the same print again
  EXPECT_EQ(job->printCount(), 3);
  EXPECT_EQ(received(0, 7859), again);
  EXPECT_EQ(job->preparedCount(), 2);
}

TEST_F(JobTest, EndRowTenFromStartRowEightMakesThreePrints) {
  const std::string rows = std::string(MARQUILL_SOURCE_DIR) + "/tests/exceldata/fixtures/ten_rows.xls";
  add(test::externalElement(r(), rows, "Sheet1", 1, 8, 10, test::kAreaOrigin + 4, test::kAreaOrigin + 10));
  makeJob(1);
  job->start();
  bringUp(0);
  for (int i = 0; i < 2; ++i) {
    reply(0, "X");
    reply(0, "N");
    EXPECT_EQ(received(0, 7859).size(), 7859u);
  }
  EXPECT_EQ(job->elements()[0]->text.str(), "item10 ");
  reply(0, "X");
  reply(0, "N");  // row 11 is past the end row
  EXPECT_EQ(received(0, 4), "$S0!");
  EXPECT_EQ(job->preparedCount(), 3);
  EXPECT_EQ(record.lines.back(), "喷印完毕");
  reply(0, "N");  // after the end no further print is prepared
  EXPECT_EQ(job->preparedCount(), 3);
  reply(0, "S");
  EXPECT_TRUE(job->idle());
  EXPECT_FALSE(job->portOpen(0));
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::Finished});
}

TEST_F(JobTest, FinishAnswersTheNextNWithStop) {
  makeJob(1);
  job->start();
  bringUp(0);
  reply(0, "X");
  job->finish(std::chrono::milliseconds(2000));
  EXPECT_TRUE(quiet(0, 50));  // a printing machine finishes its cycle first
  reply(0, "N");
  EXPECT_EQ(received(0, 4), "$S0!");
  EXPECT_EQ(state(0), MachineState::Stopping);
  reply(0, "S");
  EXPECT_FALSE(job->portOpen(0));
  EXPECT_TRUE(job->idle());
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::Completed});
}

TEST_F(JobTest, FinishGivesUpWaitingForS) {
  makeJob(1);
  job->start();
  bringUp(0);
  job->finish(std::chrono::milliseconds(500));
  reply(0, "N");
  EXPECT_EQ(received(0, 4), "$S0!");
  loop.advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(job->portOpen(0));
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::Completed});
}

TEST_F(JobTest, AMachineSilentWithDataIsReportedAndWaitedOn) {
  makeJob(2);
  job->start();
  bringUp(0);
  received(1, 0);
  bringUp(1);
  auto said = [&](const std::string& text) { return std::count(record.lines.begin(), record.lines.end(), text); };
  job->start();  // refused while the job runs: the watch goes on
  ASSERT_EQ(record.ends, std::vector<JobEnd>{JobEnd::Refused});
  record.ends.clear();
  loop.advance(std::chrono::seconds(20));
  reply(0, "?");  // any answer is a sign of life
  loop.advance(std::chrono::seconds(10));
  EXPECT_EQ(record.lines.back(), "第2台机器 30 秒无应答");
  EXPECT_EQ(said("第1台机器 30 秒无应答"), 0);
  loop.advance(std::chrono::seconds(20));
  EXPECT_EQ(record.lines.back(), "第1台机器 30 秒无应答");
  loop.advance(std::chrono::seconds(10));
  EXPECT_EQ(record.lines.back(), "第2台机器 60 秒无应答");
  // The job goes on waiting: the operator decides.
  EXPECT_TRUE(record.ends.empty());
  EXPECT_TRUE(job->portOpen(0) && job->portOpen(1));
  EXPECT_EQ(state(1), MachineState::Printing);
  reply(1, "X");
  reply(1, "N");
  received(1, 7859);
  loop.advance(std::chrono::seconds(29));
  EXPECT_EQ(said("第2台机器 30 秒无应答"), 1);
  job->stop();
  loop.advance(std::chrono::seconds(120));
  EXPECT_EQ(said("第2台机器 30 秒无应答"), 1);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST_F(JobTest, TheNoReplyWarningIsASetting) {
  for (int limit : {0, 5}) {
    SCOPED_TRACE(limit);
    machines.clear();
    record = {};
    job.reset();
    makeJob(1);
    job->setNoReplyWarning(std::chrono::seconds(limit));
    job->start();
    bringUp(0);
    loop.advance(std::chrono::seconds(limit ? limit - 1 : 100));
    const std::size_t before = record.lines.size();
    loop.advance(std::chrono::seconds(1));
    if (limit) EXPECT_EQ(record.lines.back(), "第1台机器 5 秒无应答");
    else EXPECT_EQ(record.lines.size(), before);
    for (const auto& l : std::vector<std::string>(record.lines.begin(), record.lines.begin() + static_cast<long>(before)))
      EXPECT_EQ(l.find("无应答"), std::string::npos) << l;
    job->stop();
  }
}

TEST_F(JobTest, TwoMachinesCountEachProductOnce) {
  makeJob(2);
  job->start();
  bringUp(0);
  received(1, 0);
  bringUp(1);
  for (int i = 0; i < 2; ++i) {
    reply(1, "X");  // both heads print their band of the same product
    reply(0, "X");
    reply(0, "N");
    reply(1, "N");
    received(0, 0);
    received(1, 0);
  }
  EXPECT_EQ(job->countText(), gbk("喷印计数：2"));
  EXPECT_EQ(job->countedBy(0), 2);
  EXPECT_EQ(job->countedBy(1), 2);
}

TEST_F(JobTest, VanishedLineStopsTheJob) {
  makeJob(2);
  job->start();
  bringUp(0);
  received(1, 0);
  bringUp(1);
  m(1).closeMaster();  // the adapter is pulled out
  ASSERT_TRUE(pump([&] { return job->ending(); }));
  EXPECT_EQ(messages(), std::vector<std::string>{"设备断开连接，停止喷印"});
  EXPECT_EQ(gbkToUtf8Lossy(doc().statusLines.back()), "串口已经拔出，停止喷印");
  EXPECT_EQ(received(0, 4), "$S0!");  // the other machine stops too
  reply(0, "S");
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::PortRemoved});
  EXPECT_TRUE(job->idle());
  EXPECT_FALSE(job->portOpen(0));
  EXPECT_FALSE(job->portOpen(1));
}

// Ports that do not open are each named with the reason, and no machine hears of the run: not even
// "$S0!", since none was started.
TEST_F(JobTest, PortsThatDoNotOpenAreAllNamedAndNoMachineIsStarted) {
  makeJob(3);
  doc().heads[1].port = 7;  // mapped to nothing
  doc().heads[2].port = 9;
  job->start();
  EXPECT_EQ(messages(), std::vector<std::string>{"当前串口未打开,不能进行此操作!"});
  EXPECT_EQ(ui.messages[0].severity, Severity::error);
  std::vector<std::string> statuses;
  for (const auto& l : doc().statusLines) statuses.push_back(gbkToUtf8Lossy(l));
  EXPECT_EQ(statuses, (std::vector<std::string>{"第2台机器：串口7没有对应的设备",
                                                "第3台机器：串口9没有对应的设备", "不能打开喷印设备"}));
  EXPECT_TRUE(quiet(0));
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::PortNotOpened});
  EXPECT_TRUE(job->idle());
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(job->portOpen(k)) << k;
    EXPECT_FALSE(job->stopSent(k)) << k;
  }
  EXPECT_EQ(job->openFailure(0), "");
  EXPECT_EQ(gbkToUtf8Lossy(job->openFailure(2)), "串口9没有对应的设备");
}

// A line speed no terminal can be set to is named, with the port, before any frame goes out.
TEST_F(JobTest, LineSpeedTheTerminalCannotTakeIsNamedBeforeTheFirstFrame) {
  for (int speed : {14400, 128000}) {
    std::ofstream(dir / "ComConfig.ini") << "[Zuduvi]\n1=" << speed << "\n";
    job.reset();
    machines.clear();
    record = {};
    ui.messages.clear();
    makeJob(1);
    job->start();
    EXPECT_TRUE(quiet(0)) << speed;
    ASSERT_GE(doc().statusLines.size(), 2u);
    EXPECT_EQ(gbkToUtf8Lossy(doc().statusLines[doc().statusLines.size() - 2]),
              "第1台机器：串口1不能设为" + std::to_string(speed) + "波特：串口没有这个速度");
    EXPECT_EQ(gbkToUtf8Lossy(doc().statusLines.back()), "不能打开喷印设备");
    EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::PortNotOpened});
    EXPECT_TRUE(job->idle());
    EXPECT_FALSE(job->portOpen(0));
  }
}

TEST_F(JobTest, RefusedStarts) {
  doc().options.headCount = 12;
  makeJob(1);
  doc().options.headCount = 12;
  job->start();
  EXPECT_TRUE(job->idle());
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::Refused});
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind("喷印头数量必须在1到8之间", 0), 0u);
  EXPECT_TRUE(quiet(0, 50));
  doc().options.headCount = 1;
  // Numbers the parameter frame cannot carry: named, and no machine hears of them.
  struct Bad {
    void (*edit)(CMarquillDoc&);
    const char* message;
  } bad[] = {
      {[](CMarquillDoc& d) { d.options.delayMm = -20; }, "喷印延迟：0 到 2000 毫米"},
      {[](CMarquillDoc& d) { d.options.speed = 0; }, "喷印速度不能为零或者不能小于零\n喷印速度：2 到 1000 毫米/秒"},
      {[](CMarquillDoc& d) { d.options.idleCleanMm = 20000; }, "待机清喷头：0 到 8159 毫米"},
      {[](CMarquillDoc& d) { d.heads[0].offsetMm = -5; }, "喷印偏移：0 到 6159 毫米"},
  };
  for (const Bad& b : bad) {
    const PrintOptions options = doc().options;
    const auto heads = doc().heads;
    b.edit(doc());
    job->start();
    EXPECT_TRUE(job->idle()) << b.message;
    EXPECT_EQ(messages().back(), b.message);
    EXPECT_TRUE(quiet(0, 30)) << b.message;
    doc().options = options;
    doc().heads = heads;
  }
  job->loadElements(ElementList{});
  job->start();
  EXPECT_EQ(messages().back(), "没有数据可以喷印");
}

TEST_F(JobTest, ABarcodeTheLibraryRefusesNeverPrints) {
  // Refused as it stands: the job does not start, and no machine hears of it.
  auto bar = std::make_unique<CText>();
  bar->kind = kKindBarcode;
  bar->text = "12345678901234";  // fourteen digits: no EAN-13
  bar->barcodeSymbology = 14;
  bar->barcodeHeight = 40;
  bar->filePath = kBarcodeFileName;
  add(test::textElement(r(), kKindText, "JOB", test::kAreaOrigin + 4, test::kAreaOrigin + 10, -40));
  add(std::move(bar));
  makeJob(1);
  job->start();
  EXPECT_TRUE(job->idle());
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::Refused});
  EXPECT_EQ(messages(), std::vector<std::string>{"第2个元素（条码）：输入的数据格式不对：EAN13 "
                                                 "要12位数字（自动加校验位）或13位数字（含校验位）：现在有14位"});
  EXPECT_TRUE(quiet(0, 50));

  // Refused for the next print: the job ends before it, with "$S0!", and the old bars never go out.
  ElementList label;
  test::addCounterEan8(label, r(), 9999998, test::kAreaOrigin + 12, test::kAreaOrigin + 10);
  job->loadElements(label);
  ui.messages.clear();
  record.ends.clear();
  job->start();
  bringUp(0);
  EXPECT_EQ(job->preparedCount(), 1);
  reply(0, "X");
  reply(0, "N");
  EXPECT_EQ(received(0, 4), "$S0!");
  EXPECT_EQ(job->preparedCount(), 1);
  reply(0, "S");
  EXPECT_TRUE(job->idle());
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::BarcodeRefused});
  EXPECT_EQ(messages(), std::vector<std::string>{"第2个元素（条码）：输入的数据格式不对：EAN8 的校验位不对：第8位是 0，应为 7"});
}

// Before a job starts the preview is its first print: dates from the clock, the counter as that
// print takes it; looking at it advances nothing.
TEST_F(JobTest, PreviewIsTheFirstPrint) {
  auto date = test::textElement(r(), kKindDate, "2000-01-01 ", test::kAreaOrigin + 4, test::kAreaOrigin + 4);
  date->dateFormat = 2;
  add(std::move(date));
  add(test::counterElement(r(), 41, 1, 999999, test::kAreaOrigin + 4, test::kAreaOrigin + 60));
  makeJob(1);
  const ColorBitmap stored = previewImage(job->elements(), doc().options, LabelGeometry{});
  const ColorBitmap preview = job->previewImage();
  EXPECT_TRUE(previewImage(job->elements(), doc().options, LabelGeometry{}).pixels() == stored.pixels());
  EXPECT_FALSE(preview.pixels() == stored.pixels());  // the stored date is not what prints
  ASSERT_TRUE(job->prepareOne().made());
  EXPECT_EQ(job->elements()[0]->text.str(), "2026-03-01 ");
  EXPECT_TRUE(previewImage(job->elements(), doc().options, LabelGeometry{}).pixels() == preview.pixels());
}

TEST_F(JobTest, PrintFileRefusedWhileAJobRuns) {
  makeJob(1);
  job->start();
  PrintFile file(*job, doc(), ui);
  EXPECT_FALSE(file.begin());
  EXPECT_EQ(messages(), std::vector<std::string>{"设备打印中，请终止设备打印！"});
  job->stop();
  reply(0, "S");
  EXPECT_TRUE(file.begin());
}

TEST_F(JobTest, InstrumentValueShowsInTheNextPrint) {
  test::Pty instrument;
  map.set(9, instrument.path());
  auto e = test::textElement(r(), kKindMeasure, "     ", test::kAreaOrigin + 4, test::kAreaOrigin + 10, -40);
  e->measurePort = 9;
  e->frameWidth = 5;
  add(std::move(e));
  makeJob(1);
  EXPECT_TRUE(job->instrumentOpen(9));
  job->start();
  bringUp(0);
  instrument.send("12.5\r\n");  // shorter than five places: not taken
  settle();
  EXPECT_TRUE(record.values.empty());
  instrument.send("12.50 m\r\n");
  settle();
  EXPECT_EQ(record.values, std::vector<std::string>{"12.50"});
  reply(0, "N");
  received(0, 7859);
  EXPECT_EQ(job->elements()[0]->text.str(), "12.50");
}

TEST_F(JobTest, InstrumentThatDoesNotOpenSaysWhyAndHidesTheWindow) {
  // Another program holds the instrument's line: the operator reads that, as for a machine's.
  test::Pty held;
  map.set(3, held.path());
  cnComm other;
  other.SetPort(3, map);
  ASSERT_TRUE(other.Open());
  machines.push_back(std::make_unique<test::Pty>());
  map.set(1, m(0).path());
  doc().heads[0].port = 1;
  struct Case {
    int32_t port;
    std::string why;
  } cases[] = {{2000, "测量仪器：没有可用的串口号(2000)"},
               {3, "测量仪器：串口3打不开：" + held.path() + "，被其他程序占用"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    doc().printList.clear();
    doc().displayList.clear();
    auto e = test::textElement(r(), kKindMeasure, "  ", 90, 90);
    e->measurePort = c.port;
    e->frameWidth = 2;
    add(std::move(e));
    ui.messages.clear();
    record = {};
    job = std::make_unique<PrintJob>(loop, doc(), r(), dots, clock, ui, LabelGeometry{}, map);
    job->addObserver(&record);
    EXPECT_FALSE(job->printCommand());
    EXPECT_EQ(messages(), std::vector<std::string>{"当前串口未打开,不能进行此操作!"});
    ASSERT_FALSE(doc().statusLines.empty());
    EXPECT_EQ(gbkToUtf8Lossy(doc().statusLines.back()), c.why);
    EXPECT_EQ(record.hides, 1);
    EXPECT_FALSE(job->instrumentOpen(c.port));
  }
}

TEST_F(JobTest, MachinePortHeldByAnotherProgramSaysSo) {
  makeJob(1);
  cnComm other;
  other.SetPort(1, map);
  ASSERT_TRUE(other.Open());
  job->start();
  EXPECT_EQ(record.ends, std::vector<JobEnd>{JobEnd::PortNotOpened});
  ASSERT_GE(doc().statusLines.size(), 2u);
  EXPECT_EQ(gbkToUtf8Lossy(doc().statusLines[doc().statusLines.size() - 2]),
            "第1台机器：串口1打不开：" + m(0).path() + "，被其他程序占用");

  // A holder that died with the line marked for exclusive use: the line is taken, and the log
  // says a stale lock was cleared.
  other.Close();
  const int fd = ::open(m(0).path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ioctl(fd, TIOCEXCL), 0);
  ::close(fd);
  job = std::make_unique<PrintJob>(loop, doc(), r(), dots, clock, ui, LabelGeometry{}, map);
  ASSERT_TRUE(job->printCommand());
  job->start();
  EXPECT_TRUE(job->portOpen(0));
  // The library's English words stand apart in quotes in the Chinese sentence.
  const std::string note = "第1台机器：串口1：“stale lock cleared";
  EXPECT_TRUE(std::any_of(doc().statusLines.begin(), doc().statusLines.end(),
                          [&](const std::string& l) { return gbkToUtf8Lossy(l).rfind(note, 0) == 0; }));
}

TEST_F(JobTest, ShutdownWaitsOnceForAStopRequest) {
  doc().options.autoUpdate = 1;
  makeJob(2);
  job->start();
  bringUp(0);
  received(1, 0);
  bringUp(1);
  bool done = false;
  job->shutdown([&] { done = true; });
  loop.advance(std::chrono::milliseconds(19900));
  EXPECT_FALSE(done);
  EXPECT_TRUE(quiet(0, 20));
  loop.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(done);  // 20 s in all, not 20 s a machine
  EXPECT_EQ(received(0, 4), "$S0!");
  EXPECT_EQ(received(1, 4), "$S0!");
  EXPECT_FALSE(job->portOpen(0));
}

}  // namespace
}  // namespace mq

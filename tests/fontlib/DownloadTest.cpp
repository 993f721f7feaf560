// Downloads to machines on pseudo-terminals: the frames each machine receives, in which order,
// the status texts, the refusals before anything is sent, the acknowledgement time-out with its
// resends (on a hand-driven clock), and cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fontlib/FontDownload.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "tests/fontlib/FontMachine.h"
#include "tests/fontlib/TaskLog.h"

namespace mq {
namespace {

using namespace std::chrono_literals;
using test::FontMachine;

// Every byte value, "$" and "!" among them, different in every record.
void fillPattern(GlyphLibrary& lib) {
  for (int r = 0; r < kLibraryRecords; ++r) {
    auto rec = lib.record(r);
    for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>((i * 31 + static_cast<std::size_t>(r) * 7) & 0xFF);
  }
}

// Runs the loop until `done` holds, looking again every few milliseconds: the machines' side
// changes on their own threads, which does not wake the loop.
bool waitFor(PollEventLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!loop.runUntil(done, 5ms))
    if (std::chrono::steady_clock::now() > end) return false;
  return true;
}

using Log = test::TaskLog;

struct DownloadTest : ::testing::Test {
  std::atomic<int> sequence{0};
  FontLibraries libs;
  PortMap map;
  RecordingUi ui;
  Log log;

  DownloadTest() {
    fillPattern(libs.chinese);
    fillPattern(libs.english);
    map.setPattern("");
  }
  void machineOn(int32_t port, const FontMachine& m) { map.set(port, m.path()); }
  // Frames must be whole: the head, the record of that number, "!".
  void expectRecords(const FontMachine& m, const GlyphLibrary& lib, int count) {
    auto frames = m.frames();
    ASSERT_EQ(static_cast<int>(frames.size()), count);
    for (int r = 0; r < count; ++r)
      ASSERT_TRUE(frames[static_cast<std::size_t>(r)].bytes == FontDownload::frame(lib, r)) << "record " << r;
    EXPECT_TRUE(m.problems().empty()) << m.problems().front();
  }
};

TEST_F(DownloadTest, ChineseToTwoMachinesOneAfterTheOther) {
  FontMachine first(sequence, {.doubleAnswer = true, .onFrame = {}});
  FontMachine second(sequence, {.splitAnswer = true, .onFrame = {}});
  machineOn(3, first);
  machineOn(4, second);
  PollEventLoop loop;
  FontDownload download(loop, ui, log, map);
  DownloadSettings fast;
  fast.pause = 0ms;
  ASSERT_TRUE(download.start(libs, CharType::Chinese, {3, 4}, true, fast));
  ASSERT_TRUE(waitFor(loop, [&] { return log.done(); }, 30s));
  EXPECT_EQ(log.results[0].outcome, FontTaskResult::Outcome::Done);
  EXPECT_FALSE(download.running());

  expectRecords(first, libs.chinese, 100);
  expectRecords(second, libs.chinese, 100);
  EXPECT_EQ(first.frames()[0].bytes.size(), 11965u);
  EXPECT_LT(first.frames().back().sequence, second.frames().front().sequence);

  ASSERT_EQ(log.lines.size(), 206u);
  EXPECT_EQ(log.lines[0], "正在更新第1台机器中的中文字库,请等待！");
  EXPECT_EQ(log.lines[1], "正在更新第1台机器中的中文字库：1%");
  EXPECT_EQ(log.lines[100], "正在更新第1台机器中的中文字库：100%");
  EXPECT_EQ(log.lines[101], "正在更新第1台机器中的中文字库：100%");
  EXPECT_EQ(log.lines[102], "第1台机器中的中文字库更新完毕！");
  EXPECT_EQ(log.lines[103], "正在更新第2台机器中的中文字库,请等待！");
  EXPECT_EQ(log.lines[205], "第2台机器中的中文字库更新完毕！");
  EXPECT_EQ(log.steps.back(), (FontProgress{1, 2, 100, 100}));
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_TRUE(waitFor(loop, [&] { return first.closedAfterUse() && second.closedAfterUse(); }, 3s));
}

TEST_F(DownloadTest, EnglishSendsItsNinetyFiveRecords) {
  FontMachine only(sequence, {});
  machineOn(1, only);
  PollEventLoop loop;
  FontDownload download(loop, ui, log, map);
  DownloadSettings fast;
  fast.pause = 0ms;
  // The type's library goes, whatever the other buffer holds.
  ASSERT_TRUE(download.start(libs, CharType::English, {1}, true, fast));
  ASSERT_TRUE(waitFor(loop, [&] { return log.done(); }, 30s));
  EXPECT_EQ(log.results[0].outcome, FontTaskResult::Outcome::Done);
  expectRecords(only, libs.english, 95);
  EXPECT_EQ(only.bytesReceived(), 95u * 5997u);
  ASSERT_EQ(log.lines.size(), 98u);
  EXPECT_EQ(log.lines[0], "正在更新第1台机器中的英文字库,请等待！");
  EXPECT_EQ(log.lines[95], "正在更新第1台机器中的英文字库：100%");
  EXPECT_EQ(log.lines[96], "正在更新第1台机器中的英文字库：100%");
  EXPECT_EQ(log.lines[97], "第1台机器中的英文字库更新完毕！");
}

TEST_F(DownloadTest, NothingIsSentWhenAPrintJobRunsOrAPortIsUnusable) {
  FontMachine first(sequence, {});
  machineOn(3, first);
  map.set(5, "/dev/marquill-no-such-port");
  struct Case {
    const char* what;
    std::vector<int32_t> ports;
    bool idle;
    const char* message;
    int machine;
    const char* status;  // what the status list says about it (the start of it)
  };
  const std::vector<Case> cases = {
      {"a print job runs", {3}, false, "设备打印中，请终止设备打印！", -1, ""},
      {"the second head has no port", {3, 0}, true, "串口占用！", 1, "第2台机器：没有可用的串口号(0)"},
      {"a port number above 1024", {3, 1025}, true, "串口占用！", 1, "第2台机器：没有可用的串口号(1025)"},
      {"a port mapped to no device", {3, 9}, true, "串口9没有对应的设备", 1, "第2台机器：串口9没有对应的设备"},
      {"a device that is not there", {3, 5}, true, "串口5打不开：/dev/marquill-no-such-port，设备不存在", 1,
       "第2台机器：串口5打不开：/dev/marquill-no-such-port，设备不存在"},
      {"the first head has no port", {0, 3}, true, "串口占用！", 0, "第1台机器：没有可用的串口号(0)"},
  };
  PollEventLoop loop;
  for (const Case& c : cases) {
    ui.messages.clear();
    log.results.clear();
    log.lines.clear();
    FontDownload download(loop, ui, log, map);
    EXPECT_FALSE(download.start(libs, CharType::Chinese, c.ports, c.idle)) << c.what;
    ASSERT_EQ(ui.messages.size(), 1u) << c.what;
    EXPECT_EQ(ui.messages[0], (RecordingUi::Message{gbk(c.message), gbk("提醒")})) << c.what;
    ASSERT_EQ(log.results.size(), 1u);
    EXPECT_EQ(log.results[0].outcome, FontTaskResult::Outcome::Refused);
    EXPECT_EQ(log.results[0].machine, c.machine) << c.what;
    EXPECT_FALSE(download.running());
    if (*c.status) {
      ASSERT_EQ(log.lines.size(), 1u) << c.what;
      EXPECT_EQ(log.lines[0].rfind(c.status, 0), 0u) << log.lines[0];
    } else {
      EXPECT_TRUE(log.lines.empty()) << c.what;
    }
  }
  loop.runUntil([] { return false; }, 100ms);
  EXPECT_EQ(first.bytesReceived(), 0u);
}

TEST_F(DownloadTest, AMachineThatStopsAnsweringIsGivenUpAfterTheResends) {
  FontMachine first(sequence, {.answerFirst = 2, .onFrame = {}});
  FontMachine second(sequence, {});
  machineOn(3, first);
  machineOn(4, second);
  ManualClock clock;
  PollEventLoop loop(clock);
  FontDownload download(loop, ui, log, map);
  const DownloadSettings defaults;  // 1500 ms pause, 5 s on top of the frame's time, two resends
  const auto wait = FontDownload::ackWait(LibraryKind::Chinese, defaults);
  EXPECT_EQ(wait, 1039ms + 5000ms);  // 11965 bytes at 115200 bit/s
  ASSERT_TRUE(download.start(libs, CharType::Chinese, {3, 4}, true));

  // The answer is not looked at during the pause, and the next record waits for it.
  ASSERT_TRUE(waitFor(loop, [&] { return first.frameCount() == 1; }, 3s));
  loop.runUntil([] { return false; }, 50ms);
  loop.advance(1499ms);
  EXPECT_TRUE(log.steps.empty());
  loop.advance(1ms);
  ASSERT_TRUE(waitFor(loop, [&] { return log.steps.size() == 1; }, 3s));
  ASSERT_TRUE(waitFor(loop, [&] { return first.frameCount() == 2; }, 3s));
  loop.runUntil([] { return false; }, 50ms);
  loop.advance(1500ms);
  ASSERT_TRUE(waitFor(loop, [&] { return log.steps.size() == 2 && first.frameCount() == 3; }, 3s));

  // Record 3 goes unanswered: sent again after the pause and the wait, twice, then given up.
  auto quiet = [&] { loop.runUntil([] { return false; }, 50ms); };
  quiet();
  loop.advance(1500ms + wait - 1ms);
  quiet();
  EXPECT_EQ(first.frameCount(), 3u);
  loop.advance(1ms);
  ASSERT_TRUE(waitFor(loop, [&] { return first.frameCount() == 4; }, 3s));
  EXPECT_EQ(log.lines.back(), "第1台机器没有应答第3个字符，重发。");
  quiet();
  loop.advance(1500ms + wait);
  ASSERT_TRUE(waitFor(loop, [&] { return first.frameCount() == 5; }, 3s));
  EXPECT_TRUE(log.results.empty());
  quiet();
  loop.advance(1500ms + wait);
  ASSERT_TRUE(log.done());

  const FontTaskResult& r = log.results[0];
  EXPECT_EQ(r.outcome, FontTaskResult::Outcome::Failed);
  EXPECT_EQ(r.machine, 0);
  EXPECT_EQ(r.record, 2);
  const std::string message = "第1台机器没有应答第3个字符的字库数据，字库更新停止！";
  EXPECT_EQ(gbkToUtf8Lossy(r.message), message);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], (RecordingUi::Message{gbk(message), gbk("提醒")}));
  EXPECT_EQ(log.lines.back(), message);
  auto frames = first.frames();
  EXPECT_TRUE(frames[3].bytes == frames[2].bytes && frames[4].bytes == frames[2].bytes);
  EXPECT_EQ(loop.activeTimers(), 0u);
  ASSERT_TRUE(waitFor(loop, [&] { return first.closedAfterUse(); }, 3s));
  EXPECT_EQ(second.bytesReceived(), 0u);
  EXPECT_FALSE(download.running());
}

TEST_F(DownloadTest, CancelStopsAfterTheRecordInFlight) {
  PollEventLoop loop;
  FontDownload* running = nullptr;
  // The user cancels while the fifth record is on its way: it is still answered and counted.
  FontMachine first(sequence, {.onFrame = [&](int index) {
                                 if (index == 4) loop.post([&] { running->cancel(); });
                               }});
  FontMachine second(sequence, {});
  machineOn(3, first);
  machineOn(4, second);
  FontDownload download(loop, ui, log, map);
  running = &download;
  DownloadSettings fast;
  fast.pause = 0ms;
  ASSERT_TRUE(download.start(libs, CharType::Chinese, {3, 4}, true, fast));
  ASSERT_TRUE(waitFor(loop, [&] { return log.done(); }, 30s));
  const FontTaskResult& r = log.results[0];
  EXPECT_EQ(r.outcome, FontTaskResult::Outcome::Cancelled);
  EXPECT_EQ(r.machine, 0);
  EXPECT_EQ(r.record, 5);
  EXPECT_EQ(log.lines.back(), "字库更新已取消：第1台机器收到了5个字符。");
  EXPECT_EQ(log.steps.size(), 5u);
  loop.runUntil([] { return false; }, 100ms);
  expectRecords(first, libs.chinese, 5);
  EXPECT_EQ(second.bytesReceived(), 0u);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(first.closedAfterUse());
}

}  // namespace
}  // namespace mq

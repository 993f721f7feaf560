// Stations' rows in the store on both back ends: written whole and read back, judged lost by their
// heartbeat's age or by their program's lock, kept by one program at a time; and the beacon that
// keeps a station's row as it changes and on its heartbeat, on a loop whose time the test moves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "store/JobStore.h"
#include "store/RecordTime.h"
#include "store/StationBeacon.h"
#include "store/StationStatus.h"
#include "tests/support/StoreBackends.h"

namespace mq {
namespace {

using test::Backend;

class StationTest : public test::StoreBackendTest {
 protected:
  std::string url;

  void SetUp() override {
    StoreBackendTest::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) url = newUrl();
  }

  std::unique_ptr<JobStore> open() {
    std::string error;
    auto s = JobStore::open(url, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  static StationRow row(const std::string& name, int64_t beatAt, int32_t period, const std::string& state = "idle") {
    StationRow r;
    r.name = name;
    r.host = "line-pc";
    r.version = "1.2.3";
    r.state = state;
    r.label = "批号.hd";
    r.count = 17;
    r.machines = R"([{"machine":1,"port":3,"sent":17,"confirmed":17,"reply":"X"}])";
    r.message = "喷印计数：17";
    r.fields = R"({"LOT":"A1"})";
    r.rate = 12.5;
    r.uncertainToday = 2;
    r.failedToday = 1;
    r.pools = R"(["serials"])";
    r.page = "http://line-pc:8470/";
    r.heartbeat = "2027-01-03 08:00:00+00:00";
    r.beatAt = beatAt;
    r.period = period;
    return r;
  }
  static std::optional<StationRow> find(JobStore& s, const std::string& name, int64_t now) {
    auto rows = s.stations(now);
    EXPECT_TRUE(rows) << s.error();
    for (const auto& r : rows.value_or(std::vector<StationRow>{}))
      if (r.name == name) return r;
    return std::nullopt;
  }
};

TEST_P(StationTest, RowsReadBackWholeAndAreLostAfterThreeMissedHeartbeats) {
  auto keeper = open();
  auto reader = open();
  ASSERT_TRUE(keeper->putStation(row("line 1", 1000, 5, "printing"))) << keeper->error();
  ASSERT_TRUE(keeper->putStation(row("line 2", 1000, 60))) << keeper->error();
  auto got = find(*reader, "line 1", 1000);
  ASSERT_TRUE(got);
  const StationRow want = row("line 1", 1000, 5, "printing");
  EXPECT_EQ(got->host, want.host);
  EXPECT_EQ(got->version, want.version);
  EXPECT_EQ(got->label, want.label);
  EXPECT_EQ(got->count, want.count);
  EXPECT_EQ(got->machines, want.machines);
  EXPECT_EQ(got->message, want.message);
  EXPECT_EQ(got->fields, want.fields);
  EXPECT_DOUBLE_EQ(got->rate, want.rate);
  EXPECT_EQ(got->uncertainToday, 2);
  EXPECT_EQ(got->failedToday, 1);
  EXPECT_EQ(got->pools, want.pools);
  EXPECT_EQ(got->page, want.page);
  EXPECT_EQ(got->heartbeat, want.heartbeat);

  // Three periods of the row's own: 15 s for a station printing, 3 minutes for one idle.
  struct Case {
    const char* name;
    int64_t now;
    bool lost;
  } cases[] = {{"line 1", 1015, false}, {"line 1", 1016, true}, {"line 2", 1016, false},
               {"line 2", 1180, false}, {"line 2", 1181, true}};
  for (const auto& c : cases) {
    auto r = find(*reader, c.name, c.now);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lost, c.lost) << c.name << " at " << c.now;
  }
  // A station that ended on purpose is off, never lost, however old its row.
  ASSERT_TRUE(keeper->leaveStation("line 2", "2027-01-03 09:00:00+00:00")) << keeper->error();
  auto off = find(*reader, "line 2", 999999);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->state, "off");
  EXPECT_FALSE(off->lost);
}

TEST_P(StationTest, AStationWhoseProgramIsGoneIsLostAtOnceAndItsNameFreeAgain) {
  auto keeper = open();
  auto other = open();
  ASSERT_TRUE(keeper->putStation(row("line 3", 1000, 5, "printing"))) << keeper->error();
  // Another program may not take a name a living one keeps; the row stays the keeper's.
  StationRow impostor = row("line 3", 1001, 5, "fault");
  EXPECT_FALSE(other->putStation(impostor));
  EXPECT_NE(other->error().find("kept by another program"), std::string::npos) << other->error();
  auto kept = find(*other, "line 3", 1001);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->state, "printing");
  EXPECT_FALSE(kept->lost);
  // The keeper writes again (its lock is its own), then its program goes without a word.
  ASSERT_TRUE(keeper->putStation(row("line 3", 1002, 5, "printing"))) << keeper->error();
  keeper.reset();
  // PostgreSQL lets go of a closed connection's locks once its server process has seen the
  // close, a moment later on a busy machine; SQLite's file lock goes with the file's close.
  std::optional<StationRow> gone;
  for (int tries = 0; tries < 400; ++tries) {
    gone = find(*other, "line 3", 1002);
    if (!gone || gone->lost) break;
    ::usleep(50'000);
  }
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->lost);
  EXPECT_TRUE(other->putStation(impostor)) << other->error();
  auto back = find(*other, "line 3", 1002);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->lost);
}

TEST_P(StationTest, TheBeaconWritesChangesSoonCountsOnceASecondAndBeatsByItsState) {
  ManualClock steady;
  PollEventLoop loop(steady);
  FixedClock clock(LocalDateTime{2027, 1, 3, 8, 0, 0});
  StationStatus status(clock, {"line 4", "pc", "9.9"});
  auto reader = open();
  auto now = [&] { return instantNow(clock); };
  std::string error;
  auto beacon = StationBeacon::open(loop, status, url, &error);
  ASSERT_TRUE(beacon) << error;
  // Every write asked for so far has been made.
  auto quiet = [&] {
    return loop.runUntil([&] { return !beacon->busyWriting(); }, std::chrono::seconds(30));
  };
  auto settle = [&](int64_t writes) {
    return loop.runUntil([&] { return beacon->written() >= writes && !beacon->busyWriting(); }, std::chrono::seconds(30));
  };
  ASSERT_TRUE(settle(1));
  auto r = find(*reader, "line 4", now());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, "idle");
  EXPECT_EQ(r->period, 60);

  // A job starts: written at once, with the busy heartbeat; prints are counted into one write.
  status.setLabel("demo.hd");
  status.setState("printing");
  ASSERT_TRUE(quiet());
  const int64_t afterStart = beacon->written();
  for (int i = 1; i <= 10; ++i) status.printMade(PrintMade{i, {}, "[]", {}, {}});
  loop.runPending();
  EXPECT_EQ(beacon->written(), afterStart) << "a print's count waits for the next second";
  loop.advance(std::chrono::milliseconds(1000));
  ASSERT_TRUE(settle(afterStart + 1));
  r = find(*reader, "line 4", now());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, "printing");
  EXPECT_EQ(r->label, "demo.hd");
  EXPECT_EQ(r->count, 10);
  EXPECT_EQ(r->period, 5);
  EXPECT_DOUBLE_EQ(r->rate, 1.0);  // 10 prints in the last 10 minutes

  // The heartbeat: every 5 s while printing, every 60 s once idle.
  int64_t before = beacon->written();
  loop.advance(std::chrono::milliseconds(5000));
  ASSERT_TRUE(settle(before + 1));
  status.setState("idle");
  ASSERT_TRUE(quiet());
  before = beacon->written();
  loop.advance(std::chrono::milliseconds(30000));
  loop.runPending();
  EXPECT_EQ(beacon->written(), before) << "no heartbeat within an idle period";
  loop.advance(std::chrono::milliseconds(30000));
  ASSERT_TRUE(settle(before + 1));

  // The station ends on purpose: off.
  beacon.reset();
  r = find(*reader, "line 4", now());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, "off");
}

INSTANTIATE_TEST_SUITE_P(Backends, StationTest, ::testing::Values(Backend::Sqlite, Backend::Postgresql), test::backendName);

}  // namespace
}  // namespace mq

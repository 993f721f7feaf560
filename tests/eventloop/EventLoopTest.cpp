#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/EventLoop.h"
#include "tests/support/EventLoopContract.h"

namespace mq {
namespace {

using namespace std::chrono_literals;

INSTANTIATE_TYPED_TEST_SUITE_P(PollEventLoop, EventLoopContract, PollEventLoop);

// A loop on a hand-driven clock, and a log of what ran at which (loop) time in ms.
struct ManualLoop : ::testing::Test {
  ManualClock clock;
  PollEventLoop loop{clock};
  MonotonicClock::TimePoint start = clock.now();
  std::vector<std::string> log;

  long ms() const { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count()); }
  void note(const std::string& what) { log.push_back(what + "@" + std::to_string(ms())); }
};

TEST_F(ManualLoop, TimersFireAtEachDeadlineInOrderWhenTimeIsAdvanced) {
  loop.startTimer(100ms, [&] { note("a"); });
  loop.startTimer(150ms, [&] { note("b"); });
  EXPECT_EQ(loop.runPending(), 0u);  // nothing is due before time moves
  loop.advance(99ms);
  EXPECT_TRUE(log.empty());
  loop.advance(251ms);
  EXPECT_EQ(log, (std::vector<std::string>{"a@100", "b@150", "a@200", "a@300", "b@300"}));
  EXPECT_EQ(ms(), 350);
}

TEST_F(ManualLoop, PostedTasksRunBeforeDueTimersAndBeforeTheNextTick) {
  loop.startTimer(100ms, [&] {
    note("tick");
    loop.post([&] { note("posted by tick"); });
  });
  loop.startTimer(100ms, [&] { note("second timer"); });
  loop.post([&] { note("first post"); });
  loop.advance(100ms);
  EXPECT_EQ(log, (std::vector<std::string>{"first post@0", "tick@100", "posted by tick@100", "second timer@100"}));
}

TEST_F(ManualLoop, KilledTimersNeverFireAgainEvenWhenAlreadyDue) {
  TimerId b = 0;
  TimerId a = loop.startTimer(100ms, [&] {
    note("a");
    loop.killTimer(b);  // b is due at the same moment: it must not run
  });
  b = loop.startTimer(100ms, [&] { note("b"); });
  TimerId self = 0;
  self = loop.startTimer(50ms, [&] {
    note("self");
    loop.killTimer(self);
  });
  loop.advance(500ms);
  EXPECT_EQ(log, (std::vector<std::string>{"self@50", "a@100", "a@200", "a@300", "a@400", "a@500"}));
  loop.killTimer(a);
  loop.killTimer(a);  // twice, and ids that never were, are harmless
  loop.killTimer(0);
  loop.killTimer(12345);
  EXPECT_EQ(loop.activeTimers(), 0u);
  loop.advance(1s);
  EXPECT_EQ(log.size(), 6u);
}

// An owner that goes before what it posted: its tasks, ticks and handed-out callbacks do nothing
// afterwards, while those of an owner still alive run.
TEST_F(ManualLoop, WorkGuardedByAnEndedLifetimeDoesNothing) {
  auto gone = std::make_unique<Lifetime>();
  Lifetime staying;
  loop.post(*gone, [&] { note("gone's task"); });
  loop.post(staying, [&] { note("staying's task"); });
  TimerId goneTimer = loop.startTimer(*gone, 100ms, [&] { note("gone's tick"); });
  loop.startTimer(staying, 100ms, [&] { note("staying's tick"); });
  auto callback = gone->guard([&](const std::string& word) { note("callback " + word); });
  callback("before");
  gone.reset();
  callback("after");
  loop.advance(100ms);
  EXPECT_EQ(log, (std::vector<std::string>{"callback before@0", "staying's task@0", "staying's tick@100"}));
  loop.killTimer(goneTimer);

  Lifetime ended;
  ended.end();
  EXPECT_TRUE(ended.ended());
  EXPECT_FALSE(staying.ended());
}

TEST_F(ManualLoop, ABusyLoopFiresAMissedTimerOnceNotOncePerPeriod) {
  int ticks = 0;
  loop.startTimer(100ms, [&] { ++ticks; });
  clock.advance(1s);  // time passed while the loop was not looking
  loop.runPending();
  EXPECT_EQ(ticks, 1);
  loop.advance(100ms);  // and the period starts again from then
  EXPECT_EQ(ticks, 2);
}

TEST_F(ManualLoop, RunIsNotReentrant) {
  bool threw = false;
  loop.post([&] {
    try {
      loop.runPending();
    } catch (const std::logic_error&) {
      threw = true;
    }
  });
  loop.runPending();
  EXPECT_TRUE(threw);
  EXPECT_EQ(loop.runPending(), 0u);  // and the loop is usable afterwards
}

TEST(PollEventLoop, PostsFromManyThreadsKeepEachThreadsOrderAndWakeRun) {
  PollEventLoop loop;
  constexpr int kThreads = 4, kPerThread = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) loop.post([&, t, i] { seen[t].push_back(i); });
      if (++done == kThreads) loop.post([&] { loop.quit(); });
    });
  loop.run();  // returns only through the quit posted from another thread
  for (auto& th : threads) th.join();
  loop.runPending();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << t;
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << t;
  }
}

TEST(PollEventLoop, RealTimeTimersFireWhileRunWaits) {
  PollEventLoop loop;
  int ticks = 0;
  TimerId id = loop.startTimer(2ms, [&] {
    if (++ticks == 3) loop.quit();
  });
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread watchdog([&] {  // a broken timer must fail the test, not hang it
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, 5s, [&] { return finished; })) loop.quit();
  });
  loop.run();
  {
    std::lock_guard lock(m);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();
  EXPECT_EQ(ticks, 3);
  loop.killTimer(id);
}

TEST(PollEventLoop, QuitBeforeRunEndsTheNextRun) {
  PollEventLoop loop;
  loop.quit();
  bool ran = false;
  loop.post([&] { ran = true; });
  loop.run();
  EXPECT_FALSE(ran);  // quit is taken before any task, as a quit message is
  EXPECT_TRUE(loop.runUntil([&] { return ran; }, 1s));
}

}  // namespace
}  // namespace mq

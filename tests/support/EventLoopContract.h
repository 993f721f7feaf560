#pragma once
// What every EventLoop promises, as one typed suite that each implementation instantiates:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, EventLoopContract, LoopType);
// LoopType is default-constructible and an EventLoop. Each case waits by running the loop until a
// task or a tick quits it; a watchdog quits a loop that never would, so a broken loop fails the
// case instead of hanging the suite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/EventLoop.h"

namespace mq {

template <class Loop>
class EventLoopContract : public ::testing::Test {
 protected:
  Loop loop;

  // run() until something quits it, or until the watchdog does after `limit` (a failure).
  void runGuarded(std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false, timedOut = false;
    std::thread watchdog([&] {
      std::unique_lock lock(m);
      if (!cv.wait_for(lock, limit, [&] { return finished; })) {
        timedOut = true;
        loop.quit();
      }
    });
    loop.run();
    {
      std::lock_guard lock(m);
      finished = true;
    }
    cv.notify_all();
    watchdog.join();
    EXPECT_FALSE(timedOut) << "the loop was not quit by the case: the watchdog ended it";
  }

  // A timer that quits the loop at its `n`-th tick: time passes on the loop while it runs.
  void runTicks(int n, std::chrono::milliseconds interval = std::chrono::milliseconds(2)) {
    int ticks = 0;
    TimerId probe = 0;
    probe = loop.startTimer(interval, [&] {
      if (++ticks == n) {
        loop.killTimer(probe);
        loop.quit();
      }
    });
    runGuarded();
  }
};

TYPED_TEST_SUITE_P(EventLoopContract);

TYPED_TEST_P(EventLoopContract, TasksFromEveryThreadRunInTheirOrderOnTheLoopThread) {
  constexpr int kThreads = 4, kTasks = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  bool wrongThread = false;
  const auto loopThread = std::this_thread::get_id();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTasks; ++i)
        this->loop.post([&, t, i] {
          seen[t].push_back(i);
          wrongThread |= std::this_thread::get_id() != loopThread;
          if (++done == kThreads * kTasks) this->loop.quit();
        });
    });
  this->runGuarded();
  for (auto& th : threads) th.join();
  EXPECT_FALSE(wrongThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kTasks)) << t;
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(seen[t][i], i) << t;
  }
}

TYPED_TEST_P(EventLoopContract, ATaskPostedByATaskRunsAfterThoseAlreadyPosted) {
  std::vector<int> order;
  this->loop.post([&] {
    order.push_back(1);
    this->loop.post([&] {
      order.push_back(3);
      this->loop.quit();
    });
  });
  this->loop.post([&] { order.push_back(2); });
  this->runGuarded();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TYPED_TEST_P(EventLoopContract, AKilledTimerNeverFiresAgainEvenKilledFromItsOwnTickOrTwice) {
  int ticks = 0;
  TimerId self = 0;
  self = this->loop.startTimer(std::chrono::milliseconds(1), [&] {
    if (++ticks == 3) this->loop.killTimer(self);
  });
  EXPECT_NE(self, 0u);
  // Another timer runs on for many of the killed one's periods.
  this->runTicks(10);
  EXPECT_EQ(ticks, 3);
  this->loop.killTimer(self);  // twice is harmless
  this->loop.killTimer(0);     // and 0 is no timer
  this->runTicks(3);
  EXPECT_EQ(ticks, 3);
}

TYPED_TEST_P(EventLoopContract, TimersStartedAndKilledFromAnotherThreadTickOnTheLoopThread) {
  std::atomic<int> ticks{0};
  bool wrongThread = false;
  const auto loopThread = std::this_thread::get_id();
  TimerId id = 0;
  std::thread([&] {
    id = this->loop.startTimer(std::chrono::milliseconds(1), [&] {
      wrongThread |= std::this_thread::get_id() != loopThread;
      if (++ticks == 2) this->loop.quit();
    });
  }).join();
  this->runGuarded();
  std::thread([&] { this->loop.killTimer(id); }).join();
  const int at = ticks;
  this->runTicks(5);
  EXPECT_EQ(ticks, at);
  EXPECT_FALSE(wrongThread);
}

TYPED_TEST_P(EventLoopContract, RunIsNotReentrantAndQuitComesFromAnyThread) {
  bool threw = false;
  this->loop.post([&] {
    try {
      this->loop.run();
    } catch (const std::logic_error&) {
      threw = true;
    }
    std::thread([&] { this->loop.quit(); }).detach();
  });
  this->runGuarded();
  EXPECT_TRUE(threw);
  // The loop runs again after a refused nested run.
  bool again = false;
  this->loop.post([&] {
    again = true;
    this->loop.quit();
  });
  this->runGuarded();
  EXPECT_TRUE(again);
}

TYPED_TEST_P(EventLoopContract, WorkOfAnOwnerWhoseLifetimeEndedDoesNothing) {
  std::vector<std::string> log;
  auto gone = std::make_unique<Lifetime>();
  Lifetime staying;
  this->loop.post(*gone, [&] { log.push_back("gone's task"); });
  this->loop.post(staying, [&] { log.push_back("staying's task"); });
  const TimerId goneTimer = this->loop.startTimer(*gone, std::chrono::milliseconds(1), [&] { log.push_back("gone's tick"); });
  gone.reset();
  this->runTicks(3);
  EXPECT_EQ(log, (std::vector<std::string>{"staying's task"}));
  this->loop.killTimer(goneTimer);
}

REGISTER_TYPED_TEST_SUITE_P(EventLoopContract, TasksFromEveryThreadRunInTheirOrderOnTheLoopThread,
                            ATaskPostedByATaskRunsAfterThoseAlreadyPosted,
                            AKilledTimerNeverFiresAgainEvenKilledFromItsOwnTickOrTwice,
                            TimersStartedAndKilledFromAnotherThreadTickOnTheLoopThread,
                            RunIsNotReentrantAndQuitComesFromAnyThread, WorkOfAnOwnerWhoseLifetimeEndedDoesNothing);

}  // namespace mq

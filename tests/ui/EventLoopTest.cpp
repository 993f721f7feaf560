// The engine's event loop on the Qt loop: posted tasks in order from any thread, timers that
// stop when killed, no nested run.
#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ui/QtEventLoop.h"

namespace mq {
namespace {

TEST(QtEventLoop, TasksFromEveryThreadRunInTheirOrderOnTheLoopThread) {
  QtEventLoop loop;
  constexpr int kThreads = 4, kTasks = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  bool wrongThread = false;
  const auto guiThread = std::this_thread::get_id();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTasks; ++i)
        loop.post([&, t, i] {
          seen[t].push_back(i);
          wrongThread |= std::this_thread::get_id() != guiThread;
          if (++done == kThreads * kTasks) loop.quit();
        });
    });
  for (auto& th : threads) th.join();
  loop.run();
  EXPECT_FALSE(wrongThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kTasks));
    for (int i = 0; i < kTasks; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

TEST(QtEventLoop, TimersFireUntilKilledEvenFromTheirOwnTick) {
  QtEventLoop loop;
  int ticks = 0, other = 0;
  TimerId self = 0;
  self = loop.startTimer(std::chrono::milliseconds(2), [&] {
    if (++ticks == 3) loop.killTimer(self);
  });
  const TimerId second = loop.startTimer(std::chrono::milliseconds(1), [&] { ++other; });
  EXPECT_NE(self, 0u);
  EXPECT_NE(self, second);
  QTest::qWaitFor([&] { return ticks >= 3 && other >= 3; }, 5000);
  loop.killTimer(second);
  loop.killTimer(second);  // twice is harmless
  loop.killTimer(0);
  const int before = other;
  QTest::qWait(30);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(other, before);
  EXPECT_EQ(loop.activeTimers(), 0u);
}

TEST(QtEventLoop, TimersStartedAndKilledFromAnotherThread) {
  QtEventLoop loop;
  std::atomic<int> ticks{0};
  TimerId id = 0;
  std::thread([&] { id = loop.startTimer(std::chrono::milliseconds(1), [&] { ++ticks; }); }).join();
  QTest::qWaitFor([&] { return ticks >= 2; }, 5000);
  std::thread([&] { loop.killTimer(id); }).join();
  QCoreApplication::processEvents();
  const int at = ticks;
  QTest::qWait(20);
  EXPECT_EQ(ticks, at);
}

TEST(QtEventLoop, NoNestedRunAndQuitFromAnotherThread) {
  QtEventLoop loop;
  bool threw = false;
  loop.post([&] {
    try {
      loop.run();
    } catch (const std::logic_error&) {
      threw = true;
    }
    std::thread([&] { loop.quit(); }).detach();
  });
  loop.run();
  EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace mq

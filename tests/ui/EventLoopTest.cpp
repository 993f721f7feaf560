// The engine's event loop on the Qt loop keeps the contract of every EventLoop (posted tasks in
// order from any thread, timers that stop when killed, no nested run); and it lets go of the
// toolkit's timers it made.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "tests/support/EventLoopContract.h"
#include "ui/QtEventLoop.h"

namespace mq {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(QtEventLoop, EventLoopContract, QtEventLoop);

TEST(QtEventLoop, AKilledTimerLetsGoOfItsToolkitTimer) {
  QtEventLoop loop;
  int ticks = 0;
  const TimerId a = loop.startTimer(std::chrono::milliseconds(1), [&] {
    if (++ticks == 2) loop.quit();
  });
  const TimerId b = loop.startTimer(std::chrono::milliseconds(1), [] {});
  loop.run();
  EXPECT_EQ(loop.activeTimers(), 2u);
  loop.killTimer(a);
  loop.killTimer(b);
  QCoreApplication::processEvents();
  EXPECT_EQ(loop.activeTimers(), 0u);
}

}  // namespace
}  // namespace mq

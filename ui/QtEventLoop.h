#pragma once
// The engine's EventLoop on the Qt loop of the GUI thread: posted tasks and timers run there, in
// between window events, so engine code never needs a lock against the windows.
#include <QObject>

#include <map>
#include <memory>
#include <mutex>

#include "platform/EventLoop.h"

class QTimer;

namespace mq {

class QtEventLoop final : public QObject, public EventLoop {
  Q_OBJECT
 public:
  // Lives on the thread that creates it (the GUI thread); a QCoreApplication must exist.
  QtEventLoop();
  ~QtEventLoop() override;

  using EventLoop::post;
  using EventLoop::startTimer;
  void post(Task task) override;
  TimerId startTimer(std::chrono::milliseconds interval, Task onTick) override;
  void killTimer(TimerId id) override;
  // QCoreApplication::exec(); a second run() inside a task throws std::logic_error.
  void run() override;
  void quit() override;

  std::size_t activeTimers() const;

 private:
  struct Timer;
  void arm(TimerId id);  // GUI thread: makes the QTimer of a timer that was started

  mutable std::mutex mutex_;
  std::map<TimerId, std::shared_ptr<Timer>> timers_;
  TimerId nextTimer_ = 1;
  bool running_ = false;
};

}  // namespace mq

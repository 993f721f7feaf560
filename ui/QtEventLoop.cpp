#include "ui/QtEventLoop.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace mq {

// A timer's tick is shared with the QTimer's slot; `alive` is cleared under the loop's lock by
// killTimer, so a tick already queued behind the kill does not run.
struct QtEventLoop::Timer {
  std::chrono::milliseconds interval;
  std::shared_ptr<Task> onTick;
  QTimer* qt = nullptr;  // GUI thread only
  bool alive = true;
};

QtEventLoop::QtEventLoop() {
  if (!QCoreApplication::instance()) throw std::logic_error("QtEventLoop needs a QCoreApplication");
}

QtEventLoop::~QtEventLoop() {
  std::lock_guard lock(mutex_);
  for (auto& [id, t] : timers_) t->alive = false;
}

void QtEventLoop::post(Task task) {
  // Queued calls to one receiver are delivered in the order they were posted, from any thread.
  auto shared = std::make_shared<Task>(std::move(task));
  QMetaObject::invokeMethod(this, [shared] { (*shared)(); }, Qt::QueuedConnection);
}

TimerId QtEventLoop::startTimer(std::chrono::milliseconds interval, Task onTick) {
  if (interval.count() < 1) interval = std::chrono::milliseconds(1);
  TimerId id;
  {
    std::lock_guard lock(mutex_);
    id = nextTimer_++;
    auto t = std::make_shared<Timer>();
    t->interval = interval;
    t->onTick = std::make_shared<Task>(std::move(onTick));
    timers_[id] = std::move(t);
  }
  if (QThread::currentThread() == thread()) arm(id);
  else QMetaObject::invokeMethod(this, [this, id] { arm(id); }, Qt::QueuedConnection);
  return id;
}

void QtEventLoop::arm(TimerId id) {
  std::shared_ptr<Timer> t;
  {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;  // killed before it was armed
    t = it->second;
  }
  t->qt = new QTimer(this);
  t->qt->setTimerType(Qt::PreciseTimer);
  t->qt->setInterval(static_cast<int>(std::min<long long>(t->interval.count(), INT32_MAX)));
  // A QTimer never queues more than one timeout, so a busy loop fires a missed timer once.
  std::weak_ptr<Timer> weak = t;
  connect(t->qt, &QTimer::timeout, this, [this, weak] {
    auto timer = weak.lock();
    if (!timer) return;
    std::shared_ptr<Task> tick;
    {
      std::lock_guard lock(mutex_);
      if (!timer->alive) return;
      tick = timer->onTick;  // a copy: the tick may kill its own timer
    }
    (*tick)();
  });
  t->qt->start();
}

void QtEventLoop::killTimer(TimerId id) {
  std::shared_ptr<Timer> t;
  {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    t = std::move(it->second);
    timers_.erase(it);
    t->alive = false;
  }
  auto dispose = [t] {
    if (t->qt) {
      t->qt->stop();
      t->qt->deleteLater();
      t->qt = nullptr;
    }
  };
  if (QThread::currentThread() == thread()) dispose();
  else QMetaObject::invokeMethod(this, dispose, Qt::QueuedConnection);
}

std::size_t QtEventLoop::activeTimers() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

void QtEventLoop::run() {
  {
    std::lock_guard lock(mutex_);
    if (running_) throw std::logic_error("QtEventLoop: the loop is already running on this thread");
    running_ = true;
  }
  QCoreApplication::exec();
  std::lock_guard lock(mutex_);
  running_ = false;
}

void QtEventLoop::quit() {
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace mq

#include "platform/EventLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace mq {

SteadyClock& SteadyClock::instance() {
  static SteadyClock clock;
  return clock;
}

MonotonicClock::TimePoint ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::advance(std::chrono::nanoseconds by) {
  std::lock_guard lock(mutex_);
  if (by.count() > 0) now_ += std::chrono::duration_cast<MonotonicClock::TimePoint::duration>(by);
}

PollEventLoop::PollEventLoop(MonotonicClock& clock) : clock_(clock) {
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

PollEventLoop::~PollEventLoop() { ::close(wakeFd_); }

void PollEventLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  uint64_t one = 1;
  // A full counter still wakes the loop, so a failed write loses nothing.
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

TimerId PollEventLoop::startTimer(std::chrono::milliseconds interval, Task onTick) {
  if (interval.count() < 1) interval = std::chrono::milliseconds(1);
  TimerId id;
  {
    std::lock_guard lock(mutex_);
    id = nextTimer_++;
    timers_[id] = Timer{interval, clock_.now() + interval, std::make_shared<Task>(std::move(onTick))};
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);  // the wait may now be shorter
  return id;
}

void PollEventLoop::killTimer(TimerId id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

std::size_t PollEventLoop::activeTimers() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

void PollEventLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void PollEventLoop::enter() {
  std::lock_guard lock(mutex_);
  if (running_) throw std::logic_error("PollEventLoop: the loop is already running on this thread");
  running_ = true;
}

void PollEventLoop::leave() {
  std::lock_guard lock(mutex_);
  running_ = false;
}

namespace {
struct Guard {
  std::function<void()> onExit;
  ~Guard() { onExit(); }
};
}  // namespace

bool PollEventLoop::runOne() {
  std::shared_ptr<Task> tick;
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (!tasks_.empty()) {
      task = std::move(tasks_.front());
      tasks_.pop_front();
    } else {
      const auto now = clock_.now();
      auto due = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.deadline <= now && (due == timers_.end() || it->second.deadline < due->second.deadline))
          due = it;
      if (due == timers_.end()) return false;
      Timer& t = due->second;
      t.deadline += t.interval;
      if (t.deadline <= now) t.deadline = now + t.interval;  // missed periods collapse into one tick
      tick = t.onTick;  // a copy: the tick may kill its own timer
    }
  }
  if (tick) (*tick)();
  else if (task) task();
  return true;
}

std::size_t PollEventLoop::runPending() {
  enter();
  Guard g{[this] { leave(); }};
  std::size_t n = 0;
  while (runOne()) ++n;
  return n;
}

std::chrono::nanoseconds PollEventLoop::untilNextTimer() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty() || clock_.manual()) return std::chrono::nanoseconds(-1);
  auto next = timers_.begin()->second.deadline;
  for (const auto& [id, t] : timers_) next = std::min(next, t.deadline);
  auto left = next - clock_.now();
  return left.count() < 0 ? std::chrono::nanoseconds(0) : std::chrono::nanoseconds(left);
}

void PollEventLoop::waitForWork(std::chrono::nanoseconds wait) {
  pollfd p{wakeFd_, POLLIN, 0};
  timespec ts{};
  timespec* tsp = nullptr;
  if (wait.count() >= 0) {
    ts.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
    tsp = &ts;
  }
  if (::ppoll(&p, 1, tsp, nullptr) > 0) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
  }
}

void PollEventLoop::run() {
  enter();
  Guard g{[this] { leave(); }};
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (quit_) {
        quit_ = false;
        return;
      }
    }
    if (runOne()) continue;
    waitForWork(untilNextTimer());
  }
}

bool PollEventLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  enter();
  Guard g{[this] { leave(); }};
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (runOne()) continue;
    auto left = end - std::chrono::steady_clock::now();
    if (left.count() <= 0) break;
    auto wait = untilNextTimer();
    if (wait.count() < 0 || wait > left) wait = std::chrono::duration_cast<std::chrono::nanoseconds>(left);
    waitForWork(wait);
  }
  return done();
}

void PollEventLoop::advance(std::chrono::milliseconds by) {
  auto* manual = dynamic_cast<ManualClock*>(&clock_);
  if (!manual) throw std::logic_error("PollEventLoop::advance needs a ManualClock");
  enter();
  Guard g{[this] { leave(); }};
  const auto target = clock_.now() + by;
  for (;;) {
    while (runOne()) {
    }
    MonotonicClock::TimePoint next = target;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [id, t] : timers_) next = std::min(next, t.deadline);
    }
    const auto now = clock_.now();
    if (next > now) manual->advance(next - now);
    if (next >= target) break;
  }
  while (runOne()) {
  }
}

}  // namespace mq

#pragma once
// The message loop of a thread: tasks posted from anywhere run in order on the loop's thread, and
// repeating timers fire there too. The headless loop below serves the command line and the tests;
// the windowed program runs the same interface on its toolkit's loop.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace mq {

using TimerId = std::uint64_t;  // 0 is never a timer

// The life of an object that posts tasks, starts timers or hands out callbacks that may run after
// it is gone: what it wraps in guard() does nothing once end() ran (or the Lifetime was
// destroyed). An owner ends it first thing in its destructor, so nothing it posted runs against
// members half torn down. Ended and checked on the loop's thread.
class Lifetime {
 public:
  Lifetime() = default;
  ~Lifetime() { end(); }
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  void end() { *alive_ = false; }
  bool ended() const { return !*alive_; }

  // `f` wrapped so that calling it after the end does nothing (its arguments are passed through;
  // it returns nothing).
  template <class F>
  auto guard(F f) const {
    // The return type keeps the wrapper as callable as `f` and no more, so that callers which
    // probe a callback's arguments (signal connections) see f's own.
    return [alive = alive_, f = std::move(f)](auto&&... args) mutable
           -> decltype(void(std::declval<F&>()(std::forward<decltype(args)>(args)...))) {
      if (*alive) f(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class EventLoop {
 public:
  using Task = std::function<void()>;

  virtual ~EventLoop() = default;

  // Any thread. The task runs on the loop's thread after every task posted before it.
  virtual void post(Task task) = 0;
  // A timer that runs `onTick` every `interval` until killed; returns its id (never 0). Like a
  // window timer it never piles up: a loop that was busy past several periods fires it once.
  virtual TimerId startTimer(std::chrono::milliseconds interval, Task onTick) = 0;
  // After this returns the timer does not fire again, even when it is already due. Unknown ids
  // (and 0) are ignored, so killing twice is harmless.
  virtual void killTimer(TimerId id) = 0;
  // Runs tasks and timers on the calling thread until quit(). Not re-entrant: the program has
  // no nested loops, so a run() inside a task is a programming error (std::logic_error).
  virtual void run() = 0;
  // Any thread. run() returns once the task that is running now has finished.
  virtual void quit() = 0;

  // post() and startTimer() for an owner that may die before the task or tick runs: after its
  // Lifetime ended they do nothing (a timer still has to be killed to stop ticking).
  void post(const Lifetime& owner, Task task) { post(Task(owner.guard(std::move(task)))); }
  TimerId startTimer(const Lifetime& owner, std::chrono::milliseconds interval, Task onTick) {
    return startTimer(interval, Task(owner.guard(std::move(onTick))));
  }
};

// Where the headless loop takes its time from. The steady clock for real use; tests hand the
// loop a ManualClock and move time themselves, so time-outs are tested without waiting.
class MonotonicClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual TimePoint now() const = 0;
  // A manual clock never moves by itself: the loop does not sleep on it for timers.
  virtual bool manual() const { return false; }
};

class SteadyClock final : public MonotonicClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  static SteadyClock& instance();
};

class ManualClock final : public MonotonicClock {
 public:
  explicit ManualClock(TimePoint start = TimePoint{} + std::chrono::hours(1)) : now_(start) {}
  TimePoint now() const override;
  bool manual() const override { return true; }
  void advance(std::chrono::nanoseconds by);

 private:
  mutable std::mutex mutex_;
  TimePoint now_;
};

// The headless loop: a task queue woken through an eventfd and poll(2), timers kept in order of
// their next deadline. Posted tasks run before timers that are due (timers are the loop's lowest
// priority, as window timers are), and a task posted by a timer runs before the next due timer.
class PollEventLoop final : public EventLoop {
 public:
  explicit PollEventLoop(MonotonicClock& clock = SteadyClock::instance());
  ~PollEventLoop() override;
  PollEventLoop(const PollEventLoop&) = delete;
  PollEventLoop& operator=(const PollEventLoop&) = delete;

  using EventLoop::post;
  using EventLoop::startTimer;
  void post(Task task) override;
  TimerId startTimer(std::chrono::milliseconds interval, Task onTick) override;
  void killTimer(TimerId id) override;
  void run() override;
  void quit() override;

  // Runs everything that is ready now (posted tasks, due timers, and what they post in turn)
  // without waiting; returns how many tasks and ticks ran.
  std::size_t runPending();
  // Runs until `done()` holds or `timeout` of real time has passed, sleeping while nothing is
  // ready; returns done(). With a manual clock only timers already due fire: time stays put.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Manual clock only: moves time forward by `by`, stopping at every timer deadline on the way
  // so each tick sees the time it was due at, and runs what is ready at each step.
  void advance(std::chrono::milliseconds by);

  MonotonicClock& clock() const { return clock_; }
  std::size_t activeTimers() const;

 private:
  struct Timer {
    std::chrono::milliseconds interval;
    MonotonicClock::TimePoint deadline;
    std::shared_ptr<Task> onTick;
  };

  bool runOne();  // one posted task or one due timer; false when nothing was ready
  // Waits on the wake-up descriptor for at most `wait` (negative: no limit).
  void waitForWork(std::chrono::nanoseconds wait);
  std::chrono::nanoseconds untilNextTimer() const;  // negative when none (or the clock is manual)
  void enter();  // the re-entrancy guard
  void leave();

  MonotonicClock& clock_;
  int wakeFd_ = -1;
  mutable std::mutex mutex_;
  std::deque<Task> tasks_;
  std::map<TimerId, Timer> timers_;
  TimerId nextTimer_ = 1;
  bool quit_ = false;
  bool running_ = false;
};

}  // namespace mq

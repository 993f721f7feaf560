#pragma once
// Runs a job store's calls on a thread of its own, one after another in the order they were given,
// so that a store that waits (a lock another program holds, a network that stopped answering)
// never holds up the thread that drives the line. Every call has a deadline: a call still running
// when it passes is interrupted on the store's connection and fails. A connection found gone is
// opened again at once.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace mq {

class JobStore;

class StoreThread {
 public:
  // True when the call did what it should; false leaves the store's error() as the reason.
  using Task = std::function<bool(JobStore&)>;
  // Called on the store thread with the call's outcome and, when it failed, why (UTF-8).
  using Done = std::function<void(bool ok, const std::string& why)>;

  // `store` is used by this thread alone from now on, until this object is gone.
  StoreThread(JobStore& store, std::chrono::milliseconds deadline);
  ~StoreThread();
  StoreThread(const StoreThread&) = delete;
  StoreThread& operator=(const StoreThread&) = delete;

  // Sets the deadline of the calls from now on, on the connection too (the store's own timeouts).
  void setDeadline(std::chrono::milliseconds deadline);
  std::chrono::milliseconds deadline() const;

  // Runs `task` after every call given before it; `done` follows on the store thread.
  void post(Task task, Done done = {});
  // Runs `task` after every call given before it and waits for it at most `wait`. False (and why)
  // when it failed or did not finish in time; a call that did not finish still runs to its end
  // (or its deadline) on the store thread.
  bool call(Task task, std::string& why, std::chrono::milliseconds wait);

 private:
  struct Shared;
  void run();
  void watch();

  JobStore& store_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_, watchdog_;
};

}  // namespace mq

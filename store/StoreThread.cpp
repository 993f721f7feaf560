#include "store/StoreThread.h"

#include "store/JobStore.h"

namespace mq {

using Clock = std::chrono::steady_clock;

struct StoreThread::Shared {
  std::mutex m;
  std::condition_variable wake, watchWake;
  struct Item {
    Task task;
    Done done;
  };
  std::deque<Item> queue;
  std::chrono::milliseconds deadline{1000};
  bool closing = false;
  // The call running now and when its deadline passes (the watchdog interrupts it then).
  bool busy = false;
  Clock::time_point due{};
  uint64_t serial = 0;  // counts the calls begun, so an interrupt meant for one never hits the next
};

StoreThread::StoreThread(JobStore& store, std::chrono::milliseconds deadline)
    : store_(store), shared_(std::make_shared<Shared>()) {
  shared_->deadline = deadline;
  // The connection is this thread's from now on: its timeouts follow the deadline.
  post([deadline](JobStore& s) {
    s.setDeadline(deadline);
    return true;
  });
  worker_ = std::thread([this] { run(); });
  watchdog_ = std::thread([this] { watch(); });
}

StoreThread::~StoreThread() {
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->closing = true;
  }
  shared_->wake.notify_all();
  shared_->watchWake.notify_all();
  // The calls still queued run (each within its deadline); a connection that is gone is not opened
  // again for them.
  worker_.join();
  watchdog_.join();
}

void StoreThread::setDeadline(std::chrono::milliseconds deadline) {
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->deadline = deadline;
  }
  post([deadline](JobStore& s) {
    s.setDeadline(deadline);
    return true;
  });
}

std::chrono::milliseconds StoreThread::deadline() const {
  std::lock_guard<std::mutex> lock(shared_->m);
  return shared_->deadline;
}

void StoreThread::post(Task task, Done done) {
  {
    std::lock_guard<std::mutex> lock(shared_->m);
    shared_->queue.push_back({std::move(task), std::move(done)});
  }
  shared_->wake.notify_all();
}

bool StoreThread::call(Task task, std::string& why, std::chrono::milliseconds wait) {
  struct Answer {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, ok = false;
    std::string why;
  };
  auto answer = std::make_shared<Answer>();
  post(std::move(task), [answer](bool ok, const std::string& w) {
    std::lock_guard<std::mutex> lock(answer->m);
    answer->done = true;
    answer->ok = ok;
    answer->why = w;
    answer->cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(answer->m);
  if (!answer->cv.wait_for(lock, wait, [&] { return answer->done; })) {
    why = "the job store did not answer within " + std::to_string(wait.count()) + " ms";
    return false;
  }
  why = answer->why;
  return answer->ok;
}

void StoreThread::run() {
  Shared& s = *shared_;
  for (;;) {
    Shared::Item item;
    bool closing = false;
    {
      std::unique_lock<std::mutex> lock(s.m);
      s.wake.wait(lock, [&] { return s.closing || !s.queue.empty(); });
      if (s.queue.empty()) return;
      item = std::move(s.queue.front());
      s.queue.pop_front();
      closing = s.closing;
      s.busy = true;
      // The store's own timeouts come first (a lock given up, a statement cancelled, the connection
      // kept); the watchdog breaks off what they do not reach (a network that stopped answering).
      s.due = Clock::now() + s.deadline + s.deadline / 2;
      ++s.serial;
    }
    s.watchWake.notify_all();
    bool ok = false;
    std::string why;
    // A connection that went away since the last call (a server restarted between runs) is opened
    // again first; a program on its way out does not wait for that.
    if (store_.connectionLost() && (closing || !store_.reconnect())) {
      why = "the job store's connection is gone: " + store_.error();
    } else {
      ok = item.task(store_);
      if (!ok) why = store_.error();
    }
    {
      std::lock_guard<std::mutex> lock(s.m);
      s.busy = false;
      closing = s.closing;
    }
    s.watchWake.notify_all();
    // Seen gone: opened again at once, so the next call finds it there.
    if (!ok && !closing && store_.connectionLost()) store_.reconnect();
    if (item.done) item.done(ok, why);
  }
}

void StoreThread::watch() {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.m);
  while (!(s.closing && !s.busy && s.queue.empty())) {
    if (!s.busy) {
      s.watchWake.wait_for(lock, std::chrono::milliseconds(200));
      continue;
    }
    const uint64_t serial = s.serial;
    const Clock::time_point due = s.due;
    if (s.watchWake.wait_until(lock, due, [&] { return !s.busy || s.serial != serial; })) continue;
    // The call overran its deadline: the store breaks it off (its connection may go with it).
    store_.interrupt();
    s.watchWake.wait(lock, [&] { return !s.busy || s.serial != serial; });
  }
}

}  // namespace mq

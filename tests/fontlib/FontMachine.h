#pragma once
// A machine that takes font records on a pseudo-terminal, scripted by the test: the download
// opens the slave side by its path through a port map; this side reads the frames, checks their
// shape, keeps them and answers as told (at once, split in two, twice, or not after a while).
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mq::test {

class FontMachine {
 public:
  struct Script {
    int answerFirst = -1;      // answer only this many frames (-1: all)
    bool splitAnswer = false;  // "$TC" and " !" in two writes
    bool doubleAnswer = false; // every answer twice in one write
    // Runs on the machine's thread when a whole frame has come, before it is answered.
    std::function<void(int index)> onFrame;
  };

  struct Frame {
    std::string bytes;
    int sequence;  // order among all machines sharing the counter
  };

  FontMachine(std::atomic<int>& sequence, Script script) : sequence_(sequence), script_(std::move(script)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
    path_ = ::ptsname(master_);
    thread_ = std::thread([this] { run(); });
  }
  ~FontMachine() {
    stop_ = true;
    thread_.join();
    ::close(master_);
  }

  const std::string& path() const { return path_; }
  std::vector<Frame> frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  std::size_t frameCount() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
  }
  std::size_t bytesReceived() const { return received_.load(); }
  // What was wrong with the line: bytes that start no frame, a frame without its "!", or the
  // next frame's bytes before this machine had answered the last one.
  std::vector<std::string> problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
  }
  // The program has closed its side since it last opened it.
  bool closedAfterUse() const { return used_.load() && hungUp_.load(); }

 private:
  void run() {
    std::string pending;
    char buf[65536];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      ::poll(&p, 1, 20);
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n < 0) {
        // EIO: nobody holds the slave side now.
        if (errno == EIO) hungUp_ = true;
        if (errno == EIO) ::usleep(2000);
        continue;
      }
      if (n == 0) continue;
      used_ = true;
      hungUp_ = false;
      received_ += static_cast<std::size_t>(n);
      pending.append(buf, static_cast<std::size_t>(n));
      while (takeFrame(pending)) {
      }
    }
  }

  bool takeFrame(std::string& pending) {
    if (pending.size() < 4) return false;
    std::size_t length = pending.compare(0, 4, "$TC ") == 0 ? 11965 : pending.compare(0, 4, "$TE ") == 0 ? 5997 : 0;
    if (length == 0) {
      problem("bytes that start no frame");
      pending.clear();
      return false;
    }
    if (pending.size() < length) return false;
    std::string frame = pending.substr(0, length);
    pending.erase(0, length);
    if (frame.back() != '!') problem("a frame that does not end in \"!\"");
    if (!pending.empty()) problem("the next frame came before the answer");
    int index;
    {
      std::lock_guard lock(mutex_);
      index = static_cast<int>(frames_.size());
      frames_.push_back({frame, sequence_++});
    }
    if (script_.onFrame) script_.onFrame(index);
    if (script_.answerFirst >= 0 && index >= script_.answerFirst) return true;
    std::string ack = frame.substr(0, 3) + " !";
    if (script_.splitAnswer) {
      send(ack.substr(0, 3));
      ::usleep(5000);
      send(ack.substr(3));
    } else {
      send(script_.doubleAnswer ? ack + ack : ack);
    }
    return true;
  }

  void send(const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
      ssize_t n = ::write(master_, s.data() + done, s.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      else ::usleep(1000);
    }
  }

  void problem(std::string what) {
    std::lock_guard lock(mutex_);
    problems_.push_back(std::move(what));
  }

  std::atomic<int>& sequence_;
  Script script_;
  int master_ = -1;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> used_{false}, hungUp_{false};
  std::atomic<std::size_t> received_{0};
  mutable std::mutex mutex_;
  std::vector<Frame> frames_;
  std::vector<std::string> problems_;
};

}  // namespace mq::test

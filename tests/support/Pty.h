#pragma once
// A pseudo-terminal for the tests: the test holds the master side, the port under test opens
// the slave device by its path, as it would open a serial port.
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace mq::test {

class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    path_ = ::ptsname(master_);
  }
  ~Pty() { closeMaster(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& path() const { return path_; }
  int master() const { return master_; }
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Writes all of `bytes` on the far end, waiting for room as a slow machine would make us.
  void send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      else wait(POLLOUT, 1000);
    }
  }
  // Reads what arrives on the far end until `count` bytes came or `timeoutMs` passed quietly.
  std::string receive(std::size_t count, int timeoutMs = 2000) {
    std::string out;
    char buf[4096];
    while (out.size() < count) {
      ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - out.size()));
      if (n > 0) out.append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;  // the port side is closed
      else if (!wait(POLLIN, timeoutMs)) break;
    }
    return out;
  }

 private:
  bool wait(short what, int timeoutMs) {
    pollfd p{master_, what, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
  }
  int master_ = -1;
  std::string path_;
};

}  // namespace mq::test

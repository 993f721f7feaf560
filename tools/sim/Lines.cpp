#include "tools/sim/Lines.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace mq::sim {
namespace {

// Output that nobody takes is not kept without bound.
constexpr std::size_t kMaxQueued = 1 << 20;

std::string peerName(const sockaddr_storage& a) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (a.ss_family == AF_INET) {
    auto* in = reinterpret_cast<const sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    port = ntohs(in->sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  if (a.ss_family == AF_INET6) {
    auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
    ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
    port = ntohs(in->sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }
  return "?";
}

}  // namespace

Lines::~Lines() {
  for (int fd : {master_, listener_, conn_})
    if (fd >= 0) ::close(fd);
}

bool Lines::openPty(std::string* error) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    if (error) *error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  // Raw before anybody opens the other end: the terminal layer must neither echo what the
  // machine answers nor edit what the program sends.
  termios t{};
  if (::tcgetattr(master_, &t) == 0) {
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B115200);
    ::tcsetattr(master_, TCSANOW, &t);
  }
  ptyPath_ = ::ptsname(master_);
  // A master whose other end was never opened does not report a hang-up; once it has been
  // opened and closed again it does, until somebody holds it.
  int slave = ::open(ptyPath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    if (error) *error = "cannot open " + ptyPath_ + ": " + std::strerror(errno);
    return false;
  }
  ::close(slave);
  return true;
}

bool Lines::listenTcp(const std::string& address, int port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found); rc != 0) {
    if (error) *error = "address " + address + ": " + ::gai_strerror(rc);
    return false;
  }
  std::string why = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      why = std::strerror(errno);
      continue;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
      why = std::strerror(errno);
      ::close(fd);
      continue;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    tcpPort_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    listener_ = fd;
    tcpAddress_ = address;
    break;
  }
  ::freeaddrinfo(found);
  if (listener_ < 0) {
    if (error) *error = "cannot listen on " + address + " port " + service + ": " + why;
    return false;
  }
  return true;
}

std::string Lines::tcpName() const {
  const bool v6 = tcpAddress_.find(':') != std::string::npos;
  return "tcp:" + (v6 ? "[" + tcpAddress_ + "]" : tcpAddress_) + ":" + std::to_string(tcpPort_);
}

void Lines::write(int link, std::string_view bytes) {
  std::string& out = link == Pty ? ptyOut_ : tcpOut_;
  if (gone_ || (link == Tcp && conn_ < 0)) {
    if (events_.note) events_.note(std::string("nothing listens on the ") + (link == Pty ? "pty" : "tcp") +
                                   " line: " + std::to_string(bytes.size()) + " byte(s) lost");
    return;
  }
  if (out.size() + bytes.size() > kMaxQueued) {
    if (events_.note) events_.note("output queue full: " + std::to_string(bytes.size()) + " byte(s) dropped");
    return;
  }
  out.append(bytes);
  flush(link);
}

void Lines::flush(int link) {
  std::string& out = link == Pty ? ptyOut_ : tcpOut_;
  const int fd = link == Pty ? master_ : conn_;
  while (!out.empty() && fd >= 0) {
    ssize_t n = link == Pty ? ::write(fd, out.data(), out.size())
                            : ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out.erase(0, static_cast<std::size_t>(n));
    } else {
      if (n < 0 && errno == EINTR) continue;
      break;  // full (tried again on the next pass) or broken (the read side notices)
    }
  }
}

void Lines::closeConnection() {
  if (conn_ >= 0) ::close(conn_);
  conn_ = -1;
  tcpOut_.clear();
}

void Lines::hangUp() {
  // The ends a program may be watching go last, so that once it sees the hang-up the device is
  // gone everywhere: nothing listens and the pty's path has disappeared.
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  ptyPeer_ = false;
  ptyOut_.clear();
  closeConnection();
  gone_ = true;
}

void Lines::pollSet(std::vector<pollfd>& fds) const {
  if (master_ >= 0 && ptyPeer_) fds.push_back({master_, static_cast<short>(POLLIN | (ptyOut_.empty() ? 0 : POLLOUT)), 0});
  if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
  if (conn_ >= 0) fds.push_back({conn_, static_cast<short>(POLLIN | (tcpOut_.empty() ? 0 : POLLOUT)), 0});
}

void Lines::readPty() {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      events_.received(Pty, std::string_view(buf, static_cast<std::size_t>(n)));
      if (master_ < 0) return;  // hung up while handling it
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: all read; EIO: the other end is closed
  }
}

void Lines::check(const std::vector<pollfd>&) {
  if (master_ >= 0) {
    // While nobody holds the other end a master reports a hang-up all the time, so it is looked
    // at here on every pass instead of being waited on.
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, 0);
    const bool hup = p.revents & POLLHUP;
    if (!ptyPeer_ && (!hup || (p.revents & POLLIN))) {
      ptyPeer_ = true;
      events_.opened(Pty, "");
    }
    if (master_ >= 0 && (p.revents & POLLIN)) readPty();
    if (master_ >= 0 && ptyPeer_ && hup) {
      pollfd again{master_, POLLIN, 0};
      ::poll(&again, 1, 0);
      if (again.revents & POLLIN) readPty();
      if (master_ >= 0) {
        ptyPeer_ = false;
        events_.closed(Pty);
      }
    }
    if (master_ >= 0 && !ptyOut_.empty()) flush(Pty);
  }
  // The connection first: a program that closes and connects again at once (a retry) finds
  // its old connection gone, not the line taken.
  if (conn_ >= 0) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::recv(conn_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        events_.received(Tcp, std::string_view(buf, static_cast<std::size_t>(n)));
        if (conn_ < 0) break;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      closeConnection();
      events_.closed(Tcp);
      break;
    }
    if (conn_ >= 0 && !tcpOut_.empty()) flush(Tcp);
  }
  if (listener_ >= 0) {
    sockaddr_storage from{};
    socklen_t len = sizeof from;
    for (;;) {
      int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) break;
      if (conn_ >= 0) {
        if (events_.note) events_.note("refused a second connection from " + peerName(from) + ": the line is taken");
        ::close(fd);
        continue;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      conn_ = fd;
      events_.opened(Tcp, "from " + peerName(from));
    }
  }
}

}  // namespace mq::sim

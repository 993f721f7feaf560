#pragma once
// A serial device server for the tests: a listening socket on the loopback whose one accepted
// connection the test plays the machine on, byte by byte.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace mq::test {

class TcpServer {
 public:
  // Listens on an ephemeral port of `address` ("127.0.0.1" or "::1"); `backlog` 0 with one
  // connection left unaccepted makes every further connect go unanswered.
  explicit TcpServer(const std::string& address = "127.0.0.1", int backlog = 4) {
    const bool v6 = address.find(':') != std::string::npos;
    listener_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage ss{};
    socklen_t len;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
      a->sin6_family = AF_INET6;
      ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
      len = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&ss);
      a->sin_family = AF_INET;
      ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
      len = sizeof *a;
    }
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&ss), len) != 0 ||
        ::listen(listener_, backlog) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
      if (listener_ >= 0) ::close(listener_);
      throw std::runtime_error("cannot listen on " + address);
    }
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  }
  ~TcpServer() {
    drop();
    if (listener_ >= 0) ::close(listener_);
  }
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  uint16_t port() const { return port_; }
  int connection() const { return conn_; }  // the accepted connection's socket, -1 before

  // Takes the next connection; false when none came within `timeoutMs`.
  bool accept(int timeoutMs = 2000) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    drop();
    conn_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return conn_ >= 0;
  }
  void stopListening() {
    ::close(listener_);
    listener_ = -1;
  }

  void send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(conn_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // What arrives until `count` bytes came, the far end closed, or `timeoutMs` passed quietly.
  std::string receive(std::size_t count, int timeoutMs = 2000) {
    std::string out;
    char buf[4096];
    while (out.size() < count) {
      pollfd p{conn_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) break;
      ssize_t n = ::recv(conn_, buf, std::min(sizeof buf, count - out.size()), 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Whether the far end has closed its side (end of stream within `timeoutMs`).
  bool closedByPeer(int timeoutMs = 2000) {
    char c;
    pollfd p{conn_, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && ::recv(conn_, &c, 1, 0) == 0;
  }
  // Ends the connection: with a FIN, or with a reset as a device server that reboots does.
  void drop(bool reset = false) {
    if (conn_ < 0) return;
    if (reset) {
      linger l{1, 0};
      ::setsockopt(conn_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(conn_);
    conn_ = -1;
  }

 private:
  int listener_ = -1;
  int conn_ = -1;
  uint16_t port_ = 0;
};

}  // namespace mq::test

#pragma once
// The lines a simulated device hangs on: a pseudo-terminal (the program opens its other end as a
// serial port) and, when asked, a TCP port that takes one connection at a time.
#include <poll.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mq::sim {

class Lines {
 public:
  enum Link { Pty = 0, Tcp = 1 };
  struct Events {
    std::function<void(int link, std::string_view bytes)> received;
    std::function<void(int link, const std::string& who)> opened;
    std::function<void(int link)> closed;
    std::function<void(const std::string& text)> note;  // for the log
  };

  Lines() = default;
  ~Lines();
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  // A new pseudo-terminal in raw mode; false with *error when none can be had.
  bool openPty(std::string* error);
  // Listens on address:port (port 0: one the system picks); false with *error.
  bool listenTcp(const std::string& address, int port, std::string* error);
  void setEvents(Events events) { events_ = std::move(events); }

  const std::string& ptyPath() const { return ptyPath_; }
  int tcpPort() const { return tcpPort_; }
  // "tcp:127.0.0.1:4001", with an IPv6 address in brackets.
  std::string tcpName() const;
  bool hasTcp() const { return listener_ >= 0; }

  bool peerPresent(int link) const { return link == Pty ? ptyPeer_ : conn_ >= 0; }
  // Queues bytes for the line and sends what it takes now.
  void write(int link, std::string_view bytes);
  // The device goes away: the pseudo-terminal is closed (its path disappears), the TCP
  // connection dropped and the port no longer listened on.
  void hangUp();
  bool gone() const { return gone_; }

  // Descriptors to poll with their events (none for a pseudo-terminal nobody holds: its state
  // is looked at by `check`).
  void pollSet(std::vector<pollfd>& fds) const;
  // Reads, accepts, notices opens and hang-ups; called after poll on every loop pass.
  void check(const std::vector<pollfd>& fds);

 private:
  void readPty();
  void flush(int link);
  void closeConnection();

  Events events_;
  int master_ = -1;
  std::string ptyPath_;
  bool ptyPeer_ = false;
  std::string ptyOut_;
  int listener_ = -1;
  int conn_ = -1;
  int tcpPort_ = 0;
  std::string tcpAddress_;
  std::string tcpOut_;
  bool gone_ = false;
};

}  // namespace mq::sim

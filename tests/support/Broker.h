#pragma once
// A real MQTT broker (mosquitto) for the tests, on a free loopback port, with its sessions kept in a
// folder of its own so that it can be stopped and started again on the same port with the
// subscriptions it had; and mosquitto_sub as the plant's subscriber, its lines read back.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/SimProcess.h"

namespace mq::test {

// A TCP port on 127.0.0.1 that nothing listens on now.
inline int freeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

inline pid_t spawn(std::vector<std::string> args, const std::string& out) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

inline void reap(pid_t& pid, int signal) {
  if (pid <= 0) return;
  ::kill(pid, signal);
  int st = 0;
  ::waitpid(pid, &st, 0);
  pid = -1;
}

// Whether something accepts a TCP connection on 127.0.0.1:port now.
inline bool listening(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class Broker {
 public:
  static bool installed() { return ::access("/usr/sbin/mosquitto", X_OK) == 0 && ::access("/usr/bin/mosquitto_sub", X_OK) == 0; }

  Broker() : dir_("broker"), port_(freeLoopbackPort()) {
    std::ofstream conf(dir_.file("mosquitto.conf"));
    conf << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\npersistence true\npersistence_location "
         << dir_.path() << "/\nautosave_interval 1\n";
    conf.close();
    start();
  }
  ~Broker() { reap(pid_, SIGKILL); }
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  int port() const { return port_; }
  std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }
  std::string dir() const { return dir_.path(); }
  bool start() {
    pid_ = spawn({"/usr/sbin/mosquitto", "-c", dir_.file("mosquitto.conf")}, dir_.file("broker.log"));
    return waitUntil([&] { return listening(port_); }, std::chrono::seconds(10));
  }
  // Stops it (TERM: it keeps its sessions on disk); start() brings it back on the same port.
  void stop() { reap(pid_, SIGTERM); }

 private:
  TempDir dir_;
  int port_;
  pid_t pid_ = -1;
};

// mosquitto_sub on `topics` at QoS 1, each message a line "TOPIC PAYLOAD". `session`: a client id
// whose session the broker keeps while it is away (what is published meanwhile waits for it).
class Subscriber {
 public:
  Subscriber(const Broker& broker, const std::string& topics, const std::string& session = {}, int count = 0)
      : dir_("sub"), port_(broker.port()) {
    std::vector<std::string> args{"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-t",
                                  topics, "-t", probe(), "-q", "1", "-v"};
    if (!session.empty()) args.insert(args.end(), {"-c", "-i", session});
    if (count > 0) args.insert(args.end(), {"-C", std::to_string(count)});
    pid_ = spawn(args, dir_.file("out"));
  }
  ~Subscriber() { reap(pid_, SIGTERM); }
  // Waits until it is subscribed: a message on its probe topic, sent again and again, reaches it.
  bool waitReady(std::chrono::milliseconds timeout) {
    return waitUntil([&] {
      const std::string pub = "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port_) + " -q 1 -t " + probe() + " -m '{}' >/dev/null 2>&1";
      if (std::system(pub.c_str()) != 0) return false;
      return waitUntil([&] { return !messages(probe()).empty(); }, std::chrono::milliseconds(300));
    }, timeout);
  }
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  struct Message {
    std::string topic;
    nlohmann::json body;
  };
  std::vector<Message> messages(const std::string& topicEnd = {}) const {
    std::vector<Message> out;
    std::ifstream in(dir_.file("out"));
    for (std::string line; std::getline(in, line);) {
      const auto space = line.find(' ');
      if (space == std::string::npos) continue;
      Message m{line.substr(0, space), nlohmann::json::parse(line.substr(space + 1), nullptr, false)};
      if (m.body.is_discarded()) continue;
      if (topicEnd.empty() || (m.topic.size() >= topicEnd.size() &&
                               m.topic.compare(m.topic.size() - topicEnd.size(), topicEnd.size(), topicEnd) == 0))
        out.push_back(m);
    }
    return out;
  }
  bool waitFor(const std::string& topicEnd, std::size_t count, std::chrono::milliseconds timeout) const {
    return waitUntil([&] { return messages(topicEnd).size() >= count; }, timeout);
  }
  // Waits until it ended by itself (its -C count reached).
  bool waitExit(std::chrono::milliseconds timeout) {
    return waitUntil([&] {
      int st = 0;
      if (pid_ > 0 && ::waitpid(pid_, &st, WNOHANG) == pid_) pid_ = -1;
      return pid_ <= 0;
    }, timeout);
  }

 private:
  std::string probe() const { return "probe/" + std::to_string(::getpid()) + "/" + std::to_string(reinterpret_cast<uintptr_t>(this)); }
  TempDir dir_;
  int port_;
  pid_t pid_ = -1;
};

}  // namespace mq::test

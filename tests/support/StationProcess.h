#pragma once
// marquill-station as the tests run it: a child process with its configuration in a folder of its
// own, its log read from a file, the ports it listens on read from its log; and a raw TCP client
// of its line protocol.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mq::test {

class StationProcess {
 public:
  static std::string binary() { return std::string(MARQUILL_BIN_DIR) + "/marquill-station"; }

  // Starts `marquill-station --config CONFIG ARGS...`, its standard error into `logPath`.
  StationProcess(const std::string& config, const std::string& logPath, std::vector<std::string> args = {})
      : log_(logPath) {
    args.insert(args.begin(), {binary(), "--config", config});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      ::dup2(fd, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("cannot start " + binary());
  }
  ~StationProcess() {
    if (pid_ > 0) kill(SIGKILL);
  }
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;

  std::string log() const {
    std::ifstream in(log_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The port the line protocol listens on (the last start's), once the log says it; 0 after the time-out.
  int linePort(int timeoutMs = 20000) const { return portAfter("line protocol listening on [^ ]*:([0-9]+)", timeoutMs); }
  int portAfter(const std::string& pattern, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::regex re(pattern);
    while (std::chrono::steady_clock::now() < end) {
      const std::string text = log();
      std::smatch m;
      int port = 0;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        port = std::stoi((*it)[1]);
      if (port) return port;
      if (exited()) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  bool exited() const {
    if (status_) return true;
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = st, pid_ = -1;
    return status_.has_value();
  }
  // Sends `signal` and waits for the exit; its status (WEXITSTATUS), or -1 for a signal's death.
  int kill(int signal, int timeoutMs = 20000) {
    if (pid_ > 0) ::kill(pid_, signal);
    return waitExit(timeoutMs);
  }
  int waitExit(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!exited()) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }

 private:
  std::string log_;
  mutable pid_t pid_ = -1;
  mutable std::optional<int> status_;
};

// One connection to the line protocol: a line sent with CR LF, its reply read as it comes.
class LineClient {
 public:
  explicit LineClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("cannot connect");
  }
  ~LineClient() { ::close(fd_); }
  LineClient(const LineClient&) = delete;
  LineClient& operator=(const LineClient&) = delete;

  void sendRaw(const std::string& bytes) { [[maybe_unused]] auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // The reply to `command`, without its CR LF; "" when none came in time.
  std::string ask(const std::string& command, int timeoutMs = 10000) {
    sendRaw(command + "\r\n");
    return reply(timeoutMs);
  }
  std::string reply(int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (const auto nl = in_.find("\r\n"); nl != std::string::npos) {
        std::string line = in_.substr(0, nl);
        in_.erase(0, nl + 2);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return "";
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        return "";
      }
      in_.append(buf, static_cast<std::size_t>(n));
    }
  }
  // The far end closed the connection (seen by the last read).
  bool closed() {
    if (!closed_) reply(2000);
    return closed_;
  }

 private:
  int fd_ = -1;
  std::string in_;
  bool closed_ = false;
};

}  // namespace mq::test

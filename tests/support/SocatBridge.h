#pragma once
// A socat bridge as users set one up in front of a serial device server: a pseudo-terminal
// behind a link, its bytes carried to and from a TCP port. socat keeps the terminal open itself.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace mq::test {

// The socat program on the PATH, or "" when it is not installed.
inline std::string socatProgram() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/socat";
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

inline constexpr const char* kNoSocat =
    "socat is not installed (Debian package socat; ./marquill.sh setup installs it): bridge not tested";

class SocatBridge {
 public:
  // Starts `socat pty,link=LINK,raw,echo=0 tcp:127.0.0.1:PORT` and waits for the link;
  // `tcpOptions` go after the TCP address (",nodelay").
  SocatBridge(const std::string& link, uint16_t tcpPort, const std::string& tcpOptions = "") : link_(link) {
    const std::string program = socatProgram();
    std::vector<std::string> args = {program, "pty,link=" + link + ",raw,echo=0",
                                      "tcp:127.0.0.1:" + std::to_string(tcpPort) + tcpOptions};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (program.empty() || ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pid_ > 0 && !std::filesystem::exists(link_) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~SocatBridge() { stop(); }
  SocatBridge(const SocatBridge&) = delete;
  SocatBridge& operator=(const SocatBridge&) = delete;

  bool running() const { return pid_ > 0 && std::filesystem::exists(link_); }
  pid_t pid() const { return pid_; }
  const std::string& link() const { return link_; }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Whether socat has ended by itself (as it does when its connection ends) within `timeout`.
  bool exited(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  std::string link_;
  pid_t pid_ = -1;
};

}  // namespace mq::test

#pragma once
// A socat relay to the test's private PostgreSQL: a Unix socket of its own that forwards to the
// server's, run in a process group of its own so that the test can freeze it (SIGSTOP) like a
// network that stopped answering, and let it go again (SIGCONT).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/PrivatePostgres.h"

namespace mq::test {

class PostgresRelay {
 public:
  explicit PostgresRelay(const PrivatePostgres& server) {
    char templ[] = "/tmp/mq_relay_XXXXXX";
    if (!::mkdtemp(templ)) return;
    dir_ = templ;
    const std::string listen = "UNIX-LISTEN:" + dir_ + "/.s.PGSQL.5432,fork";
    const std::string to = "UNIX-CONNECT:" + server.socketDir() + "/.s.PGSQL.5432";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::execlp("socat", "socat", listen.c_str(), to.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ > 0) ::setpgid(pid_, pid_);
    // Ready when it takes a connection: its socket file is there from its bind, before it listens.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~PostgresRelay() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGCONT);
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PostgresRelay(const PostgresRelay&) = delete;
  PostgresRelay& operator=(const PostgresRelay&) = delete;

  bool ok() const { return pid_ > 0 && std::filesystem::exists(dir_ + "/.s.PGSQL.5432"); }
  // A connection to the relay's socket is taken (and closed again at once).
  bool accepts() const {
    const std::string path = dir_ + "/.s.PGSQL.5432";
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return taken;
  }
  static std::string missing() { return std::system("command -v socat >/dev/null 2>&1") == 0 ? "" : "socat is not installed"; }
  std::string url(const std::string& db) const { return "postgresql:///" + db + "?host=" + dir_ + "&user=marquill"; }
  // Every relay process stops where it is: what is sent stays in its buffers, nothing answers.
  void freeze() { ::kill(-pid_, SIGSTOP); }
  void thaw() { ::kill(-pid_, SIGCONT); }

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

}  // namespace mq::test

#pragma once
// marquill-sim as the tests start it: a child process whose device lines are read from its
// standard output, whose JSON log is read from a file, and a serial line to one of its
// machines opened as the program opens a port.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mq::test {

using Json = nlohmann::json;

// A folder of its own under the temp folder, removed at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("marquill-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct SimDevice {
  std::string kind;  // "machine", "instrument" or "scanner" (numbered as the machine it stands behind)
  int number = 0;
  int port = 0;
  std::string pty;
  std::string tcp;  // "tcp:127.0.0.1:4001" or ""
};

// When the simulated products pass the photo-eye.
enum class Products {
  // Each waits for the data its machine asked for (--wait-for-data): no product repeats old data
  // however busy the test machine is. For tests that check what was printed and recorded.
  WaitForData,
  // On every trigger period, data or not: for tests of the race between the line and the data,
  // and of the simulator's own timing.
  OnTrigger,
};

class SimProcess {
 public:
  static std::string binary() { return std::string(MARQUILL_BIN_DIR) + "/marquill-sim"; }

  // Starts marquill-sim with `args` (and a JSON log into a file of its own) and waits for "ready".
  explicit SimProcess(std::vector<std::string> args, Products products = Products::WaitForData) : dir_("sim") {
    logPath_ = dir_.file("sim.log");
    if (products == Products::WaitForData && std::find(args.begin(), args.end(), "--wait-for-data") == args.end())
      args.push_back("--wait-for-data");
    args.insert(args.begin(), binary());
    args.push_back("--json");
    args.push_back("--log");
    args.push_back(logPath_);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test that dies (an assertion, a time-out kill) takes its simulator with it, so no
      // orphan keeps the test runner's output open.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      ::dup2(out[1], 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
    if (pid_ < 0) throw std::runtime_error("cannot start " + binary());
    readHeader();
  }
  ~SimProcess() {
    if (pid_ > 0) stop();
    if (stdout_ >= 0) ::close(stdout_);
  }
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::vector<SimDevice>& devices() const { return devices_; }
  const SimDevice& machine(int number) const { return find("machine", number); }
  const SimDevice& instrument(int number) const { return find("instrument", number); }
  const SimDevice& scanner(int number) const { return find("scanner", number); }
  const std::string& portsLine() const { return ports_; }        // the value of MARQUILL_PORTS=
  const std::string& tcpPortsLine() const { return tcpPorts_; }  // the value of MARQUILL_PORTS_TCP=
  const std::string& logPath() const { return logPath_; }
  std::string dir() const { return dir_.path(); }

  // Every log entry so far.
  std::vector<Json> log() const {
    std::vector<Json> out;
    std::ifstream in(logPath_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A line still being written (no newline yet) is left for the next look.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      if (end > start) out.push_back(Json::parse(text.substr(start, end - start)));
    return out;
  }
  std::vector<Json> events(const std::string& event, int number = 0) const {
    std::vector<Json> out;
    for (auto& e : log())
      if (e["event"] == event && (number == 0 || e["n"] == number)) out.push_back(e);
    return out;
  }
  // Waits until the log holds `count` entries that `match`, at most `timeoutMs`; returns them.
  std::vector<Json> waitFor(const std::function<bool(const Json&)>& match, std::size_t count = 1,
                            int timeoutMs = 3000) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<Json> found;
    for (;;) {
      found.clear();
      for (auto& e : log())
        if (match(e)) found.push_back(e);
      if (found.size() >= count || std::chrono::steady_clock::now() > end) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::vector<Json> waitEvent(const std::string& event, std::size_t count = 1, int timeoutMs = 3000) const {
    return waitFor([&](const Json& e) { return e["event"] == event; }, count, timeoutMs);
  }

  // Sends `signal` and returns the exit status (-1 when it did not exit normally within 5 s).
  int stop(int signal = SIGTERM) {
    if (pid_ <= 0) return status_;
    ::kill(pid_, signal);
    status_ = waitExit(5000);
    return status_;
  }
  // Waits for the process to end by itself.
  int waitExit(int timeoutMs) {
    if (pid_ <= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int st = 0;
    for (;;) {
      pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_) break;
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
        return status_ = -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

 private:
  const SimDevice& find(const std::string& kind, int number) const {
    for (const auto& d : devices_)
      if (d.kind == kind && d.number == number) return d;
    throw std::runtime_error("no " + kind + " " + std::to_string(number));
  }
  void readHeader() {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.find("ready\n") == std::string::npos) {
      pollfd p{stdout_, POLLIN, 0};
      if (std::chrono::steady_clock::now() > end || ::poll(&p, 1, 100) < 0) throw std::runtime_error("no ready line");
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      char buf[1024];
      ssize_t n = ::read(stdout_, buf, sizeof buf);
      if (n <= 0) throw std::runtime_error("marquill-sim ended before ready: " + text);
      text.append(buf, static_cast<std::size_t>(n));
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("MARQUILL_PORTS=", 0) == 0) ports_ = line.substr(15);
      else if (line.rfind("MARQUILL_PORTS_TCP=", 0) == 0) tcpPorts_ = line.substr(19);
      else if (line.rfind("machine ", 0) == 0 || line.rfind("instrument ", 0) == 0 || line.rfind("scanner ", 0) == 0) {
        std::istringstream f(line);
        SimDevice d;
        std::string word;
        f >> d.kind >> d.number >> word >> d.port >> d.pty >> d.tcp;
        devices_.push_back(d);
      }
    }
  }

  TempDir dir_;
  std::string logPath_;
  pid_t pid_ = -1;
  int status_ = -1;
  int stdout_ = -1;
  std::vector<SimDevice> devices_;
  std::string ports_, tcpPorts_;
};

// The program's end of a machine's pseudo-terminal: opened and set raw as a serial port is.
class SimLine {
 public:
  explicit SimLine(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  explicit SimLine(int fd) : fd_(fd) {}  // a connected socket
  ~SimLine() { close(); }
  SimLine(const SimLine&) = delete;
  SimLine& operator=(const SimLine&) = delete;

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd() const { return fd_; }

  void send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 2000) <= 0) throw std::runtime_error("line does not take bytes");
      }
    }
  }
  // What arrives until `until` is found in it or `timeoutMs` passes.
  std::string receiveUntil(const std::string& until, int timeoutMs = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pending_.find(until) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !readSome(static_cast<int>(left))) break;
    }
    auto at = pending_.find(until);
    std::string out = at == std::string::npos ? pending_ : pending_.substr(0, at + until.size());
    pending_.erase(0, out.size());
    return out;
  }
  // Everything that arrives within `ms`.
  std::string receiveFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      readSome(static_cast<int>(left));
    }
    std::string out;
    out.swap(pending_);
    return out;
  }
  // Whether the far end hung up (reads fail or report the end).
  bool hungUp(int timeoutMs = 2000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR)) return true;
    char c;
    return ::read(fd_, &c, 1) <= 0;
  }

 private:
  bool readSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    pending_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  int fd_ = -1;
  std::string pending_;
};

// Frames built by hand, byte by byte.
namespace frames {

inline std::string pair(int v) { return {static_cast<char>(v % 256), static_cast<char>((v / 255) % 256)}; }

struct ParamValues {
  int period = 1250, continuous = 0, idleClean = 800, spits = 1, delay = 160, columns = 10, mode = 1;
};

inline std::string params(const ParamValues& p = {}) {
  return "$U" + pair(p.period) + pair(p.continuous) + pair(p.idleClean) + std::string(1, static_cast<char>(p.spits)) +
         pair(p.delay) + pair(p.columns) + std::string(1, static_cast<char>(p.mode)) + "!";
}
inline std::string params(int columns, int mode = 1) {
  ParamValues p;
  p.columns = columns;
  p.mode = mode;
  return params(p);
}
// A data frame: the band, then heads - 1 blank bands.
inline std::string dataFrame(const std::string& band, int heads = 1) {
  return "$N" + band + std::string(band.size() * static_cast<std::size_t>(heads - 1), '\0') + "!";
}

}  // namespace frames

}  // namespace mq::test

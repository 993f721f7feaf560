// .xls (BIFF) workbooks. They are parsed in the marquill-xlsread process and never in ours: a
// fault that a hostile file finds in the parser must end as a failed open here. The reader
// sends every sheet name and cell as text at once (the file is read once), and the sheets are
// served from that copy.
//
// The reader is started with posix_spawn, which execs at once in the child and so is safe in
// a program that has other threads (serial monitors, font locks); a bare fork() followed by
// the parser's allocations and iconv would not be.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exceldata/Workbook.h"
#include "exceldata/XlsStream.h"
#include "platform/Files.h"

extern char** environ;

namespace mq::workbook {
namespace {

// Longer than the reader's own CPU limit, so a stalled reader is what this catches.
constexpr int kTimeoutMs = 90 * 1000;

const std::string kDamaged = "not an .xls workbook or a damaged one";

class XlsSheet : public Sheet {
 public:
  explicit XlsSheet(const xlsstream::Sheet& s) : s_(s) {}
  int32_t rowCount() const override { return static_cast<int32_t>(s_.rows); }
  int32_t columnCount() const override { return static_cast<int32_t>(s_.columns); }
  bool readRow(int32_t row, std::vector<std::string>& cells) override {
    if (row < 0 || static_cast<uint32_t>(row) >= s_.rows || !s_.rowOk[static_cast<size_t>(row)]) return false;
    xlsstream::rowCells(s_, static_cast<uint32_t>(row), cells);
    return true;
  }

 private:
  const xlsstream::Sheet& s_;
};

class XlsWorkbook : public Workbook {
 public:
  explicit XlsWorkbook(xlsstream::Workbook data) : data_(std::move(data)) {}
  const std::vector<std::string>& sheetNames() const override { return data_.names; }
  std::unique_ptr<Sheet> openSheet(std::size_t index, std::string* error) override {
    if (index >= data_.sheets.size()) {
      *error = "the sheet cannot be read";
      return nullptr;
    }
    if (!data_.sheets[index].readable) {
      *error = "the sheet cannot be read (" + data_.sheets[index].reason + ")";
      return nullptr;
    }
    return std::make_unique<XlsSheet>(data_.sheets[index]);
  }

 private:
  xlsstream::Workbook data_;
};

long long nowMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// The reader's stdout, read until a deadline.
class PipeSource : public xlsstream::Source {
 public:
  PipeSource(int fd, long long deadline) : fd_(fd), deadline_(deadline) {}
  std::size_t read(void* buf, std::size_t n) override {
    for (;;) {
      long long left = deadline_ - nowMs();
      if (left <= 0) {
        timedOut_ = true;
        return 0;
      }
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return 0;
      if (r == 0) continue;  // the deadline check above ends it
      ssize_t got = ::read(fd_, buf, n);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
  }
  bool timedOut() const { return timedOut_; }

 private:
  int fd_;
  long long deadline_;
  bool timedOut_ = false;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Waits for the reader to end; kills it first when `kill`. The exit status, or -1.
int reap(pid_t pid, bool kill) {
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, 0);
    if (r == pid) return status;
    if (r < 0 && errno == EINTR) continue;
    return -1;  // ECHILD: someone else reaped it (SIGCHLD ignored); the stream decides.
  }
}

// The same descriptor moved to 3 or above (close-on-exec), so the reader's stdin and stdout are
// set up right even in a program started with its own standard descriptors closed.
int aboveStdio(int fd) {
  if (fd < 0 || fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

std::string statusText(int status) {
  if (WIFSIGNALED(status)) return "its reader was stopped by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "its reader failed with exit status " + std::to_string(WEXITSTATUS(status));
  return "its reader failed";
}

}  // namespace

std::string xlsReaderPath() { return privateFile("marquill-xlsread"); }

std::unique_ptr<Workbook> openXlsWith(const std::string& reader, const std::string& path, int timeoutMs, std::string* error) {
  // Opened here and handed over as the reader's stdin, so the reader never resolves a path and
  // reads exactly the file checked here. O_NONBLOCK: opening a FIFO put in its place never waits.
  Fd file(aboveStdio(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)));
  struct stat st;
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "the file cannot be read";
    return nullptr;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
    *error = "the file is too large";
    return nullptr;
  }
  if (::access(reader.c_str(), X_OK) != 0) {
    *error = "the .xls reader " + reader + " is missing";
    return nullptr;
  }
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) {
    *error = std::string("cannot start the .xls reader: ") + std::strerror(errno);
    return nullptr;
  }
  Fd readEnd(p[0]), writeEnd(aboveStdio(p[1]));
  // A larger pipe lets the reader run ahead instead of waiting on every 64 KiB (best effort).
  ::fcntl(readEnd.get(), F_SETPIPE_SZ, 1 << 20);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, file.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Serial ports and other descriptors the program holds stay out of the reader.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>("marquill-xlsread"), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, reader.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    *error = std::string("cannot start the .xls reader: ") + std::strerror(rc);
    return nullptr;
  }
  writeEnd.reset();
  file.reset();

  PipeSource source(readEnd.get(), nowMs() + timeoutMs);
  xlsstream::Workbook data;
  std::string why;
  const bool decoded = xlsstream::decode(source, data, &why);
  readEnd.reset();
  const int status = reap(pid, !decoded || source.timedOut());
  const bool limited = status != -1 && WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGALRM);
  if (source.timedOut() || limited) {
    *error = kDamaged + " (reading it took too long)";
    return nullptr;
  }
  // A reader killed here for sending garbage is reported by what it sent.
  const bool killedHere = !decoded && status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (status != -1 && !killedHere && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    *error = kDamaged + " (" + statusText(status) + ")";
    return nullptr;
  }
  if (!decoded) {
    *error = kDamaged + " (" + why + ")";
    return nullptr;
  }
  switch (data.outcome) {
    case xlsstream::kOk: return std::make_unique<XlsWorkbook>(std::move(data));
    case xlsstream::kDamaged: *error = kDamaged + " (" + data.reason + ")"; break;
    case xlsstream::kPassword: *error = "the workbook is password-protected; save it without a password to print from it"; break;
    case xlsstream::kNoSheets: *error = "the workbook holds no worksheets (only charts or macros)"; break;
    default:
      *error = "the workbook is in the format of Excel 4.0 or older, which is not read; save it as an Excel 97-2003 (.xls) or .xlsx workbook";
      break;
  }
  return nullptr;
}

std::unique_ptr<Workbook> openXls(const std::string& path, std::string* error) {
  return openXlsWith(xlsReaderPath(), path, kTimeoutMs, error);
}

}  // namespace mq::workbook

#include "platform/Files.h"

#include "platform/Message.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits.h>

namespace mq {

std::string fileErrorText(int err) { return systemError(err).text(); }

std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = fileErrorText(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = say(Msg::FileNotRegular);
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    if (error) *error = say(Msg::FileTooLarge);
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  data.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    ssize_t r = ::read(fd, data.data() + got, data.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  // A file that grew meanwhile is read up to its size at open; one that shrank is cut.
  data.resize(got);
  ::close(fd);
  return data;
}

namespace {

bool setError(std::string* error, int err) {
  if (error) *error = fileErrorText(err);
  return false;
}

bool writeAll(int fd, std::string_view data, int* err) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      *err = w < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// Writes into what is there: a device, a FIFO, a terminal, standard output. Such a target is
// never replaced: a rename over /dev/null would leave a plain file where the device was.
bool writeInPlace(const std::string& path, std::string_view data, std::string* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return setError(error, errno);
  int err = 0;
  if (!writeAll(fd, data, &err)) {
    ::close(fd);
    return setError(error, err);
  }
  if (::close(fd) != 0 && errno != EINTR) return setError(error, errno);
  return true;
}

// The whole file or nothing: a temporary file beside `path`, flushed, renamed over it.
bool replaceFile(const std::string& path, std::string_view data, std::string* error) {
  auto slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmpl = dir + "/." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return setError(error, errno);
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(name.data());
    return setError(error, err);
  };
  int err = 0;
  if (!writeAll(fd, data, &err)) return fail(err);
  if (::fsync(fd) != 0) return fail(errno);
  // Keep the mode of a file being replaced; a new file gets the usual 0644 less the umask.
  struct stat st {};
  mode_t mode;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  if (::close(fd) != 0) {
    err = errno;
    ::unlink(name.data());
    return setError(error, err);
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    err = errno;
    ::unlink(name.data());
    return setError(error, err);
  }
  return true;
}

}  // namespace

bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error) {
  if (path == "-") {
    int err = 0;
    return writeAll(STDOUT_FILENO, data, &err) || setError(error, err);
  }
  // Where the bytes go: a link is followed to the file it names, which is replaced there (the
  // temporary file beside it, so a link into a shared folder stays a link); a link that names
  // nothing yet makes that file.
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) return replaceFile(target, data, error);
      return setError(error, errno);
    }
    if (S_ISREG(st.st_mode)) return replaceFile(target, data, error);
    if (S_ISDIR(st.st_mode)) return setError(error, EISDIR);
    if (!S_ISLNK(st.st_mode)) return writeInPlace(target, data, error);
    // The links of /proc (/dev/stdout, /proc/self/fd/N) name open files, not paths: the stream
    // itself is written, wherever it goes.
    if (target.rfind("/proc/", 0) == 0 || target.rfind("/dev/fd/", 0) == 0) return writeInPlace(target, data, error);
    if (hops >= 40) return setError(error, ELOOP);
    char buf[PATH_MAX];
    ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return setError(error, n < 0 ? errno : ENOENT);
    std::string next(buf, static_cast<size_t>(n));
    if (next.front() != '/') {
      auto slash = target.rfind('/');
      next = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
    }
    target = std::move(next);
  }
}

std::string executableDir() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string p(buf, static_cast<size_t>(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

std::string privateDir() {
#ifdef MARQUILL_PRIVATE_FROM_BIN
  return executableDir() + MARQUILL_PRIVATE_FROM_BIN "/";
#else
  return executableDir();
#endif
}

std::string privateFile(const std::string& name) {
  const std::string beside = executableDir() + name;
  if (fileExists(beside)) return beside;
  const std::string installed = privateDir() + name;
  return fileExists(installed) ? installed : beside;
}

std::string userConfigHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
  return {};
}

std::string userConfigDir() {
  std::string home = userConfigHome();
  return home.empty() ? home : home + "/marquill";
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace mq

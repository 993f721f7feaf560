#include "Serial/Ports.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Files.h"
#include "platform/Gbk.h"

namespace mq {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLockDirs[] = {"/run/lock/", "/var/lock/"};

std::string realPath(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) ? std::string(buf) : p;
}

std::string baseName(const std::string& p) {
  auto slash = p.rfind('/');
  return p.substr(slash == std::string::npos ? 0 : slash + 1);
}

constexpr const char* kStaleLockCleared = "stale lock cleared: exclusive mode left by a program that has ended";
constexpr const char* kExclusiveLeftBehind =
    "exclusive mode left by a program that has ended; it clears when the other end of the line "
    "reopens, or an administrator's program opens the line once";

// A file of /proc, which says it has no size: read up to its end, at most maxBytes.
std::string readProcFile(const char* path, std::size_t maxBytes) {
  std::string out;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[8192];
  while (out.size() < maxBytes) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

bool processAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// ---- lock files of the serial tools: "LCK..ttyUSB0" holding the holder's process id ----------

// The names a lock file of this device may have: its path below /dev with '/' as '_' (pts_3),
// and the last part of the path as well as of the name it was opened by (a bridge's link).
std::vector<std::string> lockFileNames(const std::string& device, const std::string& real) {
  std::vector<std::string> names;
  std::string own = real.rfind("/dev/", 0) == 0 ? real.substr(5) : baseName(real);
  std::replace(own.begin(), own.end(), '/', '_');
  for (const std::string& n : {own, baseName(real), baseName(device)})
    if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return names;
}

// The process id a lock file names: 0 when it names none, -1 when the name is taken by something
// that is no lock file (a link, a FIFO, a folder): nothing a serial tool would write, so nothing
// that holds the port. Never follows a link and never waits on a FIFO.
long lockFilePid(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  char text[64];
  ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  if (std::strpbrk(text, "0123456789")) return std::strtol(text, nullptr, 10);
  if (got == 4) {  // the old binary form
    int32_t binary;
    std::memcpy(&binary, text, 4);
    return binary;
  }
  return 0;
}

bool lockedByLockFile(const std::vector<std::string>& names) {
  for (const char* dir : kLockDirs)
    for (const auto& n : names) {
      long pid = lockFilePid(std::string(dir) + "LCK.." + n);
      if (pid != ::getpid() && processAlive(pid)) return true;
    }
  return false;
}

// Writes our lock file the way that cannot race another program doing the same: a file of our
// own first, then a hard link under the lock's name, which fails when that name exists. The file
// of our own is made new (O_EXCL, never through a link): in the world-writable lock folder a
// file another user made in advance under that name would otherwise become the lock, theirs to
// keep for ever. A lock whose owner is not a live process, or that is no regular file, is
// replaced where we may remove it. Returns the path taken, "" when another live process holds
// it, or when no lock folder can be written (then no lock file is kept: the descriptor's own
// lock still holds).
std::string takeLockFile(const std::string& name, bool* busy) {
  *busy = false;
  static std::atomic<unsigned> serial{0};
  for (const char* dir : kLockDirs) {
    if (::access(dir, W_OK) != 0) continue;
    const std::string lock = std::string(dir) + "LCK.." + name;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
      temp = std::string(dir) + "LTMP." + std::to_string(::getpid()) + "." + std::to_string(serial.fetch_add(1));
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) continue;
    ::fchmod(fd, 0644);  // readable by every serial tool, whatever the umask
    char text[16];
    int len = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    bool written = ::write(fd, text, static_cast<std::size_t>(len)) == len;
    ::close(fd);
    std::string taken;
    for (int attempt = 0; written && attempt < 2 && taken.empty(); ++attempt) {
      if (::link(temp.c_str(), lock.c_str()) == 0) {
        taken = lock;
        break;
      }
      if (errno != EEXIST) break;
      long pid = lockFilePid(lock);
      if (pid == ::getpid() || !processAlive(pid)) {
        if (::unlink(lock.c_str()) != 0) break;  // stale, but another user's: it holds nothing
        continue;
      }
      *busy = true;
      break;
    }
    ::unlink(temp.c_str());
    if (!taken.empty() || *busy) return taken;
  }
  return {};
}

void releaseLockFile(const std::string& path) {
  if (!path.empty() && lockFilePid(path) == ::getpid()) ::unlink(path.c_str());
}

// The lock files this process took, by the descriptor of their device.
std::mutex gLockFilesMutex;
std::map<int, std::string> gLockFiles;

// The majors of the pseudo-terminals' slave side.
bool isPseudoTerminal(const struct stat& st) {
  const unsigned m = major(st.st_rdev);
  return S_ISCHR(st.st_mode) && m >= 136 && m <= 143;
}

// Whether a live process holds an advisory lock (flock) on the file with this identity: the
// kernel's list of locks names them all, also those of programs we could not ask otherwise.
bool flockHeld(const struct stat& st) {
  auto text = readProcFile("/proc/locks", 1 << 20);
  char id[64];
  std::snprintf(id, sizeof id, " %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (line.find("FLOCK") != std::string_view::npos && line.find(id) != std::string_view::npos &&
        line.find("->") == std::string_view::npos)
      return true;
    at = end + 1;
  }
  return false;
}

// Whether a live program holds `device` by a lock: its advisory lock or a lock file.
bool liveHolder(const std::string& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) return true;  // we cannot tell: assume the worst
  if (flockHeld(st)) return true;
  return lockedByLockFile(lockFileNames(device, realPath(device)));
}

// ---- who else has a device open -----------------------------------------------------------

std::vector<std::string> processesWithOpen(const std::string& real) {
  constexpr std::size_t kMaxListed = 8;
  std::vector<std::string> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  const std::string self = std::to_string(::getpid());
  while (dirent* e = ::readdir(proc)) {
    if (out.size() >= kMaxListed) break;
    if (e->d_name[0] < '1' || e->d_name[0] > '9' || self == e->d_name) continue;
    const std::string pidDir = std::string("/proc/") + e->d_name;
    DIR* fds = ::opendir((pidDir + "/fd").c_str());
    if (!fds) continue;
    bool found = false;
    while (dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      char target[PATH_MAX];
      ssize_t n = ::readlinkat(::dirfd(fds), f->d_name, target, sizeof target - 1);
      if (n > 0 && static_cast<size_t>(n) == real.size() && real.compare(0, real.size(), target, n) == 0) {
        found = true;
        break;
      }
    }
    ::closedir(fds);
    if (!found) continue;
    // /proc files have no size to read by: one read of what the name can be.
    char name[64] = {};
    int cfd = ::open((pidDir + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t got = cfd >= 0 ? ::read(cfd, name, sizeof name - 1) : -1;
    if (cfd >= 0) ::close(cfd);
    std::string comm = got > 0 ? std::string(name, static_cast<std::size_t>(got)) : "?";
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
    out.push_back(comm + " (pid " + e->d_name + ")");
  }
  ::closedir(proc);
  return out;
}

// ---- TCP lines -----------------------------------------------------------------------------

struct AddrInfoFree {
  void operator()(addrinfo* a) const {
    if (a) ::freeaddrinfo(a);
  }
};
using Addresses = std::unique_ptr<addrinfo, AddrInfoFree>;

// A name look-up that may take longer than the caller waits: it runs on a thread of its own,
// which frees what it finds if the caller has given up by then.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false, abandoned = false;
  int rc = 0, err = 0;
  addrinfo* result = nullptr;
};

int resolve(const TcpLine& line, Clock::time_point deadline, Addresses* out, int* err, std::string* reason) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
  const std::string service = std::to_string(line.port);
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(line.host.c_str(), service.c_str(), &hints, &found);
  if (rc == 0) {
    out->reset(found);
    return 0;
  }
  // A host name: the look-up may ask a name server, so it gets only the time that is left.
  hints.ai_flags = AI_NUMERICSERV;
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, hints, host = line.host, service] {
      addrinfo* r = nullptr;
      int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &r);
      int e = errno;
      std::lock_guard lock(lookup->mutex);
      if (lookup->abandoned) {
        if (r) ::freeaddrinfo(r);
        return;
      }
      lookup->rc = code;
      lookup->err = e;
      lookup->result = r;
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    *err = e.code().value();
    *reason = std::string("cannot look the host name up: ") + std::strerror(*err);
    return -1;
  }
  std::unique_lock lock(lookup->mutex);
  if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
    lookup->abandoned = true;
    *err = ETIMEDOUT;
    *reason = "the host name was not found in time";
    return -1;
  }
  if (lookup->rc != 0) {
    switch (lookup->rc) {
      case EAI_NONAME:
#ifdef EAI_NODATA
      case EAI_NODATA:
#endif
      case EAI_FAMILY:
        *err = ENXIO;
        *reason = "host name not found";
        break;
      case EAI_SYSTEM:
        *err = lookup->err ? lookup->err : EIO;
        *reason = std::string("host name look-up failed: ") + std::strerror(*err);
        break;
      default:
        *err = EAGAIN;
        *reason = std::string("host name look-up failed: ") + ::gai_strerror(lookup->rc);
        break;
    }
    return -1;
  }
  out->reset(lookup->result);
  return 0;
}

// Keep-alive finds a device server that went away without a word (powered off, cable pulled)
// while the line is quiet; the user time-out does so while output waits for acknowledgement.
// Either ends the connection, which the monitor reports as removed.
constexpr int kKeepIdleS = 10, kKeepIntervalS = 3, kKeepCount = 3;
constexpr unsigned kUserTimeoutMs = 20000;

void setLineOptions(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // frames are small and awaited
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  int idle = kKeepIdleS, interval = kKeepIntervalS, count = kKeepCount;
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  unsigned userTimeout = kUserTimeoutMs;
  ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
}

// One connection attempt to one address, until `deadline`.
int connectTo(const addrinfo& a, Clock::time_point deadline, int* err) {
  int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) {
    *err = errno;
    ::close(fd);
    return -1;
  }
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      *err = ETIMEDOUT;
      ::close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;  // the deadline check above ends it
    int soError = 0;
    socklen_t len = sizeof soError;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    if (soError == 0) return fd;
    *err = soError;
    ::close(fd);
    return -1;
  }
}

// The lock that keeps two programs of this machine off one TCP line. It is named by the address
// connected to and the port, never by the host as the map spells it: "127.1", "localhost",
// "[::ffff:127.0.0.1]" and "0x7f000001" all reach 127.0.0.1 and share its lock. An IPv4 address
// mapped into IPv6 is the IPv4 address it maps.
std::string addressKey(const sockaddr* sa) {
  char text[INET6_ADDRSTRLEN + 16] = "?";
  if (sa->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
    return text;
  }
  const auto* a6 = reinterpret_cast<const sockaddr_in6*>(sa);
  if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr)) {
    ::inet_ntop(AF_INET, &a6->sin6_addr.s6_addr[12], text, sizeof text);
    return text;
  }
  ::inet_ntop(AF_INET6, &a6->sin6_addr, text, sizeof text);
  std::string key = text;
  if (a6->sin6_scope_id) key += "%" + std::to_string(a6->sin6_scope_id);
  return key;
}

// The lock folder of TCP lines: the serial tools' one where it may be written, else the
// temporary folder. "" with *why when there is none to write in.
std::string tcpLockFolder(int* err, std::string* why) {
  for (const char* d : kLockDirs)
    if (::access(d, W_OK) == 0) return d;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/";
  if (::access(dir.c_str(), W_OK) == 0) return dir;
  *err = errno ? errno : EACCES;
  *why = "no lock folder can be written (/run/lock, /var/lock, " + dir + ")";
  return {};
}

std::string tcpLockName(const addrinfo& a, uint16_t port) {
  return "marquill-tcp-" + addressKey(a.ai_addr) + "-" + std::to_string(port) + ".lock";
}

// The lock file's descriptor, opened without following links or waiting on a FIFO and, where it
// exists, without creating (a file of another user in a sticky folder may only be opened so).
// Anything but a regular file under that name is refused: it is no lock of ours.
int openTcpLock(const std::string& path, bool create, int* err) {
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0 && errno == ENOENT && create) {
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) ::fchmod(fd, 0644);
    else if (errno == EEXIST) fd = ::open(path.c_str(), flags);
  }
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *err = EINVAL;
    return -1;
  }
  return fd;
}

// Takes the lock of one address. -1 with *err EBUSY when another program holds it, or another
// errno and *why when no lock can be had: then the line is not opened at all.
int takeTcpLock(const std::string& path, int* err, std::string* why) {
  // The holder removes the lock file when it is done; a lock taken on a file that was removed
  // (or replaced) meanwhile is no lock, so it is taken again on the file the name has now.
  for (int attempt = 0; attempt < 4; ++attempt) {
    int e = 0;
    int fd = openTcpLock(path, true, &e);
    if (fd < 0) {
      *err = e;
      *why = "cannot make the lock file " + path + ": " +
             (e == EINVAL ? std::string("it is not a regular file") : std::strerror(e));
      return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      e = errno;
      ::close(fd);
      *err = e == EWOULDBLOCK ? EBUSY : e;
      *why = e == EWOULDBLOCK ? "in use by another program" : "cannot lock " + path + ": " + std::strerror(e);
      return -1;
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return fd;
    ::close(fd);
  }
  *err = EAGAIN;
  *why = "the lock file " + path + " keeps changing";
  return -1;
}

void releaseTcpLock(int& fd, std::string& path) {
  if (fd < 0) return;
  // Removed while still locked, so nobody can take the lock on the old file and think it holds
  // the line (see takeTcpLock). Another user's file in the lock folder stays where it is.
  ::unlink(path.c_str());
  ::close(fd);
  fd = -1;
  path.clear();
}

bool tcpLineHeldElsewhere(const TcpLine& line) {
  Addresses addresses;
  int err = 0;
  std::string why;
  if (resolve(line, Clock::now() + std::chrono::milliseconds(500), &addresses, &err, &why) != 0) return false;
  const std::string dir = tcpLockFolder(&err, &why);
  if (dir.empty()) return false;
  for (const addrinfo* a = addresses.get(); a; a = a->ai_next) {
    int fd = openTcpLock(dir + tcpLockName(*a, line.port), false, &err);
    if (fd < 0) continue;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (held) return true;
  }
  return false;
}

}  // namespace

int openSerialDevice(const std::string& device, int* error, std::string* note) {
  auto failWith = [&](int fd, int err) {
    if (fd >= 0) ::close(fd);
    if (error) *error = err;
    return -1;
  };
  if (note) note->clear();
  if (device.empty()) return failWith(-1, ENOENT);
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno == ENODEV || errno == EIO ? ENXIO : errno;
    // A pseudo-terminal left in exclusive mode by a program that has ended refuses everybody
    // but an administrator until its other end closes. Say so, rather than name a holder that
    // is not there.
    if (err == EBUSY && note && !liveHolder(device)) *note = kExclusiveLeftBehind;
    return failWith(-1, err);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd)) return failWith(fd, ENOTTY);
  // A port node without a UART opens, but every line operation then fails with EIO.
  int bits = 0;
  if (::ioctl(fd, TIOCMGET, &bits) != 0 && errno == EIO) return failWith(fd, ENXIO);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return failWith(fd, errno == EWOULDBLOCK ? EBUSY : errno);
  const std::string real = realPath(device);
  const auto names = lockFileNames(device, real);
  if (lockedByLockFile(names)) return failWith(fd, EBUSY);
  // Exclusive mode keeps other programs out, but not one with administrator rights: look first.
  // On a serial port the mode ends with the last program that has the port open, so it always
  // means a live holder. A pseudo-terminal keeps it as long as its other end is open (the
  // simulator's, a bridge's), also after the program that set it was killed: there only a live
  // lock says the line is held, and a mode with none behind it is cleared.
  const bool pty = isPseudoTerminal(st);
  int exclusive = 0;
  if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) {
    if (!pty) return failWith(fd, EBUSY);
    ::ioctl(fd, TIOCNXCL);
    if (note) *note = kStaleLockCleared;
  }
  bool busy = false;
  std::string lockFile = takeLockFile(names.front(), &busy);
  if (busy) return failWith(fd, EBUSY);
  // Not on a pseudo-terminal, for the reason above: a crash would leave the line locked.
  if (!pty && ::ioctl(fd, TIOCEXCL) != 0) {
    int err = errno;
    releaseLockFile(lockFile);
    return failWith(fd, err);
  }
  if (!lockFile.empty()) {
    std::lock_guard lock(gLockFilesMutex);
    gLockFiles[fd] = lockFile;
  }
  return fd;
}

void closeSerialDevice(int fd) {
  if (fd < 0) return;
  std::string lockFile;
  {
    std::lock_guard lock(gLockFilesMutex);
    if (auto it = gLockFiles.find(fd); it != gLockFiles.end()) {
      lockFile = it->second;
      gLockFiles.erase(it);
    }
  }
  releaseLockFile(lockFile);
  ::ioctl(fd, TIOCNXCL);
  ::close(fd);
}

TcpConnection openTcpLine(const TcpLine& line, std::chrono::milliseconds timeout, int* error, std::string* reason) {
  const auto deadline = Clock::now() + timeout;
  TcpConnection c;
  int err = 0;
  std::string why;
  auto fail = [&](int e, std::string text) {
    closeTcpLine(c);
    if (error) *error = e;
    if (reason) *reason = std::move(text);
    return TcpConnection{};
  };
  Addresses addresses;
  if (resolve(line, deadline, &addresses, &err, &why) != 0) return fail(err, why);
  const std::string dir = tcpLockFolder(&err, &why);
  if (dir.empty()) return fail(err, why);
  // Each address is locked before it is connected to, so a device server's session is never
  // disturbed by a second program of this machine; no lock, no connection.
  err = EHOSTUNREACH;
  for (const addrinfo* a = addresses.get(); a; a = a->ai_next) {
    const std::string path = dir + tcpLockName(*a, line.port);
    int lockErr = 0;
    c.lock = takeTcpLock(path, &lockErr, &why);
    if (c.lock < 0) return fail(lockErr, why);
    c.lockPath = path;
    c.fd = connectTo(*a, deadline, &err);
    if (c.fd >= 0) break;
    releaseTcpLock(c.lock, c.lockPath);
    if (err == ETIMEDOUT) break;  // the time is spent
  }
  if (c.fd < 0) {
    switch (err) {
      case ECONNREFUSED: return fail(err, "connection refused");
      case ETIMEDOUT: return fail(err, "no answer within " + std::to_string(timeout.count()) + " ms");
      default: return fail(err, std::strerror(err));
    }
  }
  setLineOptions(c.fd);
  return c;
}

void closeTcpLine(TcpConnection& c) {
  if (c.fd >= 0) ::close(c.fd);
  releaseTcpLock(c.lock, c.lockPath);
  c = {};
}

std::string openErrorText(const std::string& name, int error) {
  std::string what;
  switch (error) {
    case 0: return {};
    case EBUSY: what = "in use by another program"; break;
    case ENOENT: what = "no such device"; break;
    case ENOTTY: what = "not a serial device"; break;
    case ENXIO: what = "no serial port hardware behind it"; break;
    case EACCES:
    case EPERM: what = "no permission (is the user in the dialout group?)"; break;
    default: what = std::strerror(error); break;
  }
  return (name.empty() ? std::string("no device") : name) + ": " + what;
}

Message openErrorMessage(int error) {
  switch (error) {
    case EBUSY: return msg(Msg::PortBusy);
    case ENOENT: return msg(Msg::PortNoDevice);
    case ENOTTY: return msg(Msg::PortNotSerial);
    case ENXIO: return msg(Msg::PortNoHardware);
    case EACCES:
    case EPERM: return msg(Msg::PortNoPermission);
    case ECONNREFUSED: return msg(Msg::PortRefused);
    case ETIMEDOUT: return msg(Msg::PortTimedOut);
    case EHOSTUNREACH:
    case ENETUNREACH: return msg(Msg::PortUnreachable);
    case ECONNRESET: return msg(Msg::PortReset);
    default: return msg(Msg::PortSystemError, error);
  }
}

std::string openErrorWords(int error) { return utf8ToGbkLossy(openErrorMessage(error).text()); }

std::optional<Message> noPermissionAdvice(int error) {
  if (error != EACCES && error != EPERM) return std::nullopt;
  return msg(Msg::PortNoPermissionAdvice);
}

std::string noPermissionMessage(int error) {
  const auto advice = noPermissionAdvice(error);
  return advice ? utf8ToGbkLossy(advice->text()) : std::string();
}

const char* portStateName(PortState state) {
  switch (state) {
    case PortState::Free: return "free";
    case PortState::InUse: return "in use";
    case PortState::NoPermission: return "no permission";
    case PortState::Network: return "tcp line";
    case PortState::Present: return "present";
  }
  return "?";
}

namespace {

// The ports of [first, last] that the map names, in order: a TCP line as it stands, a device as
// `look` finds it (nothing when it is no port to list).
template <class Look>
std::vector<PortInfo> eachMappedPort(const PortMap& map, int32_t first, int32_t last, Look look) {
  std::vector<PortInfo> out;
  first = std::max(first, PortMap::kFirstPort);
  last = std::min(last, PortMap::kLastPort);
  for (int32_t n = first; n <= last; ++n) {
    auto device = map.device(n);
    if (!device) continue;
    if (auto line = parseTcpLine(*device)) {
      out.push_back({n, *device, tcpLineHeldElsewhere(*line) ? PortState::InUse : PortState::Network, {}});
      continue;
    }
    if (auto port = look(n, *device)) out.push_back(std::move(*port));
  }
  return out;
}

}  // namespace

std::vector<PortInfo> listPorts(const PortMap& map, int32_t first, int32_t last) {
  return eachMappedPort(map, first, last, [](int32_t n, const std::string& device) -> std::optional<PortInfo> {
    int err = 0;
    int fd = openSerialDevice(device, &err);
    PortState state;
    if (fd >= 0) {
      closeSerialDevice(fd);
      state = PortState::Free;
    } else if (err == EBUSY) {
      state = PortState::InUse;
    } else if (err == EACCES || err == EPERM) {
      // The port exists but this user may not open it: usually a missing "dialout" membership.
      // A port node without hardware says so in sysfs ("type" 0), readable by everyone.
      const std::string real = realPath(device);
      auto type = readFile("/sys/class/tty/" + real.substr(real.rfind('/') + 1) + "/type", 32);
      if (type && std::strtol(type->c_str(), nullptr, 10) == 0) return std::nullopt;
      state = PortState::NoPermission;
    } else {
      return std::nullopt;
    }
    return PortInfo{n, device, state, processesWithOpen(realPath(device))};
  });
}

std::vector<PortInfo> lookAtPorts(const PortMap& map, int32_t first, int32_t last) {
  return eachMappedPort(map, first, last, [](int32_t n, const std::string& device) -> std::optional<PortInfo> {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;
    const std::string real = realPath(device);
    // The kernel's entry of the device: a tty's lies under .../tty/NAME. Pseudo-terminals
    // (majors 136 to 143) have none.
    const std::string entry =
        "/sys/dev/char/" + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    if (::access(entry.c_str(), F_OK) == 0) {
      const std::string sys = realPath(entry);
      if (sys.find("/tty/") == std::string::npos) return std::nullopt;          // not a terminal device
      if (::access((sys + "/device").c_str(), F_OK) != 0) return std::nullopt;  // a console, a tty of no port
      auto type = readFile(sys + "/type", 32);
      if (type && std::strtol(type->c_str(), nullptr, 10) == 0) return std::nullopt;  // a port node without a UART
    } else if (major(st.st_rdev) < 136 || major(st.st_rdev) > 143) {
      return std::nullopt;
    }
    PortState state = PortState::Present;
    if (lockedByLockFile(lockFileNames(device, real))) state = PortState::InUse;
    else if (::access(device.c_str(), R_OK | W_OK) != 0) state = PortState::NoPermission;
    return PortInfo{n, device, state, processesWithOpen(real)};
  });
}

}  // namespace mq

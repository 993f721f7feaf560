#include "Serial/Ports.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/Files.h"

namespace mq {
namespace {

std::string realPath(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) ? std::string(buf) : p;
}

bool processAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The lock files of the serial tools ("LCK..ttyUSB0" with the holder's process id in it).
bool lockedByLockFile(const std::string& device) {
  auto slash = device.rfind('/');
  std::string base = device.substr(slash == std::string::npos ? 0 : slash + 1);
  for (const char* dir : {"/run/lock/", "/var/lock/"}) {
    auto text = readFile(std::string(dir) + "LCK.." + base, 64);
    if (!text || text->empty()) continue;
    long pid = 0;
    if (text->find_first_of("0123456789") != std::string::npos) {
      pid = std::strtol(text->c_str(), nullptr, 10);
    } else if (text->size() == 4) {  // the old binary form
      int32_t binary;
      std::memcpy(&binary, text->data(), 4);
      pid = binary;
    }
    if (pid != ::getpid() && processAlive(pid)) return true;
  }
  return false;
}

// Whether another process has the device open (as far as this user may look).
bool openElsewhere(const std::string& device) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  const std::string self = std::to_string(::getpid());
  bool found = false;
  while (!found) {
    dirent* e = ::readdir(proc);
    if (!e) break;
    if (e->d_name[0] < '1' || e->d_name[0] > '9' || self == e->d_name) continue;
    std::string fdDir = std::string("/proc/") + e->d_name + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (!fds) continue;
    while (dirent* f = ::readdir(fds)) {
      if (f->d_name[0] == '.') continue;
      char target[PATH_MAX];
      ssize_t n = ::readlinkat(::dirfd(fds), f->d_name, target, sizeof target - 1);
      if (n > 0 && static_cast<size_t>(n) == device.size() && device.compare(0, device.size(), target, n) == 0) {
        found = true;
        break;
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return found;
}

}  // namespace

int openSerialDevice(const std::string& device, int* error) {
  auto failWith = [&](int fd, int err) {
    if (fd >= 0) ::close(fd);
    if (error) *error = err;
    return -1;
  };
  if (device.empty()) return failWith(-1, ENOENT);
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failWith(-1, errno == ENODEV || errno == EIO ? ENXIO : errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd)) return failWith(fd, ENOTTY);
  // A port node without a UART opens, but every line operation then fails with EIO.
  int bits = 0;
  if (::ioctl(fd, TIOCMGET, &bits) != 0 && errno == EIO) return failWith(fd, ENXIO);
  // Exclusive mode keeps other programs out, but not one with administrator rights: look first.
  int exclusive = 0;
  if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) return failWith(fd, EBUSY);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return failWith(fd, errno == EWOULDBLOCK ? EBUSY : errno);
  const std::string real = realPath(device);
  if (lockedByLockFile(real) || openElsewhere(real)) return failWith(fd, EBUSY);
  if (::ioctl(fd, TIOCEXCL) != 0) return failWith(fd, errno);
  return fd;
}

void closeSerialDevice(int fd) {
  if (fd < 0) return;
  ::ioctl(fd, TIOCNXCL);
  ::close(fd);
}

const char* portStateName(PortState state) {
  switch (state) {
    case PortState::Free: return "free";
    case PortState::InUse: return "in use";
    case PortState::NoPermission: return "no permission";
  }
  return "?";
}

std::vector<PortInfo> listPorts(const PortMap& map, int32_t first, int32_t last) {
  std::vector<PortInfo> out;
  first = std::max(first, PortMap::kFirstPort);
  last = std::min(last, PortMap::kLastPort);
  for (int32_t n = first; n <= last; ++n) {
    auto device = map.device(n);
    if (!device) continue;
    int err = 0;
    int fd = openSerialDevice(*device, &err);
    PortState state;
    if (fd >= 0) {
      closeSerialDevice(fd);
      state = PortState::Free;
    } else if (err == EBUSY) {
      state = PortState::InUse;
    } else if (err == EACCES || err == EPERM) {
      // The port exists but this user may not open it: usually a missing "dialout" membership.
      // A port node without hardware says so in sysfs ("type" 0), readable by everyone.
      const std::string real = realPath(*device);
      auto type = readFile("/sys/class/tty/" + real.substr(real.rfind('/') + 1) + "/type", 32);
      if (type && std::strtol(type->c_str(), nullptr, 10) == 0) continue;
      state = PortState::NoPermission;
    } else {
      continue;
    }
    out.push_back({n, *device, state});
  }
  return out;
}

}  // namespace mq

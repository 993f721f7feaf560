#include "AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

namespace mq::barvel {

bool writeFileWhole(const char* path, const uint8_t* data, size_t size, std::string& error) {
  const FilePart part{data, size};
  return writeFileWhole(path, &part, 1, error);
}

bool writeFileWhole(const char* path, const FilePart* parts, size_t count, std::string& error) {
  std::string tmp = path;
  tmp += ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) {
    error = std::string("cannot create a file beside ") + path + ": " + std::strerror(errno);
    return false;
  }
  // A file that is replaced keeps its permissions; a new one is the owner's only.
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600)
    fchmod(fd, st.st_mode & 07777);

  // One writev for the whole content; a short write continues where it stopped.
  std::vector<iovec> iov(count);
  for (size_t k = 0; k < count; ++k) iov[k] = {const_cast<void*>(parts[k].data), parts[k].size};
  bool ok = true;
  size_t first = 0;
  while (ok && first < iov.size()) {
    const int n = static_cast<int>(std::min<size_t>(iov.size() - first, IOV_MAX));
    ssize_t done = writev(fd, iov.data() + first, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      ok = false;
      break;
    }
    while (first < iov.size() && static_cast<size_t>(done) >= iov[first].iov_len) {
      done -= static_cast<ssize_t>(iov[first].iov_len);
      ++first;
    }
    if (first < iov.size() && done > 0) {
      iov[first].iov_base = static_cast<uint8_t*>(iov[first].iov_base) + done;
      iov[first].iov_len -= static_cast<size_t>(done);
    }
  }
  if (!ok) error = std::string("cannot write ") + path + ": " + std::strerror(errno);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = std::string("cannot write ") + path + ": " + std::strerror(errno);
  }
  if (ok && rename(tmp.c_str(), path) != 0) {
    ok = false;
    error = std::string("cannot replace ") + path + ": " + std::strerror(errno);
  }
  if (!ok) unlink(tmp.c_str());
  return ok;
}

}  // namespace mq::barvel

#include "AtomicFile.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <limits.h>
#include <sys/uio.h>
#include <sys/resource.h>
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

namespace {

// Writes all of `iov` at offset 0 of fd; false on any failure.
bool writeAllAt(int fd, std::vector<iovec> iov) {
  size_t first = 0;
  off_t offset = 0;
  while (first < iov.size()) {
    const int n = static_cast<int>(std::min<size_t>(iov.size() - first, IOV_MAX));
    ssize_t done = pwritev(fd, iov.data() + first, n, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    offset += done;
    while (first < iov.size() && static_cast<size_t>(done) >= iov[first].iov_len) {
      done -= static_cast<ssize_t>(iov[first].iov_len);
      ++first;
    }
    if (first < iov.size() && done > 0) {
      iov[first].iov_base = static_cast<uint8_t*>(iov[first].iov_base) + done;
      iov[first].iov_len -= static_cast<size_t>(done);
    }
  }
  return true;
}

enum class InPlace { Done, Failed, NotPossible };

// Rewrites an existing regular file in place, with every block it needs reserved first: once the
// reservation holds, the write cannot run out of room, so a full disk, a quota or a size limit fails
// before the old content is touched. This spares the new inode, directory entry and rename of a
// replacement, which cost more than the whole barcode. A file system without reservations, a
// linked or special file, or a path that is not there goes the replacement way instead.
InPlace rewriteInPlace(const char* path, const std::vector<iovec>& iov, size_t total, std::string& error) {
  const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return InPlace::NotPossible;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    close(fd);
    return InPlace::NotPossible;
  }
  auto fail = [&](const char* what) {
    error = std::string(what) + path + ": " + std::strerror(errno);
    close(fd);
    return InPlace::Failed;
  };
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && total > limit.rlim_cur) {
    errno = EFBIG;
    return fail("cannot write ");
  }
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(total)) != 0) {
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return fail("cannot write ");
    close(fd);
    return InPlace::NotPossible;
  }
  if (!writeAllAt(fd, iov) || ftruncate(fd, static_cast<off_t>(total)) != 0 || close(fd) != 0) {
    // Only an I/O error gets here, after the old content was touched: remove the damaged file
    // rather than leave it half written.
    error = std::string("cannot write ") + path + ": " + std::strerror(errno);
    unlink(path);
    return InPlace::Failed;
  }
  return InPlace::Done;
}

}  // namespace

bool writeFileWhole(const char* path, const FilePart* parts, size_t count, std::string& error) {
  std::vector<iovec> all(count);
  size_t total = 0;
  for (size_t k = 0; k < count; ++k) {
    all[k] = {const_cast<void*>(parts[k].data), parts[k].size};
    total += parts[k].size;
  }
  switch (rewriteInPlace(path, all, total, error)) {
    case InPlace::Done: return true;
    case InPlace::Failed: return false;
    case InPlace::NotPossible: break;
  }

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

  bool ok = writeAllAt(fd, all);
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

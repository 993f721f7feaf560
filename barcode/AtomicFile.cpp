#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mq::barvel {

bool writeFileWhole(const char* path, const uint8_t* data, size_t size, std::string& error) {
  std::string tmp = path;
  tmp += ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) {
    error = std::string("cannot create a file beside ") + path + ": " + std::strerror(errno);
    return false;
  }
  // A file that is replaced keeps its permissions; a new one is the owner's only.
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);

  bool ok = true;
  for (size_t done = 0; ok && done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      ok = false;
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

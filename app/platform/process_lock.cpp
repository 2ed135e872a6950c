#include "platform/process_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Opens the lock file without following a link and without waiting on a
// FIFO. Writable where it may be: a flock on a network file system is a
// POSIX lock there, which needs a descriptor open for writing. A folder the
// user may only read still takes the lock on a file it already holds.
int OpenLockFile(const std::string& path) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  return ::open(path.c_str(), O_RDONLY | kFlags);
}

}  // namespace

ProcessLock LockForProcessLifetime(const std::string& path, std::string* problem) {
  const int fd = OpenLockFile(path);
  if (fd < 0) {
    *problem = path + ": " + std::strerror(errno);
    return ProcessLock::kUnavailable;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *problem = path + ": it is not a regular file";
    ::close(fd);
    return ProcessLock::kUnavailable;
  }
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked == 0) {
    // Kept open on purpose: the lock goes when the process does.
    return ProcessLock::kTaken;
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return ProcessLock::kHeldElsewhere;
  *problem = path + ": " + std::strerror(error);
  return ProcessLock::kUnavailable;
}

}  // namespace platform

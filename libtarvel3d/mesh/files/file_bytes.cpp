#include "mesh/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "mesh/files/file_failure.h"

namespace meshio {

FileBytes::~FileBytes() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileBytes::Open(const char* path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fileSize_ = 0;
  size_ = 0;
  if (path == nullptr) return false;
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none
  // comes. On a regular file the flag changes nothing.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    NoteSystemFailure("cannot open", path, errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    NoteFailure(std::string(path) + " is not a regular file");
    ::close(fd);
    return false;
  }
  fd_ = fd;
  fileSize_ = static_cast<uint64_t>(info.st_size);
  return true;
}

bool FileBytes::ReadPrefix(uint64_t n) {
  if (fd_ < 0) return false;
  if (n > fileSize_) n = fileSize_;
  if (n <= size_) return true;
  std::unique_ptr<char[]> grown(new (std::nothrow) char[n + 1]);
  if (grown == nullptr) {
    NoteFailure("out of memory");
    return false;
  }
  std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  while (size_ < n) {
    const ssize_t got = ::pread(fd_, data_.get() + size_, n - size_, static_cast<off_t>(size_));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      NoteSystemFailure("cannot read", "the file", errno);
      return false;
    }
    if (got == 0) break;  // the file shrank since it was opened: what is there is the file
    size_ += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace meshio

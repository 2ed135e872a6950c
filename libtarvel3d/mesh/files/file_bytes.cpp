#include "mesh/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace meshio {

namespace {

// Closes the descriptor on every path out of Load.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool FileBytes::Load(const char* path) {
  data_.reset();
  size_ = 0;
  if (path == nullptr) return false;
  Descriptor file{::open(path, O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return false;
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
  const size_t expected = static_cast<size_t>(info.st_size);
  // One spare byte keeps the buffer non-null for an empty file.
  data_.reset(new (std::nothrow) char[expected + 1]);
  if (data_ == nullptr) return false;
  size_t got = 0;
  while (got < expected) {
    const ssize_t n = ::read(file.fd, data_.get() + got, expected - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      data_.reset();
      return false;
    }
    if (n == 0) break;  // the file shrank since fstat: what is there is the file
    got += static_cast<size_t>(n);
  }
  size_ = got;
  return true;
}

}  // namespace meshio

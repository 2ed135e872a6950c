#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "camhub.h"

namespace ulvo {

namespace {

// Closes the descriptor on every path out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// What stands in the place of a regular file, told to the user.
std::string NotRegularProblem(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  return "it is not a regular file";
}

// A descriptor of the regular file, or -1 with *problem (when given) saying
// why. O_NONBLOCK keeps open() from waiting on a FIFO; on a regular file it
// changes nothing.
int OpenRegular(const std::string& fileName, std::string* problem = nullptr) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (problem != nullptr) *problem = errno == ENOENT ? "the file is missing" : std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    if (problem != nullptr) *problem = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    if (problem != nullptr) *problem = NotRegularProblem(info.st_mode);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FileRead ReadRegularFile(const std::string& fileName, std::string& text) {
  const Descriptor file{OpenRegular(fileName)};
  if (file.fd < 0) return FileRead::kCannotOpen;
  text.clear();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileRead::kReadError;
    if (n == 0) return FileRead::kRead;
    text.append(buffer, static_cast<size_t>(n));
  }
}

bool CanOpenRegularFile(const std::string& fileName) { return Descriptor{OpenRegular(fileName)}.fd >= 0; }

std::string RegularFileProblem(const std::string& fileName) {
  std::string problem;
  const Descriptor file{OpenRegular(fileName, &problem)};
  return problem;
}

}  // namespace ulvo

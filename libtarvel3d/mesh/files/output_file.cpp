#include "mesh/files/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace meshio {

namespace {

constexpr size_t kBufferBytes = 1 << 20;

}  // namespace

OutputFile::OutputFile() : buffer_(new char[kBufferBytes]) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::Open(const char* path) {
  if (path == nullptr) return false;
  fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  used_ = 0;
  failed_ = fd_ < 0;
  return fd_ >= 0;
}

void OutputFile::Flush() {
  size_t done = 0;
  while (!failed_ && done < used_) {
    const ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  used_ = 0;
}

char* OutputFile::Room(size_t n) {
  if (kBufferBytes - used_ < n) Flush();
  return buffer_.get() + used_;
}

void OutputFile::Write(const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    if (used_ == kBufferBytes) Flush();
    const size_t step = n < kBufferBytes - used_ ? n : kBufferBytes - used_;
    std::memcpy(buffer_.get() + used_, p, step);
    used_ += step;
    p += step;
    n -= step;
  }
}

void OutputFile::Text(const char* text) { Write(text, std::strlen(text)); }

bool OutputFile::Close() {
  if (fd_ < 0) return false;
  Flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

}  // namespace meshio

#include "mesh/files/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace meshio {

namespace {

// Names taken by other files (a crashed run's leftovers) are passed over.
constexpr int kNameAttempts = 100;

// Tells apart the new files of concurrent writers in one process.
std::atomic<unsigned> nextNumber{0};

std::string TemporaryName(const std::string& destination) {
  return destination + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(nextNumber++);
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Begin(const char* path) {
  Abandon();
  struct stat existing {};
  const bool exists = ::stat(path, &existing) == 0;
  if (exists ? !S_ISREG(existing.st_mode) : errno != ENOENT) return false;
  // A symbolic link stays in place; the file it leads to is replaced, as a
  // write in place would have changed that file.
  std::unique_ptr<char, decltype(&std::free)> resolved(exists ? ::realpath(path, nullptr) : nullptr,
                                                       &std::free);
  destination_ = resolved != nullptr ? resolved.get() : path;
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    temporary_ = TemporaryName(destination_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temporary_.clear();
    return false;
  }
  // The replacement keeps the permissions the user gave the old file.
  if (exists) ::fchmod(fd_, existing.st_mode & 07777);
  return true;
}

bool FileReplacement::Commit() {
  if (fd_ < 0) return false;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed || std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    Abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

void FileReplacement::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace meshio

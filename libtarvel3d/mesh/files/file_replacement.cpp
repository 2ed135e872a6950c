#include "mesh/files/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "mesh/files/file_failure.h"
#include "tarvel3d/file_replacement.h"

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

bool FileReplacement::Fail(const std::string& what, const std::string& name) {
  error_ = "cannot " + what + " " + name + ": " + std::strerror(errno);
  NoteFailure(error_);
  Abandon();
  return false;
}

bool FileReplacement::Begin(const char* path) {
  Abandon();
  error_.clear();
  struct stat existing {};
  const bool exists = ::stat(path, &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    error_ = std::string("cannot replace ") + path + ": it is not a regular file";
    NoteFailure(error_);
    return false;
  }
  if (!exists && errno != ENOENT) return Fail("replace", path);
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
    return Fail("create a file beside", destination_);
  }
  // The replacement keeps the permissions the user gave the old file.
  if (exists) ::fchmod(fd_, existing.st_mode & 07777);
  return true;
}

bool FileReplacement::Commit() {
  if (fd_ < 0) return false;
  if (::fsync(fd_) != 0) return Fail("flush", temporary_);
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed) return Fail("close", temporary_);
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    return Fail("rename " + temporary_ + " to", destination_);
  }
  temporary_.clear();
  return true;
}

void FileReplacement::Abandon() {
  const int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  errno = saved;
}

}  // namespace meshio

bool ReplaceFileContent(const std::string& path, const std::function<void(const std::string& newPath)>& write,
                        std::string& error) {
  meshio::FileReplacement file;
  try {
    if (file.Begin(path.c_str())) {
      write(file.temporaryPath());
      if (file.Commit()) return true;
    }
    error = file.error();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "cannot replace " + path + ": the writer failed";
  }
  return false;
}

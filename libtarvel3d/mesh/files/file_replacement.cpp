#include "mesh/files/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>

#include "mesh/files/file_failure.h"
#include "tarvel3d/file_replacement.h"

namespace meshio {

namespace {

// Names taken by other files (a crashed run's leftovers) are passed over.
constexpr int kNameAttempts = 100;

// Tells apart the new files of concurrent writers in one process.
std::atomic<unsigned> nextNumber{0};

// A new file is named <destination>.partial-<pid>-<n>.
constexpr char kPartialMark[] = ".partial-";

std::string TemporaryName(const std::string& destination) {
  return destination + kPartialMark + std::to_string(::getpid()) + "-" + std::to_string(nextNumber++);
}

// Reads the digits at p as a number below limit; false without digits or
// beyond the limit. p moves past them.
bool ReadNumber(const char*& p, unsigned long long limit, unsigned long long* value) {
  const char* start = p;
  *value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    *value = *value * 10 + static_cast<unsigned>(*p - '0');
    if (*value >= limit) return false;
  }
  return p != start;
}

// The writer's process id in name when name is <base>.partial-<pid>-<n>
// exactly; 0 for every other name.
pid_t PartialOwner(const char* name, const std::string& base) {
  const std::string prefix = base + kPartialMark;
  if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
  const char* p = name + prefix.size();
  unsigned long long pid = 0;
  unsigned long long number = 0;
  constexpr unsigned long long kPidLimit = 1ull << 31;
  if (!ReadNumber(p, kPidLimit, &pid) || *p++ != '-') return 0;
  if (!ReadNumber(p, ~0ull / 10, &number) || *p != '\0') return 0;
  return static_cast<pid_t>(pid);
}

// Signal 0 only asks whether the process exists; EPERM means it does, under
// another user.
bool ProcessRuns(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

void RemoveDeadPartials(const std::string& destination) {
  const int saved = errno;
  const size_t slash = destination.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : destination.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir != nullptr) {
    while (const dirent* entry = ::readdir(dir)) {
      const pid_t owner = PartialOwner(entry->d_name, base);
      struct stat info {};
      // Only the regular files that our writers make, never a folder or
      // a link someone gave such a name.
      if (owner <= 0 || ProcessRuns(owner) ||
          ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        continue;
      }
      if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) {
        std::cout << "Removed " << folder << entry->d_name << ", left by a save that did not end"
                  << std::endl;
      }
    }
    ::closedir(dir);
  }
  errno = saved;
}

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
  RemoveDeadPartials(destination_);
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

void RemoveDeadSaveLeftovers(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  meshio::RemoveDeadPartials(resolved != nullptr ? resolved.get() : path);
}

#include "mesh/files/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>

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

// The file names (without folder; unique in this process by their number)
// of the new files this process's replacements write now. A remover asks
// this list about a file named with this process's id instead of trying
// its lock: where a flock is a POSIX lock (NFS) a process never meets its
// own lock, and closing the descriptor that tried it would let go of it.
// Written by Begin, Commit and Abandon, read by RemoveDeadPartials, on any
// thread, under mutex; made at first use, as saves run from static
// initialisers too.
struct RunningSaves {
  std::mutex mutex;
  std::set<std::string> names;
};

RunningSaves& Running() {
  static RunningSaves running;
  return running;
}

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void MarkRunning(const std::string& path, bool running) {
  RunningSaves& saves = Running();
  const std::lock_guard<std::mutex> hold(saves.mutex);
  if (running) {
    saves.names.insert(FileName(path));
  } else {
    saves.names.erase(FileName(path));
  }
}

bool IsRunning(const char* name) {
  RunningSaves& saves = Running();
  const std::lock_guard<std::mutex> hold(saves.mutex);
  return saves.names.count(name) != 0;
}

// Reads the digits at p as a number below limit, written as std::to_string
// writes it; false without digits, with a leading zero or beyond the limit.
// p moves past them.
bool ReadNumber(const char*& p, unsigned long long limit, unsigned long long* value) {
  const char* start = p;
  *value = 0;
  if (p[0] == '0' && p[1] >= '0' && p[1] <= '9') return false;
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

// Whether the save that named a file with pid may still be writing it.
// Signal 0 only asks whether another process exists; EPERM means it does,
// under another user. This process's own id says nothing about the file:
// an earlier process of the same id (killed, then the program started
// again under that id, as a container's first process is) may have left it.
bool WriterMayRun(pid_t pid, const char* name) {
  if (pid == ::getpid()) return IsRunning(name);
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Whether descriptor fd is the file that name in folder dir stands for now.
bool NamesFile(int dir, const char* name, int fd) {
  struct stat named {};
  struct stat opened {};
  return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Removes the regular file name of folder dir unless a writer holds its lock.
// The lock is tried without waiting and kept until the name is gone, so a
// writer that takes it meanwhile finds its file unnamed and starts another.
// Opened without following a link and without waiting for a FIFO's writer.
bool RemoveUnlocked(int dir, const char* name) {
  struct stat info {};
  if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool removed =
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesFile(dir, name, fd) && ::unlinkat(dir, name, 0) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

void RemoveDeadPartials(const std::string& destination) {
  const int saved = errno;
  const size_t slash = destination.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : destination.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir != nullptr) {
    while (const dirent* entry = ::readdir(dir)) {
      // A writer whose process this one cannot see (another PID namespace,
      // another machine on a network folder) is known by its lock alone.
      const pid_t owner = PartialOwner(entry->d_name, base);
      if (owner <= 0 || WriterMayRun(owner, entry->d_name) || !RemoveUnlocked(::dirfd(dir), entry->d_name)) {
        continue;
      }
      std::cout << "Removed " << folder << entry->d_name << ", left by a save that did not end" << std::endl;
    }
    ::closedir(dir);
  }
  errno = saved;
}

// Takes the lock that tells removers the new file fd is being written, and
// checks that name still stands for it: a remover that tried the lock first
// may have removed the name. Where the file system has no locks the file is
// written without one.
bool LockWhileNamed(int fd, const std::string& name) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  return NamesFile(AT_FDCWD, name.c_str(), fd);
}

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Fail(const std::string& what, const std::string& name) {
  NoteFailure("cannot " + what + " " + name + ": " + std::strerror(errno));
  Abandon();
  return false;
}

bool FileReplacement::Begin(const char* path) {
  Abandon();
  struct stat existing {};
  const bool exists = ::stat(path, &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    NoteFailure(std::string("cannot replace ") + path + ": it is not a regular file");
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
    MarkRunning(temporary_, true);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 && LockWhileNamed(fd_, temporary_)) break;
    const int openError = errno;
    MarkRunning(temporary_, false);
    if (fd_ < 0 && openError != EEXIST) {
      errno = openError;
      break;
    }
    // A name lost to a remover is its to remove; the next name is ours.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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
  // fsync reports the write errors a close would (those a network file
  // system sees only when the bytes reach the server), while the descriptor
  // stays open: closing it would let go of the lock before the rename
  // where the lock is a POSIX one.
  if (::fsync(fd_) != 0) return Fail("flush", temporary_);
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    return Fail("rename " + temporary_ + " to", destination_);
  }
  // The name is in place; what the close could still say comes too late to
  // keep the old file, and fsync has seen every byte stored.
  MarkRunning(temporary_, false);
  temporary_.clear();
  Abandon();
  return true;
}

void FileReplacement::Abandon() {
  const int saved = errno;
  // Removed while still locked, so no remover can take the name meanwhile.
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    MarkRunning(temporary_, false);
  }
  temporary_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  errno = saved;
}

}  // namespace meshio

void RemoveDeadSaveLeftovers(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  meshio::RemoveDeadPartials(resolved != nullptr ? resolved.get() : path);
}

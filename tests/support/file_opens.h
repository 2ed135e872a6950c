#pragma once

// The opens of files in one folder as the kernel reports them (inotify),
// while the object lives: how many descriptors a save made for a file. A
// save that writes its locked new file through a second descriptor opened
// by name shows as a second open; where a flock is mandatory (SMB) that
// descriptor's writes are refused. The kernel merges an event into an equal
// one queued just before it: two opens of a file count apart only when
// another event of the file lies between them, such as the change of
// permissions a save makes when its new file replaces an existing one.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace test_support {

class FileOpens {
 public:
  explicit FileOpens(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ATTRIB) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileOpens() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileOpens(const FileOpens&) = delete;
  FileOpens& operator=(const FileOpens&) = delete;

  // False when the kernel gives no inotify here.
  bool watching() const { return fd_ >= 0; }

  // How often each file of the folder was opened since the start or the
  // last call, by the rule above. The kernel queues an event during the open itself, so every
  // open that returned before this call is counted.
  std::map<std::string, int> Take() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && (event->mask & IN_OPEN) != 0) ++opens[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};

// The open counts of the files named as a save names its new file
// (<name>.partial-<pid>-<n>), one per such file.
inline std::vector<int> NewFileOpens(const std::map<std::string, int>& opens) {
  std::vector<int> counts;
  for (const auto& [name, count] : opens) {
    if (name.find(".partial-") != std::string::npos) counts.push_back(count);
  }
  return counts;
}

}  // namespace test_support

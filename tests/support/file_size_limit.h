#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

// Makes every write that would grow a file past maxBytes fail part-way, as a
// full disk does, while an object of this type lives. It lowers the process's
// file size limit and ignores SIGXFSZ meanwhile, so the write returns EFBIG
// instead of ending the test program.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t maxBytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  struct sigaction savedAction_ {};
};

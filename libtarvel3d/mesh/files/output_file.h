#pragma once

#include <cstddef>
#include <memory>

#include "mesh/files/file_replacement.h"

// Buffered output of the mesh writers. Every write, the final flush and the
// close are checked, so a full disk makes the writer fail instead of
// reporting a truncated file as written; and the file replaces an existing
// one only when it is complete, so a failed write leaves the old file.
namespace meshio {

class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the file that will replace path; false when path is no regular
  // file or its folder takes no new file.
  bool Open(const char* path);

  void Write(const void* bytes, size_t n);
  void Text(const char* text);

  // Room for n bytes at the end of the buffer (n at most the buffer size);
  // the caller fills some of it and hands the new end to Commit.
  char* Room(size_t n);
  void Commit(char* newEnd) { used_ = static_cast<size_t>(newEnd - buffer_.get()); }

  // Flushes and closes; true when every byte reached the file and it took
  // the place of path. A file never closed leaves path untouched.
  bool Close();

 private:
  void Flush();

  FileReplacement file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace meshio

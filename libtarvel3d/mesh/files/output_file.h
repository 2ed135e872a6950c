#pragma once

#include <cstddef>
#include <memory>

// Buffered output of the mesh writers. Every write, the final flush and the
// close are checked, so a full disk makes the writer fail instead of
// reporting a truncated file as written.
namespace meshio {

class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or truncates the file; false when it cannot be opened.
  bool Open(const char* path);

  void Write(const void* bytes, size_t n);
  void Text(const char* text);

  // Room for n bytes at the end of the buffer (n at most the buffer size);
  // the caller fills some of it and hands the new end to Commit.
  char* Room(size_t n);
  void Commit(char* newEnd) { used_ = static_cast<size_t>(newEnd - buffer_.get()); }

  // Flushes and closes; true when every byte reached the file.
  bool Close();

 private:
  void Flush();

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace meshio

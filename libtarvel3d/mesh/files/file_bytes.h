#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The content of a mesh file, read into memory. The readers work on these
// bytes, so every count a file states is checked against the real size
// before anything is allocated for it. A reader looks at the first bytes
// before it asks for the rest, so a huge file that its header already
// refuses costs no memory.
namespace meshio {

class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // Opens the regular file at path; false when it cannot be opened or is
  // a folder, a device or a FIFO (opened without waiting for a writer, so
  // a FIFO cannot hang the caller). Nothing is read yet.
  bool Open(const char* path);

  // The size of the opened file.
  uint64_t fileSize() const { return fileSize_; }

  // Makes data() hold the first n bytes of the file, or all of it when it is
  // shorter; false on a read error or when memory is short (what was read
  // stays).
  bool ReadPrefix(uint64_t n);
  bool ReadAll() { return ReadPrefix(fileSize_); }

  // Open and ReadAll.
  bool Load(const char* path) { return Open(path) && ReadAll(); }

  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  uint64_t fileSize_ = 0;
  // One spare byte keeps the buffer non-null for an empty file.
  std::unique_ptr<char[]> data_{new char[1]};
  size_t size_ = 0;
};

}  // namespace meshio

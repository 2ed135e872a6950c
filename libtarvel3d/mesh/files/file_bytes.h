#pragma once

#include <cstddef>
#include <memory>

// The whole content of a mesh file, read at once. The readers work on these
// bytes, so every count a file states is checked against the real size
// before anything is allocated for it.
namespace meshio {

class FileBytes {
 public:
  // Reads the regular file at path; false when it cannot be opened or read
  // (or is a folder or a device), or when memory is short.
  bool Load(const char* path);

  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
};

}  // namespace meshio

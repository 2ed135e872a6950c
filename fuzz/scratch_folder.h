#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// Scratch space of the fuzz targets that read files by name.
namespace fuzz_scratch {

// One folder per fuzzing process, removed at exit; dir is empty when it
// could not be made.
struct Folder {
  std::string dir;
  explicit Folder(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

// Writes size bytes of data as the file at path; false on any failure.
inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace fuzz_scratch

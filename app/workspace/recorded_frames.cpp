#include "workspace/recorded_frames.h"

#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

// Reads count bytes of path into buffer; what the file does not hold stays
// zero. True when the file held all of them.
bool ReadFrameFile(const char* label, const char* path, void* buffer, size_t count) {
  std::memset(buffer, 0, count);
  FrameFile file(fopen(path, "rb"));
  bool full = false;
  if (file != nullptr) full = fread(buffer, 1, count, file.get()) == count;
  std::cout << "Read " << label << " frame binary file : " << path << (full ? ", done." : ", fail.")
            << std::endl;
  return full;
}

}  // namespace

FramePaths RecordedFramePaths(const std::string& folder, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03u", number);
  return {folder + "/depth" + digits + ".bin", folder + "/color" + digits + ".bin",
          folder + "/cloud" + digits + ".bin"};
}

bool ReadCameraFrameFiles(const char* colourPath, const char* depthPath, const char* cloudPath,
                          unsigned char* colour, unsigned short* depth, float* cloud, int width, int height) {
  const size_t pixels = size_t(width) * height;
  bool complete = ReadFrameFile("depth", depthPath, depth, pixels * 2);
  complete = ReadFrameFile("color", colourPath, colour, pixels * 3) && complete;
  complete = ReadFrameFile("cloud", cloudPath, cloud, pixels * 12) && complete;
  return complete;
}

int CountRecordedFrames(const std::string& folder, int limit) {
  for (int i = 0; i < limit; ++i) {
    const FramePaths paths = RecordedFramePaths(folder, static_cast<unsigned>(i));
    std::error_code error;
    if (std::filesystem::exists(paths.depth, error) || std::filesystem::exists(paths.colour, error) ||
        std::filesystem::exists(paths.cloud, error)) {
      continue;
    }
    std::cout << "Recorded frames end at frame " << i << " of " << limit << ": " << folder
              << " holds none of its files" << std::endl;
    return i;
  }
  return limit;
}

#include "workspace/recorded_frames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "shell/scan_cells.h"
#include "shell/startup.h"

std::atomic<unsigned> frameRecordCount{0};

namespace {

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Writes bytes to path; on failure logs the path with the C library's error.
bool WriteFrameFile(const std::string& path, const void* bytes, size_t count) {
  File file(fopen(path.c_str(), "wb"));
  bool ok = file != nullptr && fwrite(bytes, 1, count, file.get()) == count;
  if (file != nullptr) ok = fclose(file.release()) == 0 && ok;
  if (!ok) std::cout << "Export camera frame bin file " << path << " : " << strerror(errno) << std::endl;
  return ok;
}

// Reads count bytes of path into buffer; what the file does not hold stays
// zero. True when the file held all of them.
bool ReadFrameFile(const char* label, const char* path, void* buffer, size_t count) {
  std::memset(buffer, 0, count);
  File file(fopen(path, "rb"));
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

bool ExportCameraFrameFiles() {
  const ScanDevice& d = scanDevice;
  const std::string dir = std::string(workFolder) + "/tmp";
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    if (std::filesystem::create_directory(dir, error)) {
      std::cout << "Directory Created" << std::endl;
    } else {
      std::cerr << "Error : " << (error ? error.message() : std::string(strerror(EEXIST))) << std::endl;
    }
  }
  const size_t pixels = size_t(d.frameWidth) * d.frameHeight;
  const unsigned number = frameRecordCount.load();
  const FramePaths paths = RecordedFramePaths(dir, number);
  bool complete = WriteFrameFile(paths.depth, d.grabDepth.data, pixels * 2);
  complete = WriteFrameFile(paths.colour, d.grabColour.data, pixels * 3) && complete;
  complete = WriteFrameFile(paths.cloud, d.cloudFrame.data(), pixels * 12) && complete;
  frameRecordCount.store(number + 1);
  if (complete) {
    std::cout << "Export camera frame bin file : " << number + 1 << ", done."
              << "color bytes = " << pixels * 3 << ",depth bytes = " << pixels * 2 << std::endl;
  }
  return true;
}

bool ReadCameraFrameFiles(const char* colourPath, const char* depthPath, const char* cloudPath,
                          unsigned char* colour, unsigned short* depth, float* cloud, int width, int height) {
  const size_t pixels = size_t(width) * height;
  bool complete = ReadFrameFile("depth", depthPath, depth, pixels * 2);
  complete = ReadFrameFile("color", colourPath, colour, pixels * 3) && complete;
  complete = ReadFrameFile("cloud", cloudPath, cloud, pixels * 12) && complete;
  return complete;
}

#include "workspace/frame_recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "shell/scan_cells.h"
#include "shell/startup.h"
#include "workspace/recorded_frames.h"

std::atomic<unsigned> frameRecordCount{0};

namespace {

// Writes bytes to path; on failure logs the path with the C library's error.
bool WriteFrameFile(const std::string& path, const void* bytes, size_t count) {
  FrameFile file(fopen(path.c_str(), "wb"));
  bool ok = file != nullptr && fwrite(bytes, 1, count, file.get()) == count;
  if (file != nullptr) ok = fclose(file.release()) == 0 && ok;
  if (!ok) std::cout << "Export camera frame bin file " << path << " : " << strerror(errno) << std::endl;
  return ok;
}

}  // namespace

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

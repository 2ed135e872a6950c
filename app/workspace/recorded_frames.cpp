#include "workspace/recorded_frames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

// Reads count bytes of the regular file at path into buffer; what the file
// does not hold stays zero. True when the file held all of them. The file
// is opened without waiting for a writer and checked on the opened
// descriptor, so a FIFO put in its place after any earlier check fails here
// instead of blocking the scan.
bool ReadFrameFile(const char* label, const char* path, void* buffer, size_t count) {
  std::memset(buffer, 0, count);
  bool full = false;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      size_t done = 0;
      while (done < count) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      full = done == count;
    }
    ::close(fd);
  }
  std::cout << "Read " << label << " frame binary file : " << path << (full ? ", done." : ", fail.")
            << std::endl;
  return full;
}

// Why the file at path cannot serve a frame file of bytes bytes (missing,
// not a regular file, empty, short), or empty when it can. Opens nothing, so
// a FIFO is told apart without waiting for its writer.
std::string FrameFileProblem(const std::string& path, size_t bytes) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return path + " is missing";
  if (!std::filesystem::is_regular_file(status)) return path + " is not a regular file";
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return path + " cannot be read: " + error.message();
  if (size == 0) return path + " is empty";
  if (size < bytes)
    return path + " is short: " + std::to_string(size) + " of " + std::to_string(bytes) + " bytes";
  return {};
}

}  // namespace

FramePaths RecordedFramePaths(const std::string& folder, unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03u", number);
  return {folder + "/depth" + digits + ".bin", folder + "/color" + digits + ".bin",
          folder + "/cloud" + digits + ".bin"};
}

FrameSizes RecordedFrameSizes(int width, int height) {
  const size_t pixels = size_t(width) * height;
  return {pixels * 2, pixels * 3, pixels * 12};
}

bool ReadCameraFrameFiles(const char* colourPath, const char* depthPath, const char* cloudPath,
                          unsigned char* colour, unsigned short* depth, float* cloud, int width, int height) {
  const FrameSizes sizes = RecordedFrameSizes(width, height);
  bool complete = ReadFrameFile("depth", depthPath, depth, sizes.depth);
  complete = ReadFrameFile("color", colourPath, colour, sizes.colour) && complete;
  complete = ReadFrameFile("cloud", cloudPath, cloud, sizes.cloud) && complete;
  return complete;
}

int CountRecordedFrames(const std::string& folder, int limit, int width, int height) {
  const FrameSizes sizes = RecordedFrameSizes(width, height);
  for (int i = 0; i < limit; ++i) {
    const FramePaths paths = RecordedFramePaths(folder, static_cast<unsigned>(i));
    std::error_code error;
    const bool none = !std::filesystem::exists(paths.depth, error) &&
                      !std::filesystem::exists(paths.colour, error) &&
                      !std::filesystem::exists(paths.cloud, error);
    std::string problem =
        none ? folder + " holds none of its files" : FrameFileProblem(paths.depth, sizes.depth);
    if (problem.empty()) problem = FrameFileProblem(paths.colour, sizes.colour);
    if (problem.empty()) problem = FrameFileProblem(paths.cloud, sizes.cloud);
    if (problem.empty()) continue;
    std::cout << "Recorded frames end at frame " << i << " of " << limit << ": " << problem << std::endl;
    return i;
  }
  return limit;
}

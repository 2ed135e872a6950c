#include "workspace/recorded_frames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

// A frame file's name: one of the stems, the frame number, the extension.
const char* const kFrameStems[] = {"depth", "color", "cloud"};
constexpr const char* kFrameExtension = ".bin";
// Digits of the largest frame number.
constexpr size_t kMaxNumberDigits = 10;

// The frame number as the names write it: at least three digits.
std::string FrameNumberText(unsigned number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03u", number);
  return digits;
}

// Reads count bytes of the regular file at path into buffer; what the file
// does not hold stays zero. True when the file holds exactly count bytes: a
// longer one is a frame of another size. The file is opened without waiting
// for a writer and checked on the opened descriptor, so a FIFO put in its
// place after any earlier check fails here instead of blocking the scan.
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
      full = done == count && uintmax_t(info.st_size) == count;
    }
    ::close(fd);
  }
  std::cout << "Read " << label << " frame binary file : " << path << (full ? ", done." : ", fail.")
            << std::endl;
  return full;
}

// Why the file at path cannot serve a frame file of bytes bytes (missing,
// not a regular file, empty, short, too long), or empty when it can. Opens
// nothing, so a FIFO is told apart without waiting for its writer.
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
  if (size > bytes)
    return path + " is too long: " + std::to_string(size) + " bytes, not " + std::to_string(bytes);
  return {};
}

}  // namespace

FramePaths RecordedFramePaths(const std::string& folder, unsigned number) {
  const std::string digits = FrameNumberText(number);
  const auto path = [&](const char* stem) { return folder + "/" + stem + digits + kFrameExtension; };
  return {path(kFrameStems[0]), path(kFrameStems[1]), path(kFrameStems[2])};
}

bool IsRecordedFrameFileName(const std::string& name) {
  const size_t extension = std::strlen(kFrameExtension);
  if (name.size() <= extension || name.compare(name.size() - extension, extension, kFrameExtension) != 0)
    return false;
  for (const char* stem : kFrameStems) {
    const size_t stemLength = std::strlen(stem);
    if (name.size() <= stemLength + extension || name.compare(0, stemLength, stem) != 0) continue;
    const std::string digits = name.substr(stemLength, name.size() - stemLength - extension);
    if (digits.size() > kMaxNumberDigits || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const unsigned long long number = std::stoull(digits);
    return number <= UINT_MAX && FrameNumberText(static_cast<unsigned>(number)) == digits;
  }
  return false;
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

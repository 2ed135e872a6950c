/*
 * Reads the offline scan's four parameters from JSON, checks that they can size the frame buffers,
 * and tells whether frame 0's files on disk match that size before any frame is fused.
 * RunOfflineScan calls these in that order: read, validate, compare with the recording. The
 * progress text turns a frame index into a rounded percentage.
 */
#include "workspace/offline_scan_parameters.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "camhub.h"
#include "workspace/recorded_frames.h"
#include "workspace/scan_config_keys.h"

namespace {
// A side of 0 or 1 is refused, and so is any negative one.
constexpr int kMinFrameSide = 2;
// 2^26 is 67,108,864 pixels, so 8192 x 8192 passes and 8192 x 8193 does not.
constexpr long long kMaxFramePixels = 1LL << 26;
}  // namespace

OfflineScanParameters ReadOfflineScanParameters(const std::string& path) {
  ulvo::JsonParser parser;
  parser.Read(path);
  OfflineScanParameters parameters;
  parameters.dir = RequiredText(parser, path, "dir");
  parameters.width = RequiredInt(parser, path, "width");
  parameters.height = RequiredInt(parser, path, "height");
  parameters.frames = RequiredInt(parser, path, "frame");
  return parameters;
}

bool OfflineScanParametersAreValid(const OfflineScanParameters& p) {
  // The product is taken in long long so that sides such as 70000 x 70000 cannot overflow int and
  // slip past the limit.
  return p.width >= kMinFrameSide && p.height >= kMinFrameSide &&
         static_cast<long long>(p.width) * p.height <= kMaxFramePixels && p.frames >= 0;
}

std::string RecordingMismatch(const std::string& folder, const OfflineScanParameters& p) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status folderStatus = fs::status(folder, error);
  if (!fs::exists(folderStatus)) return folder + ": the folder is missing";
  if (!fs::is_directory(folderStatus)) return folder + ": it is not a folder";
  // With no frames to fuse, only the folder is checked.
  if (p.frames <= 0) return {};
  const FramePaths paths = RecordedFramePaths(folder, 0);
  const FrameSizes sizes = RecordedFrameSizes(p.width, p.height);
  const struct {
    const std::string& path;
    size_t bytes;
  } files[] = {{paths.depth, sizes.depth}, {paths.colour, sizes.colour}, {paths.cloud, sizes.cloud}};
  for (const auto& file : files) {
    // A missing or non-regular file is skipped here; counting the frames later ends the recording
    // at it.
    if (!fs::is_regular_file(fs::status(file.path, error))) continue;
    const std::uintmax_t size = fs::file_size(file.path, error);
    // An empty file, or one whose size cannot be read, is also left to the scan; only a wrong
    // non-zero size counts as another resolution.
    if (error || size == 0 || size == file.bytes) continue;
    return file.path + " holds " + std::to_string(size) + " bytes, but " + std::to_string(p.width) + "x" +
           std::to_string(p.height) + " in offline3dscan.json needs " + std::to_string(file.bytes);
  }
  return {};
}

std::string OfflineProgressText(int index, int frames) {
  // The quotient in float, the half added in double, then truncated.
  const float share = float(100 * (index + 1)) / float(frames);
  return std::to_string(static_cast<int>(share + 0.5)) + "%";
}

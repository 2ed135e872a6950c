// offline3dscan.json and the recorded frame files it describes, on arbitrary
// bytes: the JSON text, a zero byte, then the frame's depth, colour and point
// bytes back to back (cut where the sizes from the JSON end; a short tail
// makes short files). Values the offline scan refuses never size a buffer;
// a frame that reads is either complete or zero-filled where it ends, and
// the frame count takes exactly the frames that read complete.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "workspace/offline_scan_parameters.h"
#include "workspace/recorded_frames.h"

namespace {
// Frames above VGA take more memory per input than fuzzing can spend; the
// size checks above it are plain arithmetic, run all the same.
constexpr long long kFuzzMaxPixels = 640 * 480;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_scratch::Folder scratch("fuzz_recorded_frames");
  if (scratch.dir.empty()) return 0;
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t jsonSize = split != nullptr ? size_t(split - data) : size;
  const std::string json = scratch.dir + "/offline3dscan.json";
  if (!fuzz_scratch::WriteFile(json, data, jsonSize)) return 0;
  OfflineScanParameters parameters;
  try {
    parameters = ReadOfflineScanParameters(json);
  } catch (...) {
    return 0;  // the offline scan throws these to the program's handler
  }
  if (!OfflineScanParametersAreValid(parameters)) return 0;
  if (parameters.width < 2 || parameters.height < 2 || parameters.frames < 0) __builtin_trap();
  const long long pixels = static_cast<long long>(parameters.width) * parameters.height;
  if (pixels > (1LL << 26)) __builtin_trap();
  if (pixels > kFuzzMaxPixels) return 0;

  const uint8_t* frame = split != nullptr ? split + 1 : data + size;
  size_t left = data + size - frame;
  const size_t sizes[3] = {size_t(pixels) * 2, size_t(pixels) * 3, size_t(pixels) * 12};
  const std::string paths[3] = {scratch.dir + "/depth000.bin", scratch.dir + "/color000.bin",
                                scratch.dir + "/cloud000.bin"};
  size_t written[3];
  for (int k = 0; k < 3; ++k) {
    written[k] = std::min(left, sizes[k]);
    if (!fuzz_scratch::WriteFile(paths[k], frame, written[k])) return 0;
    frame += written[k];
    left -= written[k];
  }
  std::vector<unsigned short> depth(pixels, 0xFFFF);
  std::vector<unsigned char> colour(pixels * 3, 0xFF);
  std::vector<float> cloud(pixels * 3, -1.0f);
  const bool complete =
      ReadCameraFrameFiles(paths[1].c_str(), paths[0].c_str(), paths[2].c_str(), colour.data(), depth.data(),
                           cloud.data(), parameters.width, parameters.height);
  if (complete != (written[0] == sizes[0] && written[1] == sizes[1] && written[2] == sizes[2]))
    __builtin_trap();
  // A short file leaves zeros, never the buffer's old bytes.
  if (written[1] < sizes[1] && colour.back() != 0) __builtin_trap();
  // The count takes a frame only when the reader finds it whole: an empty or
  // short file is the recording's end.
  if ((CountRecordedFrames(scratch.dir, 1, parameters.width, parameters.height) == 1) != complete)
    __builtin_trap();
  return 0;
}

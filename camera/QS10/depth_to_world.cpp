#include "depth_to_world.h"

#include <cstring>

void ConvertDepthFrameToWorld(const OniFrame& frame, const ColorIntrinsics& intrinsics, float* xyz) {
  const auto* source = static_cast<const unsigned char*>(frame.data);
  for (int row = 0; row < frame.height; ++row) {
    const unsigned char* depthRow = source + int64_t(row) * frame.stride;
    float* out = xyz + int64_t(row) * frame.width * 3;
    for (int column = 0; column < frame.width; ++column, out += 3) {
      uint16_t depth;
      std::memcpy(&depth, depthRow + column * sizeof depth, sizeof depth);
      DepthPixelToWorld(row, column, depth, intrinsics, out);
    }
  }
}

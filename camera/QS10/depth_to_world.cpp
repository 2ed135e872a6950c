#include "depth_to_world.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr double kMillimetresPer100Um = 0.1;

uint16_t DepthAt(const unsigned char* depthRow, int column) {
  uint16_t depth;
  std::memcpy(&depth, depthRow + column * sizeof depth, sizeof depth);
  return depth;
}

}  // namespace

void ConvertDepthFrameToWorld(const OniFrame& frame, const ColorIntrinsics& k, float* xyz) {
  const auto* source = static_cast<const unsigned char*>(frame.data);
  for (int row = 0; row < frame.height; ++row) {
    const unsigned char* depthRow = source + int64_t(row) * frame.stride;
    float* const rowOut = xyz + int64_t(row) * frame.width * 3;
    // Two passes through the row in memory: g++ 12's vectoriser drops a
    // rounding to float that is widened again at once (x and y then came
    // out rounded only once, a last bit off). A float stored and loaded in
    // another loop keeps it.
    float* out = rowOut;
    for (int column = 0; column < frame.width; ++column, out += 3) {
      const double d = DepthAt(depthRow, column);
      out[0] = float((column - k.cx) * d / k.fx);
      out[1] = float(d * (k.cy - row) / k.fy);
      out[2] = float(d);
    }
    out = rowOut;
    for (int column = 0; column < frame.width; ++column, out += 3) {
      // Selected rather than branched on, so that whole rows vectorise; the
      // formula alone would give -0 left of the centre.
      const bool empty = DepthAt(depthRow, column) == 0;
      for (int i = 0; i < 3; ++i) out[i] = empty ? 0.0f : float(out[i] * kMillimetresPer100Um);
    }
  }
}

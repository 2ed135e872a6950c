#pragma once

#include <OniCTypes.h>

#include <cstdint>

// Pinhole intrinsics of the colour camera, in pixels.
struct ColorIntrinsics {
  double fx = 0.0, fy = 0.0, cx = 0.0, cy = 0.0;
};

// One depth pixel (row, column, depth in 100 µm) to millimetres, x right,
// y up, z away; no depth gives (0, 0, 0). The evaluation order (double
// products, a float rounding before the 0.1 scale) is part of the result:
// recorded clouds and the reconstruction presets were tuned with it.
inline void DepthPixelToWorld(int row, int column, uint16_t depth, const ColorIntrinsics& k, float* out) {
  const double d = depth;
  const float x = float(float((column - k.cx) * d / k.fx) * 0.1);
  const float y = float(float(d * (k.cy - row) / k.fy) * 0.1);
  const float z = float(float(d) * 0.1);
  // Selected rather than branched on, so that whole rows vectorise; the
  // formula alone would give -0 left of the centre.
  const bool empty = depth == 0;
  out[0] = empty ? 0.0f : x;
  out[1] = empty ? 0.0f : y;
  out[2] = empty ? 0.0f : z;
}

// Converts a checked 16-bit depth frame into frame.width x frame.height x 3
// floats in xyz.
void ConvertDepthFrameToWorld(const OniFrame& frame, const ColorIntrinsics& intrinsics, float* xyz);

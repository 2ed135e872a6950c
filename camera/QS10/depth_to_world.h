#pragma once

#include <OniCTypes.h>

// Pinhole intrinsics of the colour camera, in pixels.
struct ColorIntrinsics {
  double fx = 0.0, fy = 0.0, cx = 0.0, cy = 0.0;
};

// Converts a checked 16-bit depth frame (100 µm units) into frame.width x
// frame.height x 3 floats in xyz: millimetres, x right, y up, z away; no
// depth gives (0, 0, 0). Per pixel x = float(float((column - cx) * d / fx)
// * 0.1), y = float(float(d * (cy - row) / fy) * 0.1), z = float(float(d)
// * 0.1), products in double: recorded clouds and the reconstruction
// presets were tuned with exactly this evaluation order.
void ConvertDepthFrameToWorld(const OniFrame& frame, const ColorIntrinsics& intrinsics, float* xyz);

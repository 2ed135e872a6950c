/*
 * Fits the scan preview's orthographic scale to a box and smooths it from frame to frame.
 * FitPreviewScaleToBox carries the eight box corners into the preview camera's frame through the
 * inverse of previewPose, takes the widest horizontal and vertical reach from the image centre,
 * and turns it into mm per pixel. FitPreviewScale feeds it the engine's data limits, and
 * AdaptPreviewScale decides how far the current scale follows the fitted one.
 */
#include "reconstruction/scan/preview_scale.h"

#include <algorithm>
#include <cmath>

#include "reconstruction/rigid_pose.h"
#include "tarvel3d/merger_mt.h"

float FitPreviewScaleToBox(const double previewPose[12], const float limits[6], int width, int height) {
  double inv[12];
  InverseTransform34(previewPose, inv);
  float minU = 0, maxU = 0, minV = 0, maxV = 0;
  for (int corner = 0; corner < 8; ++corner) {
    // Bit 0 of corner picks the X limit, bit 1 the Y limit and bit 2 the Z limit, so corner 5
    // (binary 101) is (maxX, minY, maxZ).
    const double x = limits[corner & 1], y = limits[2 + ((corner >> 1) & 1)],
                 z = limits[4 + ((corner >> 2) & 1)];
    const float u = static_cast<float>(inv[0] * x + inv[1] * y + inv[2] * z + inv[3]);
    const float v = static_cast<float>(inv[4] * x + inv[5] * y + inv[6] * z + inv[7]);
    // Corner 0 seeds all four extremes, so the zero initial values never count.
    if (corner == 0 || u < minU) minU = u;
    if (corner == 0 || u > maxU) maxU = u;
    if (corner == 0 || v < minV) minV = v;
    if (corner == 0 || v > maxV) maxV = v;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Dividing by half the image size gives the scale that puts the farthest corner on the edge: a
  // maxU of 320 mm at width 640 gives 2 * 320 / 640 = 1.0 mm per pixel.
  return 2.0f *
         std::max({std::fabs(minU) / w, std::fabs(maxU) / w, std::fabs(minV) / h, std::fabs(maxV) / h});
}

namespace {
constexpr float kPreviewNarrowing = 0.8f;
}  // namespace

float AdaptPreviewScale(float current, float fitted) {
  if (fitted > current) return fitted;
  // With current 2.0 and fitted 1.0 this gives 1.8, so each frame closes a fifth of the gap.
  return (current - fitted) * kPreviewNarrowing + fitted;
}

float FitPreviewScale(const double previewPose[12], MergerMT* engine, int width, int height) {
  float limits[6];
  engine->GetDataLimits(&limits[0], &limits[1], &limits[2], &limits[3], &limits[4], &limits[5]);
  return FitPreviewScaleToBox(previewPose, limits, width, height);
}

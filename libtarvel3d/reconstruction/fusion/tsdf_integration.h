#pragma once

// Per-element kernels of the TSDF integration: one point's splat set-up, one
// voxel's distance test, one voxel's running-average update. The loops over a
// chunk live in GrainVolumeT::Integrate; the threads in the fusion engine.

#include <cmath>
#include <cstdint>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/fusion/voxel_math.h"

// Per-call constants of one integration, in voxel units.
struct IntegrationConstants {
  float toVoxel[12];    // world-to-voxel rows of the pose
  float rotation[9];    // R, for the normals
  float truncation;     // c: half length of the splat segment, voxels
  float splatRadiusSq;  // r^2: squared distance from the normal line, voxels^2
  float colorSpreadSq;  // colour spread squared, voxels^2
  float tsdfScale, invTsdfScale;
  uint8_t maxWeight;
  int dims[3];
  const float* reciprocal;  // reciprocal[w] = 1 / (w + 1) for every weight w
};

// 1 / (w + 1) for w = 0 .. 255, each formed by the same float division as in
// place, so the table changes no result; it only keeps the division off the
// per-voxel path.
inline const float* WeightReciprocals() {
  static const struct Table {
    float value[256];
    Table() {
      for (int w = 0; w < 256; ++w) value[w] = 1.0f / static_cast<float>(w + 1);
    }
  } table;
  return table.value;
}

// One point's splat: its voxel position X, rotated normal N and the integer
// box of the segment X +- c N.
struct Splat {
  float X[3];
  float N[3];
  int lo[3];
  int hi[3];
};

// Sets up the splat of point p with normal m; false when the segment's box
// leaves the volume on any axis (the point then touches nothing).
inline bool PrepareSplat(const IntegrationConstants& k, const float p[3], const float m[3], Splat* s) {
  ApplyRows(k.toVoxel, p, s->X);
  Rotate(k.rotation, m, s->N);
  for (int a = 0; a < 3; ++a) {
    int e1, e2;
    if (!TruncateIntoRange(s->X[a] - k.truncation * s->N[a], k.dims[a], &e1) ||
        !TruncateIntoRange(s->X[a] + k.truncation * s->N[a], k.dims[a], &e2))
      return false;
    s->lo[a] = e1 < e2 ? e1 : e2;
    s->hi[a] = e1 < e2 ? e2 : e1;
  }
  return true;
}

// The y and z terms of the splat distances for one row (y, z) of the box,
// shared by every voxel of the row.
struct SplatRow {
  float dyN, dzN;  // delta.y * N.y, delta.z * N.z
  float dyy, dzz;  // delta.y^2, delta.z^2
};

inline SplatRow PrepareSplatRow(const Splat& s, int y, int z) {
  const float dy = static_cast<float>(y) - s.X[1], dz = static_cast<float>(z) - s.X[2];
  return {dy * s.N[1], dz * s.N[2], dy * dy, dz * dz};
}

// Signed distance d along the normal and squared distance q from the normal
// line of voxel x of the row; false when the voxel lies outside the splat.
// The sums keep the order of the full dot products, delta . N and
// delta . delta, so the row terms change no result. The test has no branch
// (|d| <= c written as -c <= d <= c, the same for every d, NaN included):
// which voxels of a row pass depends on the point, so a branch would often
// be mispredicted.
inline bool SplatDistance(const IntegrationConstants& k, const Splat& s, const SplatRow& row, int x, float* d,
                          float* q) {
  const float dx = static_cast<float>(x) - s.X[0];
  *d = (dx * s.N[0] + row.dyN) + row.dzN;
  *q = ((dx * dx + row.dyy) + row.dzz) - *d * *d;
  return (*d <= k.truncation) & (*d >= -k.truncation) & (*q <= k.splatRadiusSq);
}

// A voxel inside the running point's splat: its grid cell, in-grain index
// and distances. The integration lists a point's voxels without a branch per
// voxel, then updates them in one loop.
struct SplatVoxel {
  int cell, index;
  float d, q;
};
// Listed voxels before the list is applied: any number works, since the
// voxels of one point are distinct and are applied in their order.
constexpr int kSplatListCapacity = 256;
// Voxels of a row listed before the list is checked for room.
constexpr int kSplatRowPiece = 64;

// The int16 store saturates: d = +c scales to 32768, which would wrap to
// -32768 and flip the sign. NaN (from an unset scale) stores 0.
inline int16_t SaturateTsdf(float v) {
  if (v < 32767.0f && v > -32768.0f) return static_cast<int16_t>(static_cast<int>(v));
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return 0;
}

// Running average of the tsdf with weights 1, 2, ... maxWeight.
template <typename Voxel>
inline void UpdateTsdfVoxel(const IntegrationConstants& k, float d, Voxel* voxel) {
  const int w = voxel->weight;
  const float alpha = k.reciprocal[w];
  const float previous = static_cast<float>(voxel->tsdf) * k.invTsdfScale;
  voxel->tsdf = SaturateTsdf((previous * (1.0f - alpha) + alpha * d) * k.tsdfScale);
  voxel->weight = static_cast<uint8_t>(w + 1 > k.maxWeight ? k.maxWeight : w + 1);
}

// Running average of the colour, stored reversed (frame B, G, R as R, G, B).
inline void UpdateColorVoxel(const IntegrationConstants& k, const uint8_t bgr[3], ColorVoxel* voxel) {
  const int cw = voxel->colorWeight;
  const float beta = k.reciprocal[cw];
  for (int c = 0; c < 3; ++c)
    voxel->color[c] = static_cast<uint8_t>(static_cast<int>(
        static_cast<float>(bgr[2 - c]) * beta + static_cast<float>(voxel->color[c]) * (1.0f - beta)));
  voxel->colorWeight = static_cast<uint8_t>(cw + 1 > k.maxWeight ? k.maxWeight : cw + 1);
}

#pragma once

// Small numeric helpers shared by the integration, tracking, ray-cast and
// extraction kernels. Float orders are part of the results: the build keeps
// them (-ffp-contract=off).

#include <cstdint>
#include <cstring>

// The world-to-voxel form of a pose: row i is (R(i,0)/v, R(i,1)/v, R(i,2)/v,
// (t(i) - axisMin(i))/v), formed in double from the float 1/v and stored as
// floats, so every kernel sees the same rounding.
inline void PoseToVoxelRows(const double pose[12], float invVoxelSize, const float axisMin[3],
                            float out[12]) {
  const double inv = invVoxelSize;
  for (int i = 0; i < 3; ++i) {
    out[i * 4 + 0] = static_cast<float>(inv * pose[i * 4 + 0]);
    out[i * 4 + 1] = static_cast<float>(inv * pose[i * 4 + 1]);
    out[i * 4 + 2] = static_cast<float>(inv * pose[i * 4 + 2]);
    out[i * 4 + 3] = static_cast<float>((pose[i * 4 + 3] - axisMin[i]) * inv);
  }
}

// rows (3x4) applied to (p, 1), in float.
inline void ApplyRows(const float rows[12], const float p[3], float out[3]) {
  for (int i = 0; i < 3; ++i)
    out[i] = rows[i * 4 + 0] * p[0] + rows[i * 4 + 1] * p[1] + rows[i * 4 + 2] * p[2] + rows[i * 4 + 3];
}

// R (3x3, row-major) applied to m, in float.
inline void Rotate(const float r[9], const float m[3], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = r[i * 3 + 0] * m[0] + r[i * 3 + 1] * m[1] + r[i * 3 + 2] * m[2];
}

inline float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The published fast inverse square root: magic-constant guess from the bit
// pattern, then one Newton step. Kept instead of 1/sqrt because normals and
// shades depend on its exact rounding.
inline float FastInvSqrt(float x) {
  constexpr uint32_t kMagic = 1597463007u;
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = kMagic - (bits >> 1);
  float y;
  std::memcpy(&y, &bits, sizeof y);
  return y * (1.5f - 0.5f * x * y * y);
}

// Unit TSDF gradient by forward differences from a voxel and its +x, +y, +z
// neighbours, in the order WithPlusNeighbours gives them; false (n untouched)
// when a neighbour is unobserved or the gradient is zero.
template <typename Voxel>
inline bool PlusNeighbourNormal(const Voxel* const around[4], float n[3]) {
  const Voxel &c = *around[0], &vx = *around[1], &vy = *around[2], &vz = *around[3];
  if (vx.weight == 0 || vy.weight == 0 || vz.weight == 0) return false;
  const float g[3] = {static_cast<float>(vx.tsdf - c.tsdf), static_cast<float>(vy.tsdf - c.tsdf),
                      static_cast<float>(vz.tsdf - c.tsdf)};
  const float lengthSq = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
  if (lengthSq == 0.0f) return false;
  const float y = FastInvSqrt(lengthSq);
  n[0] = g[0] * y, n[1] = g[1] * y, n[2] = g[2] * y;
  return true;
}

// Truncates v toward zero into *out when the result lies in [0, limit);
// false otherwise, NaN and values beyond the int range included (converting
// those is undefined, so they are tested before the cast).
inline bool TruncateIntoRange(float v, int limit, int* out) {
  if (!(v > -1.0f && v < static_cast<float>(limit))) return false;
  *out = static_cast<int>(v);
  return *out < limit;
}

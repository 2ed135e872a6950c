#pragma once

// Per-point kernels of the ICP tracking: the search along the frame normal
// for a zero crossing of the TSDF, and the linearised point-to-plane equation
// of one match. The chunk loop lives in GrainVolumeT::AccumulateIcp; the
// kernels are forced inline into it (g++ keeps them out of line otherwise,
// at about 5% of a step).

#include <cmath>
#include <cstdint>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/fusion/voxel_math.h"

// One matched point: the Jacobian row, ordered (rotation z, x, y, then
// translation x, y, z), and the residual along the model normal (voxels).
struct IcpEquation {
  float J[6];
  float r;
};

// Looks for the zero crossing of the TSDF on the segment X +- S N, stepping
// outward from X (forward sample before backward sample at each step); writes
// the chosen voxel to h. False when no crossing was met.
template <typename Voxel>
[[gnu::always_inline]] inline bool SearchZeroCrossing(const GrainVolumeT<Voxel>& vol, const float X[3],
                                                      const float N[3], int steps, int h[3]) {
  int bestNeg = -32767, bestPos = 32767;
  bool negSeen = false, posSeen = false, negHasPos = false, posHasPos = false;
  int negAt[3] = {0, 0, 0}, posAt[3] = {0, 0, 0};
  GrainReader<Voxel> forward(vol), backward(vol);
  for (int k = 0; k <= steps; ++k) {
    const float kf = static_cast<float>(k);
    const int f[3] = {static_cast<int>(kf * N[0] + X[0]), static_cast<int>(kf * N[1] + X[1]),
                      static_cast<int>(kf * N[2] + X[2])};
    const auto& vf = forward.At(f[0], f[1], f[2]);
    if (vf.weight != 0) {
      if (vf.tsdf < 0) {
        negSeen = true;
        // The first negative sample is kept even at -32768, so a crossing
        // always has a defined position to choose.
        if (vf.tsdf > bestNeg || !negHasPos) {
          bestNeg = vf.tsdf;
          negAt[0] = f[0], negAt[1] = f[1], negAt[2] = f[2];
          negHasPos = true;
        }
      } else if (negSeen) {
        const int* c = vf.tsdf <= -bestNeg ? f : negAt;
        h[0] = c[0], h[1] = c[1], h[2] = c[2];
        return true;
      }
    }
    const int g[3] = {static_cast<int>(X[0] - kf * N[0]), static_cast<int>(X[1] - kf * N[1]),
                      static_cast<int>(X[2] - kf * N[2])};
    const auto& vg = backward.At(g[0], g[1], g[2]);
    if (vg.weight != 0) {
      if (vg.tsdf >= 0) {
        posSeen = true;
        // Likewise the first positive sample at 32767.
        if (vg.tsdf < bestPos || !posHasPos) {
          bestPos = vg.tsdf;
          posAt[0] = g[0], posAt[1] = g[1], posAt[2] = g[2];
          posHasPos = true;
        }
      } else if (posSeen) {
        const int* c = bestPos < -vg.tsdf ? posAt : g;
        h[0] = c[0], h[1] = c[1], h[2] = c[2];
        return true;
      }
    }
  }
  return false;
}

// Unit TSDF gradient at voxel h by forward differences; false when a +1
// neighbour is unobserved or the gradient is zero.
template <typename Voxel>
[[gnu::always_inline]] inline bool TsdfNormal(const GrainVolumeT<Voxel>& vol, const int h[3],
                                              int16_t* tsdfAtH, float n[3]) {
  const Voxel* around[4];
  vol.WithPlusNeighbours(h[0], h[1], h[2], around);
  if (!PlusNeighbourNormal(around, n)) return false;
  *tsdfAtH = around[0]->tsdf;
  return true;
}

// One point's correspondence and equation; false when the point is not
// matched. searchSteps is the search range in voxels, truncated.
template <typename Voxel>
[[gnu::always_inline]] inline bool MatchIcpPoint(const GrainVolumeT<Voxel>& vol, float searchVoxels,
                                                 const float p[3], const float m[3], IcpEquation* eq) {
  float N[3], X[3];
  Rotate(vol.trackRotation, m, N);
  ApplyRows(vol.worldToVoxel, p, X);
  const int dims[3] = {vol.dimX, vol.dimY, vol.dimZ};
  for (int a = 0; a < 3; ++a) {
    int lo, hi;
    // Both ends inside [0, dim - 1): the +1 neighbours stay inside too.
    if (!TruncateIntoRange(X[a] - searchVoxels * N[a], dims[a] - 1, &lo) ||
        !TruncateIntoRange(X[a] + searchVoxels * N[a], dims[a] - 1, &hi))
      return false;
  }
  int h[3];
  if (!SearchZeroCrossing(vol, X, N, static_cast<int>(searchVoxels), h)) return false;
  int16_t tsdfH;
  float n[3];
  if (!TsdfNormal(vol, h, &tsdfH, n)) return false;
  if (Dot3(n, N) < 0.0f) return false;  // model and frame normals face apart
  const float q[3] = {X[0] - vol.volumeCentre[0], X[1] - vol.volumeCentre[1], X[2] - vol.volumeCentre[2]};
  const float s = vol.translationScale;
  eq->J[0] = n[0] * q[1] - n[1] * q[0];
  eq->J[1] = n[1] * q[2] - n[2] * q[1];
  eq->J[2] = n[2] * q[0] - n[0] * q[2];
  eq->J[3] = s * n[0];
  eq->J[4] = s * n[1];
  eq->J[5] = s * n[2];
  eq->r = ((static_cast<float>(h[1]) - X[1]) * n[1] + (static_cast<float>(h[0]) - X[0]) * n[0] +
           (static_cast<float>(h[2]) - X[2]) * n[2]) -
          static_cast<float>(tsdfH) * vol.invTsdfScale;
  return true;
}

// Adds one equation to a chunk's sums (products formed in float, summed in
// double).
inline void AddIcpEquation(const IcpEquation& eq, IcpChunkSums* sums, double* residualSum) {
  for (int i = 0; i < 6; ++i) {
    for (int j = i; j < 6; ++j) sums->matrix[i * 6 + j] += static_cast<double>(eq.J[i] * eq.J[j]);
    sums->vector[i] += static_cast<double>(eq.r * eq.J[i]);
  }
  *residualSum += static_cast<double>(std::fabs(eq.r));
  ++sums->matched;
}

#pragma once

// The preview image's footprint of the written voxels: per row, the columns
// whose rays can reach a block of a grain that integration has written (see
// GrainVolumeT::MarkBlocks). A ray outside it samples only unwritten blocks
// or cells without a grain, whose voxels are all unobserved, so its pixel
// stays untouched; the ray-cast skips such pixels without tracing them.
// Blocks are much smaller than grains, so the footprint hugs the object's
// outline and rays beside it are not traced.

#include <algorithm>
#include <cmath>
#include <vector>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/fusion/raycast_preview.h"
#include "reconstruction/rigid_pose.h"

// Grain cells in the ray box up to which the footprint is formed cell by
// cell (16^3: a box of half a metre at 1 mm voxels); every ray-cast (and
// every band cast on its own) pays for it, so larger boxes trace every
// pixel instead.
constexpr long long kMaxFootprintCells = 1 << 12;
// Each float operation of a ray rounds by at most 2^-24 of its operands; the
// bound below takes 4e-6 per unit of the largest operands and one voxel more.
constexpr double kFloatDriftPerUnit = 4e-6;
constexpr double kFootprintSlackVoxels = 1.0;
constexpr double kFootprintSlackPixels = 1.0;

// Spans of rows firstRow .. firstRow + spans->size() - 1 for the ray-cast
// constants k of this pose, from the written blocks of the grains in the
// ray box. False when no footprint is formed (the rotation does not invert,
// too many cells): every pixel must then be traced.
template <typename Voxel>
bool GrainFootprint(const GrainVolumeT<Voxel>& vol, const double pose[12], const RayCastConstants& k,
                    int width, int firstRow, std::vector<RowSpan>* spans) {
  spans->assign(spans->size(), RowSpan{width, 0});
  if (!(k.scale > 0.0f) || !(k.step >= 1.0f)) return false;
  int cellLo[3], cellHi[3];
  long long cells = 1;
  for (int a = 0; a < 3; ++a) {
    if (!(k.lo[a] < k.hi[a])) return true;  // an empty box: no ray enters
    cellLo[a] = static_cast<int>(k.lo[a]) >> kGrainShift;
    cellHi[a] = static_cast<int>(k.hi[a]) >> kGrainShift;
    cells *= cellHi[a] - cellLo[a] + 1;
  }
  if (cells > kMaxFootprintCells) return false;

  const double rotation[9] = {pose[0], pose[1], pose[2], pose[4], pose[5],
                              pose[6], pose[8], pose[9], pose[10]};
  double inverse[9];
  InverseMatrix33(rotation, inverse);
  for (double e : inverse)
    if (!std::isfinite(e)) return false;
  const double v = vol.voxelSize;
  const double axisMin[3] = {vol.xMin, vol.yMin, vol.zMin};
  const double translation[3] = {pose[3], pose[7], pose[11]};

  // How far, in voxels, a float sample can lie from its pixel's exact ray:
  // rounding of the origin, of the entry and of every march step.
  const int lastRow = firstRow + static_cast<int>(spans->size()) - 1;
  double originMax = 0.0, boxMax = 0.0;
  for (int u : {0, width - 1})
    for (int row : {firstRow, lastRow}) {
      const double x = (static_cast<double>(k.centreX) - u) * k.scale;
      const double y = (static_cast<double>(k.centreY) - row) * k.scale;
      for (int a = 0; a < 3; ++a) {
        const double o = (rotation[3 * a] * x + rotation[3 * a + 1] * y + translation[a] - axisMin[a]) / v;
        originMax = std::max(originMax, std::fabs(o));
      }
    }
  double diagonalSq = 0.0;
  for (int a = 0; a < 3; ++a) {
    boxMax = std::max(boxMax, static_cast<double>(k.hi[a]));
    diagonalSq += (static_cast<double>(k.hi[a]) - k.lo[a]) * (static_cast<double>(k.hi[a]) - k.lo[a]);
  }
  const double tMax = 2.0 * (originMax + boxMax);
  const double steps = std::sqrt(diagonalSq) / k.step + 2.0;  // march steps inside the box
  const double drift =
      kFootprintSlackVoxels + kFloatDriftPerUnit * (originMax + tMax + steps * (k.step + boxMax));
  if (!std::isfinite(drift)) return false;

  // The pixel rectangle whose rays can sample a point of the voxel box
  // [lo, hi] clipped to the ray box; false when the clipped box is empty.
  // The box is widened by the drift, so a float sample inside it lies in
  // the widened box; the corners' extremes come from its centre and the
  // absolute inverse rotation.
  struct PixelRect {
    double uFirst, uLast, vFirst, vLast;
  };
  auto project = [&](const double lo[3], const double hi[3], PixelRect* r) {
    double centre[3], half[3];
    for (int a = 0; a < 3; ++a) {
      const double q0 = std::max<double>(lo[a], k.lo[a]), q1 = std::min<double>(hi[a], k.hi[a]);
      if (q0 > q1) return false;
      centre[a] = axisMin[a] + 0.5 * (q0 + q1) * v - translation[a];
      half[a] = (0.5 * (q1 - q0) + drift) * v;
    }
    const double x = inverse[0] * centre[0] + inverse[1] * centre[1] + inverse[2] * centre[2];
    const double y = inverse[3] * centre[0] + inverse[4] * centre[1] + inverse[5] * centre[2];
    const double xReach =
        std::fabs(inverse[0]) * half[0] + std::fabs(inverse[1]) * half[1] + std::fabs(inverse[2]) * half[2];
    const double yReach =
        std::fabs(inverse[3]) * half[0] + std::fabs(inverse[4]) * half[1] + std::fabs(inverse[5]) * half[2];
    // Pixel u looks at x = (centreX - u) * scale, row v at y = (centreY - v) * scale.
    r->uFirst = std::floor(k.centreX - (x + xReach) / k.scale - kFootprintSlackPixels);
    r->uLast = std::ceil(k.centreX - (x - xReach) / k.scale + kFootprintSlackPixels);
    r->vFirst = std::floor(k.centreY - (y + yReach) / k.scale - kFootprintSlackPixels);
    r->vLast = std::ceil(k.centreY - (y - yReach) / k.scale + kFootprintSlackPixels);
    return true;
  };
  auto meetsBand = [&](const PixelRect& r) {
    return !(r.uLast < 0 || r.uFirst >= width || r.vLast < firstRow || r.vFirst > lastRow);
  };

  for (int cz = cellLo[2]; cz <= cellHi[2]; ++cz)
    for (int cy = cellLo[1]; cy <= cellHi[1]; ++cy)
      for (int cx = cellLo[0]; cx <= cellHi[0]; ++cx) {
        // Only written blocks of grains hold observed voxels.
        const int slot = vol.SlotOf(cx + cy * vol.grainsX + cz * vol.grainsXY);
        if (slot == 0) continue;
        const int cell[3] = {cx, cy, cz};
        double lo[3], hi[3];
        for (int a = 0; a < 3; ++a) lo[a] = cell[a] * kGrainEdge, hi[a] = lo[a] + kGrainEdge;
        PixelRect r;
        if (!project(lo, hi, &r)) continue;
        if (!(r.uFirst <= r.uLast && r.vFirst <= r.vLast)) return false;  // not finite
        if (!meetsBand(r)) continue;
        for (int word = 0; word < kBlocksPerEdge; ++word)
          for (uint64_t rest = vol.BlocksOf(slot, word); rest != 0; rest &= rest - 1) {
            const int b = __builtin_ctzll(rest);
            const int block[3] = {b % kBlocksPerEdge, b / kBlocksPerEdge, word};
            for (int a = 0; a < 3; ++a) {
              lo[a] = cell[a] * kGrainEdge + block[a] * kBlockEdge;
              hi[a] = lo[a] + kBlockEdge;
            }
            if (!project(lo, hi, &r) || !meetsBand(r)) continue;
            const int begin = static_cast<int>(std::max(r.uFirst, 0.0));
            const int end = static_cast<int>(std::min(r.uLast + 1.0, static_cast<double>(width)));
            const int rowEnd = static_cast<int>(std::min(r.vLast, static_cast<double>(lastRow)));
            for (int row = static_cast<int>(std::max(r.vFirst, static_cast<double>(firstRow))); row <= rowEnd;
                 ++row) {
              RowSpan& s = (*spans)[row - firstRow];
              s.begin = std::min(s.begin, begin);
              s.end = std::max(s.end, end);
            }
          }
      }
  return true;
}

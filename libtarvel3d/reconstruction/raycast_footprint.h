#pragma once

// The preview image's footprint of the grains: per row, the columns whose
// rays can reach a grain cell that holds a grain. A ray outside it samples
// only cells without a grain, whose voxels are all unobserved, so its pixel
// stays untouched; the ray-cast skips such pixels without tracing them.

#include <algorithm>
#include <cmath>
#include <vector>

#include "reconstruction/grain_volume.h"
#include "reconstruction/raycast_preview.h"
#include "reconstruction/rigid_pose.h"

struct RowSpan {
  int begin, end;  // columns [begin, end) to trace
};

// Grain cells in the ray box up to which the footprint is formed cell by
// cell (16^3: a box of half a metre at 1 mm voxels); every band of rows
// pays for it, so larger boxes trace every pixel instead.
constexpr long long kMaxFootprintCells = 1 << 12;
// Each float operation of a ray rounds by at most 2^-24 of its operands; the
// bound below takes 4e-6 per unit of the largest operands and one voxel more.
constexpr double kFloatDriftPerUnit = 4e-6;
constexpr double kFootprintSlackVoxels = 1.0;
constexpr double kFootprintSlackPixels = 1.0;

// Spans of rows firstRow .. firstRow + spans->size() - 1 for the ray-cast
// constants k of this pose. False when no footprint is formed (the rotation
// does not invert, too many cells): every pixel must then be traced.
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

  for (int cz = cellLo[2]; cz <= cellHi[2]; ++cz)
    for (int cy = cellLo[1]; cy <= cellHi[1]; ++cy)
      for (int cx = cellLo[0]; cx <= cellHi[0]; ++cx) {
        if (vol.SlotOf(cx + cy * vol.grainsX + cz * vol.grainsXY) == 0) continue;
        // The camera-plane extent of the cell's part of the box, widened by
        // the drift.
        const int cell[3] = {cx, cy, cz};
        double xMin = HUGE_VAL, xMax = -HUGE_VAL, yMin = HUGE_VAL, yMax = -HUGE_VAL;
        for (int corner = 0; corner < 8; ++corner) {
          double rel[3];
          for (int a = 0; a < 3; ++a) {
            // Samples lie in the cell and in the ray box.
            const double q = (corner >> a & 1) ? std::min<double>((cell[a] + 1) * kGrainEdge, k.hi[a]) + drift
                                               : std::max<double>(cell[a] * kGrainEdge, k.lo[a]) - drift;
            rel[a] = axisMin[a] + q * v - translation[a];
          }
          const double x = inverse[0] * rel[0] + inverse[1] * rel[1] + inverse[2] * rel[2];
          const double y = inverse[3] * rel[0] + inverse[4] * rel[1] + inverse[5] * rel[2];
          xMin = std::min(xMin, x), xMax = std::max(xMax, x);
          yMin = std::min(yMin, y), yMax = std::max(yMax, y);
        }
        // Pixel u looks at x = (centreX - u) * scale, row v at y = (centreY - v) * scale.
        const double uFirst = std::floor(k.centreX - xMax / k.scale - kFootprintSlackPixels);
        const double uLast = std::ceil(k.centreX - xMin / k.scale + kFootprintSlackPixels);
        const double vFirst = std::floor(k.centreY - yMax / k.scale - kFootprintSlackPixels);
        const double vLast = std::ceil(k.centreY - yMin / k.scale + kFootprintSlackPixels);
        if (!(uFirst <= uLast && vFirst <= vLast)) return false;  // not finite
        if (uLast < 0 || uFirst >= width || vLast < firstRow || vFirst > lastRow) continue;
        const int begin = static_cast<int>(std::max(uFirst, 0.0));
        const int end = static_cast<int>(std::min(uLast + 1.0, static_cast<double>(width)));
        const int rowEnd = static_cast<int>(std::min(vLast, static_cast<double>(lastRow)));
        for (int row = static_cast<int>(std::max(vFirst, static_cast<double>(firstRow))); row <= rowEnd;
             ++row) {
          RowSpan& s = (*spans)[row - firstRow];
          s.begin = std::min(s.begin, begin);
          s.end = std::max(s.end, end);
        }
      }
  return true;
}

/*
 * Writes a batch of oriented points into a voxel volume that is stored in grains. Each accepted
 * point becomes a splat: a box of voxels around it. For every voxel in that box close enough to
 * the point, the voxel's distance value is updated, and so is its colour when the voxel type has
 * one. Grid cells get a grain from a shared pool the first time a voxel inside them is touched. If
 * the pool is full, the call stops and returns false, and points already written stay in the
 * volume.
 */
#include "reconstruction/tsdf_integration.h"

template <typename Voxel>
bool GrainVolumeT<Voxel>::Integrate(const double pose[12], const float* points, const float* normals,
                                    const uint8_t* colors, int count, DataLimits* limits) {
  if (!Usable()) return false;
  IntegrationConstants k;
  const float axisMin[3] = {xMin, yMin, zMin};
  PoseToVoxelRows(pose, invVoxelSize, axisMin, k.toVoxel);
  // The pose is stored row by row as 3 x 4, so the rotation skips each fourth entry, which is
  // translation. For example, i = 5 reads pose[6] (row 1, column 2).
  for (int i = 0; i < 9; ++i) k.rotation[i] = static_cast<float>(pose[(i / 3) * 4 + i % 3]);
  k.truncation = invVoxelSize * truncation;
  // The squared radius is multiplied by invVoxelSize twice so the voxel loop can compare it
  // against squared voxel distances.
  k.splatRadiusSq = invVoxelSize * splatRadiusSq * invVoxelSize;
  k.colorSpreadSq = colorSpread * colorSpread;
  k.tsdfScale = tsdfScale;
  k.invTsdfScale = invTsdfScale;
  k.maxWeight = maxWeight;
  k.reciprocal = WeightReciprocals();
  k.dims[0] = dimX;
  k.dims[1] = dimY;
  k.dims[2] = dimZ;

  // The last grid cell looked up and its grain: neighbouring voxels mostly
  // share a grain, and a cell keeps its slot once it has one.
  int lastCell = -1;
  Voxel* grain = nullptr;
  for (int i = 0; i < count; ++i) {
    Splat s;
    if (!PrepareSplat(k, points + 3 * i, normals + 3 * i, &s)) continue;
    limits->Include(s.X);
    for (int z = s.lo[2]; z <= s.hi[2]; ++z)
      for (int y = s.lo[1]; y <= s.hi[1]; ++y) {
        const SplatRow row = PrepareSplatRow(s, y, z);
        // Grid cell and in-grain index of voxel (0, y, z); x adds its part.
        const int rowCell = CellIndex(0, y, z);
        const int rowIndex = InGrainIndex(0, y, z);
        for (int x = s.lo[0]; x <= s.hi[0]; ++x) {
          float d, q;
          if (!SplatDistance(k, s, row, x, &d, &q)) continue;
          // Each grid cell covers kGrainEdge voxels along x. The shift selects the cell, and the
          // mask at the voxel lookup selects the voxel inside that grain.
          const int cellIndex = rowCell + (x >> kGrainShift);
          if (cellIndex != lastCell) {
            std::atomic<int32_t>* cell = &grainGrid[cellIndex];
            // Unlocked test first; the lock is taken only for an empty cell.
            if (cell->load(std::memory_order_acquire) == 0 &&
                procAssignGrain(cell, &nextFreeGrain, poolCapacity) != 0) {
              ReportPoolFull();
              return false;
            }
            lastCell = cellIndex;
            grain = &VoxelIn(cell->load(std::memory_order_acquire), 0);
          }
          Voxel& voxel = grain[rowIndex + (x & (kGrainEdge - 1))];
          UpdateTsdfVoxel(k, d, &voxel);
          if constexpr (VoxelTraits<Voxel>::kColor) {
            // Colour is updated only for voxels whose q is inside the spread radius.
            if (colors != nullptr && q < k.colorSpreadSq) UpdateColorVoxel(k, colors + 3 * i, &voxel);
          }
        }
      }
  }
  return true;
}

// Only the grey and colour voxel types are instantiated, so other voxel types cannot call
// Integrate.
template bool GrainVolumeT<GreyVoxel>::Integrate(const double*, const float*, const float*, const uint8_t*,
                                                 int, DataLimits*);
template bool GrainVolumeT<ColorVoxel>::Integrate(const double*, const float*, const float*, const uint8_t*,
                                                  int, DataLimits*);

#include "reconstruction/fusion/tsdf_integration.h"

template <typename Voxel>
bool GrainVolumeT<Voxel>::Integrate(const double pose[12], const float* points, const float* normals,
                                    const uint8_t* colors, int count, DataLimits* limits) {
  if (!Usable()) return false;
  IntegrationConstants k;
  const float axisMin[3] = {xMin, yMin, zMin};
  PoseToVoxelRows(pose, invVoxelSize, axisMin, k.toVoxel);
  for (int i = 0; i < 9; ++i) k.rotation[i] = static_cast<float>(pose[(i / 3) * 4 + i % 3]);
  k.truncation = invVoxelSize * truncation;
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
  int slot = 0;
  Voxel* grain = nullptr;
  // The voxels of the running point inside its splat, in (z, y, x) order,
  // so a full pool stops the point at the same voxel as a voxel-by-voxel walk.
  SplatVoxel inside[kSplatListCapacity];
  int n = 0;
  // Updates the listed voxels of point i; false when a grain was needed and
  // the pool is full (the chunk then ends).
  auto update = [&](int i) {
    for (int e = 0; e < n; ++e) {
      const SplatVoxel& v = inside[e];
      if (v.cell != lastCell) {
        std::atomic<int32_t>* cell = &grainGrid[v.cell];
        // Unlocked test first; the lock is taken only for an empty cell.
        if (cell->load(std::memory_order_acquire) == 0 &&
            procAssignGrain(cell, &nextFreeGrain, poolCapacity) != 0) {
          ReportPoolFull();
          return false;
        }
        lastCell = v.cell;
        slot = cell->load(std::memory_order_acquire);
        grain = &VoxelIn(slot, 0);
      }
      Voxel& voxel = grain[v.index];
      // A voxel observed for the first time may be the first of its block.
      if (__builtin_expect(voxel.weight == 0, 0)) MarkVoxel(slot, v.index);
      UpdateTsdfVoxel(k, v.d, &voxel);
      if constexpr (VoxelTraits<Voxel>::kColor) {
        if (colors != nullptr && v.q < k.colorSpreadSq) UpdateColorVoxel(k, colors + 3 * i, &voxel);
      }
    }
    n = 0;
    return true;
  };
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
        // Lists voxels first .. last of the row (at most kSplatRowPiece).
        auto listRow = [&](int first, int last) {
          for (int x = first; x <= last; ++x) {
            SplatVoxel& v = inside[n];
            const bool in = SplatDistance(k, s, row, x, &v.d, &v.q);
            v.cell = rowCell + (x >> kGrainShift);
            v.index = rowIndex + (x & (kGrainEdge - 1));
            n += in;
          }
          return n <= kSplatListCapacity - kSplatRowPiece || update(i);
        };
        if (s.hi[0] - s.lo[0] < kSplatRowPiece) {
          if (!listRow(s.lo[0], s.hi[0])) return false;
          continue;
        }
        // A splat wider than a piece: in pieces.
        for (int first = s.lo[0]; first <= s.hi[0]; first += kSplatRowPiece)
          if (!listRow(first, s.hi[0] - first < kSplatRowPiece ? s.hi[0] : first + kSplatRowPiece - 1))
            return false;
      }
    if (!update(i)) return false;
  }
  return true;
}

template bool GrainVolumeT<GreyVoxel>::Integrate(const double*, const float*, const float*, const uint8_t*,
                                                 int, DataLimits*);
template bool GrainVolumeT<ColorVoxel>::Integrate(const double*, const float*, const float*, const uint8_t*,
                                                  int, DataLimits*);

/*
 * Sets up the volume's per-frame tracking state and sums the linearised point-to-plane ICP
 * equations of one chunk of frame points. SetTrackingPose must run before AccumulateIcp, because
 * MatchIcpPoint reads trackRotation, worldToVoxel, volumeCentre and translationScale.
 * SetSearchRanges fixes how far it searches. SolveIcp later solves the sums using the same centre
 * and scale.
 */
#include "reconstruction/fusion/icp_tracking.h"

#include <cstring>

template <typename Voxel>
void GrainVolumeT<Voxel>::SetSearchRanges(float range) {
  searchRange = range;
  // The range never drops below three voxels: with voxelSize 2 and range 4, searchRange becomes 6.
  if (3.0f * voxelSize > range) searchRange = 3.0f * voxelSize;
}

template <typename Voxel>
void GrainVolumeT<Voxel>::SetTrackingPose(const double pose[12]) {
  // Takes the 3x3 rotation out of the row-major 3x4 pose. For example, i = 5 reads pose[(5 / 3) *
  // 4 + 2] = pose[6].
  for (int i = 0; i < 9; ++i) trackRotation[i] = static_cast<float>(pose[(i / 3) * 4 + i % 3]);
  const float axisMin[3] = {xMin, yMin, zMin};
  PoseToVoxelRows(pose, invVoxelSize, axisMin, worldToVoxel);
  volumeCentre[0] = static_cast<float>(dimX) * 0.5f;
  volumeCentre[1] = static_cast<float>(dimY) * 0.5f;
  volumeCentre[2] = static_cast<float>(dimZ) * 0.5f;
  // SolveIcp multiplies the translation step by this same factor that scales the Jacobian's
  // translation columns, so the two agree.
  translationScale = static_cast<float>(dimZ) * 0.5f;
}

template <typename Voxel>
void GrainVolumeT<Voxel>::AccumulateIcp(const float* points, const float* normals, int count,
                                        IcpChunkSums* sums) const {
  // Sums are zeroed first, so an unusable volume reports zero matches.
  std::memset(sums, 0, sizeof *sums);
  if (!Usable()) return;
  double residualSum = 0.0;
  const float searchVoxels = searchRange * invVoxelSize;
  for (int i = 0; i < count; ++i) {
    IcpEquation eq;
    if (MatchIcpPoint(*this, searchVoxels, points + 3 * i, normals + 3 * i, &eq))
      AddIcpEquation(eq, sums, &residualSum);
  }
  // Divides by invVoxelSize to turn the mean |r| from voxels back into world units. With no
  // matches the mean is 0, which avoids dividing by zero.
  sums->meanResidual =
      sums->matched > 0 ? (residualSum / sums->matched) / static_cast<double>(invVoxelSize) : 0.0;
}

template void GrainVolumeT<GreyVoxel>::SetSearchRanges(float);
template void GrainVolumeT<ColorVoxel>::SetSearchRanges(float);
template void GrainVolumeT<GreyVoxel>::SetTrackingPose(const double*);
template void GrainVolumeT<ColorVoxel>::SetTrackingPose(const double*);
template void GrainVolumeT<GreyVoxel>::AccumulateIcp(const float*, const float*, int, IcpChunkSums*) const;
template void GrainVolumeT<ColorVoxel>::AccumulateIcp(const float*, const float*, int, IcpChunkSums*) const;

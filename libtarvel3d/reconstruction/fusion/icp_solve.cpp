#include <cmath>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/linear_algebra.h"
#include "reconstruction/rigid_pose.h"

namespace {

// 180 / 3.14159: degrees per radian with the five-digit pi the pose
// construction uses, so the two cancel.
constexpr double kDegreesPerRadian = 57.295827908797776;
constexpr int kIcpUnknowns = 6;

}  // namespace

template <typename Voxel>
bool GrainVolumeT<Voxel>::SolveIcp(double matrix[36], double vector[6], double newPose[12]) const {
  for (int i = 0; i < kIcpUnknowns; ++i)
    for (int j = 0; j < i; ++j) matrix[i * 6 + j] = matrix[j * 6 + i];
  double x[kIcpUnknowns];
  if (SolveLinearSystem(matrix, vector, x, kIcpUnknowns) == 0) return false;
  // A near-singular system can still pass the pivot test and give a wild
  // step; a non-finite pose would poison every later frame, so such a step
  // is refused like a singular one.
  for (double value : x)
    if (!std::isfinite(value)) return false;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(x[i]) > 1.0) return false;

  const double s = translationScale;
  double delta[12];
  GetTransformByEuler(std::asin(-x[1]) * kDegreesPerRadian, std::asin(-x[2]) * kDegreesPerRadian,
                      std::asin(-x[0]) * kDegreesPerRadian, 0.0, 0.0, 0.0, s * x[3], s * x[4], s * x[5],
                      delta);
  // Rotate about the volume centre instead of the voxel origin.
  const double c0[3] = {volumeCentre[0], volumeCentre[1], volumeCentre[2]};
  for (int i = 0; i < 3; ++i)
    delta[i * 4 + 3] +=
        c0[i] - (delta[i * 4 + 0] * c0[0] + delta[i * 4 + 1] * c0[1] + delta[i * 4 + 2] * c0[2]);

  double toVoxel[12];
  for (int i = 0; i < 12; ++i) toVoxel[i] = worldToVoxel[i];
  double composed[12];
  MultiplyTransform34(delta, toVoxel, composed);
  const double inv = invVoxelSize;
  for (int i = 0; i < 12; ++i) composed[i] /= inv;
  composed[3] += xMin;
  composed[7] += yMin;
  composed[11] += zMin;
  for (double value : composed)
    if (!std::isfinite(value)) return false;
  for (int i = 0; i < 12; ++i) newPose[i] = composed[i];
  return true;
}

template bool GrainVolumeT<GreyVoxel>::SolveIcp(double*, double*, double*) const;
template bool GrainVolumeT<ColorVoxel>::SolveIcp(double*, double*, double*) const;

/*
 * Checks ICP tracking of point frames against a fused volume, from the volume's zero-crossing
 * search up to whole tracking runs. Each step follows the same call order: SetSearchRanges, then
 * SetTrackingPose, then AccumulateIcp over the frame, and last SolveIcp on the chunk's summed
 * normal equations. The relief fixture fuses one view at the identity pose and drives that loop
 * over frames seen from known motions. The other fixtures write voxels by hand or build a 6x6
 * system by hand, so the search and the solver are tested on their own.
 */
#include "reconstruction/fusion/icp_tracking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/rigid_pose.h"
#include "support/synthetic_surfaces.h"

namespace {

// Poses are 3x4 row-major [R | t], so entry i * 4 + k is row i, column k, and entry i * 4 + 3 is
// the translation.
const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
constexpr double kRadToDeg = 180.0 / synthetic::kPi;

// A volume of 1 mm voxels centred on the relief, with one sampled view of
// the relief fused at the identity pose.
class IcpOnRelief : public testing::Test {
 protected:
  void SetUp() override {
    volume_.Set3DDataCharacteristics(0.5f, 1.0f);
    world_ = synthetic::SampleRelief(synthetic::Relief(), 50.0, 0.5);
    DataLimits limits;
    ASSERT_TRUE(volume_.Integrate(kIdentity, world_.points.data(), world_.normals.data(),
                                  world_.colors.data(), world_.size(), &limits));
    // The limits from this pass are merged into the volume's own, so later tracking sees the fused
    // extent.
    volume_.dataLimits.Merge(limits);
  }

  // One tracking step over the whole frame in one chunk; false when fewer
  // than 100 points matched.
  bool Step(const synthetic::PointSet& frame, double pose[12], double* error) {
    // The tracking pose must be set before accumulating, since the sums are formed against it.
    volume_.SetTrackingPose(pose);
    IcpChunkSums sums;
    volume_.AccumulateIcp(frame.points.data(), frame.normals.data(), frame.size(), &sums);
    if (sums.matched < 100) return false;
    *error = sums.meanResidual;
    double next[12];
    std::memcpy(next, pose, sizeof next);
    // The solve writes into a copy, so a refused step leaves the pose as it was but still counts
    // as a step.
    if (volume_.SolveIcp(sums.matrix, sums.vector, next)) std::memcpy(pose, next, sizeof next);
    return true;
  }

  // Repeated steps with the search range narrowing to three times the error.
  void Track(const synthetic::PointSet& frame, double pose[12], int steps) {
    float range = 20.0f;
    for (int i = 0; i < steps; ++i) {
      volume_.SetSearchRanges(range);
      double error = 0;
      if (!Step(frame, pose, &error)) return;
      // If the error is 0.4, the range becomes 1.2, which the volume raises to three voxels (see
      // SearchRangeIsAtLeastThreeVoxels). Large errors are capped back to 20.
      range = std::min(20.0f, static_cast<float>(3 * error));
    }
  }

  ColorGrainVolume volume_{1.0f, 256, 256, 256, 0.0f, 0.0f, 200.0f, 64};
  synthetic::PointSet world_;
};

double RotationErrorDegrees(const double a[12], const double b[12]) {
  double trace = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) trace += a[i * 4 + k] * b[i * 4 + k];  // trace(A B^T)
  // For two rotations the trace equals 1 + 2 cos θ of their relative angle. Equal poses give (3 -
  // 1) / 2 = 1 and 0 degrees. The clamp keeps rounding just past ±1 out of acos.
  return std::acos(std::max(-1.0, std::min(1.0, (trace - 1) / 2))) * kRadToDeg;
}

// Distance between the images of p under a and b. Measuring it at a point near the surface charges
// rotation errors as well as translation errors.
double DisplacementAt(const double a[12], const double b[12], const double p[3]) {
  double sq = 0;
  for (int i = 0; i < 3; ++i) {
    double d = a[i * 4 + 3] - b[i * 4 + 3];
    for (int k = 0; k < 3; ++k) d += (a[i * 4 + k] - b[i * 4 + k]) * p[k];
    sq += d * d;
  }
  return std::sqrt(sq);
}

TEST_F(IcpOnRelief, RecoversSmallRotationsAboutEachAxisAndATranslation) {
  const struct {
    const char* name;
    double angles[3], shift[3];
  } motions[] = {{"about x", {2.0, 0, 0}, {0, 0, 0}},
                 {"about y", {0, 2.0, 0}, {0, 0, 0}},
                 {"about z", {0, 0, 2.0}, {0, 0, 0}},
                 {"about -x", {-1.5, 0, 0}, {0, 0, 0}},
                 {"translation", {0, 0, 0}, {1.2, -0.8, 1.5}}};
  // The motions turn about this point near the relief, so a 2-unit turn moves the surface only a
  // little and stays inside the starting search range.
  const double centre[3] = {0, 0, 205};
  for (const auto& m : motions) {
    SCOPED_TRACE(m.name);
    double truth[12];
    GetTransformByEuler(m.angles[0], m.angles[1], m.angles[2], centre[0], centre[1], centre[2], m.shift[0],
                        m.shift[1], m.shift[2], truth);
    const synthetic::PointSet frame = synthetic::SeenFrom(world_, truth);
    double pose[12];
    std::memcpy(pose, kIdentity, sizeof pose);
    // Tracking starts at the identity each time, and 30 steps give the narrowing range room to
    // converge.
    Track(frame, pose, 30);
    EXPECT_LT(RotationErrorDegrees(pose, truth), 0.05);
    EXPECT_LT(DisplacementAt(pose, truth, centre), 0.05);
  }
}

TEST_F(IcpOnRelief, FrameIdenticalToTheFusedOneStaysPut) {
  volume_.SetSearchRanges(20.0f);
  double pose[12];
  std::memcpy(pose, kIdentity, sizeof pose);
  double error = 0;
  // Each point already lies on the fused surface, so one step must give a near-zero residual and
  // leave the pose at the identity.
  ASSERT_TRUE(Step(world_, pose, &error));
  EXPECT_LT(error, 0.05);
  EXPECT_LT(RotationErrorDegrees(pose, kIdentity), 0.01);
  const double centre[3] = {0, 0, 205};
  EXPECT_LT(DisplacementAt(pose, kIdentity, centre), 0.01);
}

TEST_F(IcpOnRelief, ChunkWithoutMatchesReportsZero) {
  volume_.SetSearchRanges(20.0f);
  volume_.SetTrackingPose(kIdentity);
  // One point far outside the volume, with its normal read from the same array at offset 3.
  const float far[6] = {500, 500, 500, 0, 0, -1};
  IcpChunkSums sums;
  volume_.AccumulateIcp(far, far + 3, 1, &sums);
  EXPECT_EQ(sums.matched, 0);
  EXPECT_EQ(sums.meanResidual, 0.0);
  for (double v : sums.matrix) EXPECT_EQ(v, 0.0);
}

TEST(IcpTracking, PlaneFrameKeepsThePoseFinite) {
  // A plane leaves three of the six unknowns free; the step must never turn
  // the pose into NaN.
  ColorGrainVolume volume(1.0f, 256, 256, 256, 0.0f, 0.0f, 200.0f, 64);
  volume.Set3DDataCharacteristics(0.5f, 1.0f);
  for (const double tilt : {0.0, 0.173}) {
    // Each tilt is fused into an emptied volume, so the second plane is not merged with the first.
    volume.ResetVolume();
    const double c[3] = {0, 0, 200};
    const double n[3] = {tilt, -tilt / 2, -1};
    const synthetic::PointSet plane = synthetic::SamplePlane(c, n, 40, 0.5);
    DataLimits limits;
    volume.Integrate(kIdentity, plane.points.data(), plane.normals.data(), plane.colors.data(), plane.size(),
                     &limits);
    double shifted[12];
    GetTransformByEuler(0.5, -0.4, 0.3, 0, 0, 200, 0.3, 0.2, 0.9, shifted);
    const synthetic::PointSet frame = synthetic::SeenFrom(plane, shifted);
    double pose[12];
    std::memcpy(pose, kIdentity, sizeof pose);
    volume.SetSearchRanges(20.0f);
    for (int step = 0; step < 16; ++step) {
      volume.SetTrackingPose(pose);
      IcpChunkSums sums;
      volume.AccumulateIcp(frame.points.data(), frame.normals.data(), frame.size(), &sums);
      ASSERT_GT(sums.matched, 100);
      // The solve writes straight into the pose with no copy. Any value it leaves there, accepted
      // or refused, is checked for finiteness.
      volume.SolveIcp(sums.matrix, sums.vector, pose);
      for (double v : pose) ASSERT_TRUE(std::isfinite(v)) << "tilt " << tilt << " step " << step;
    }
  }
}

TEST(IcpTracking, SearchRangeIsAtLeastThreeVoxels) {
  GrainVolume volume(1.0f, 64, 64, 64, 0, 0, 0, 16);
  volume.SetSearchRanges(1.0f);
  // A request of one unit is raised to three 1-unit voxels, while 20 passes unchanged.
  EXPECT_EQ(volume.searchRange, 3.0f);
  volume.SetSearchRanges(20.0f);
  EXPECT_EQ(volume.searchRange, 20.0f);
}

// Hand-written voxels along the z line through (20, 20): the search from
// X = (20.5, 20.5, 20.5) with N = +z visits z = 20 + k forward and
// 20 - k backward.
class ZeroCrossingSearch : public testing::Test {
 protected:
  // Writes a signed distance with weight 1 at voxel (20, 20, z).
  void Set(int z, int tsdf) {
    GreyVoxel* v = volume_.GrainVoxelForWrite(20, 20, z);
    v->tsdf = static_cast<int16_t>(tsdf);
    v->weight = 1;
  }
  int Found() {
    const float X[3] = {20.5f, 20.5f, 20.5f}, N[3] = {0, 0, 1};
    int h[3] = {-1, -1, -1};
    // Returns -1 when no sign change is found within the range of 6.
    if (!SearchZeroCrossing(volume_, X, N, 6, h)) return -1;
    EXPECT_EQ(h[0], 20);
    EXPECT_EQ(h[1], 20);
    return h[2];
  }
  // Centre (32, 32, 32) with 64 voxels puts the corner at the world origin, so voxel indices match
  // coordinates.
  GrainVolume volume_{1.0f, 64, 64, 64, 32.0f, 32.0f, 32.0f, 16};
};

TEST_F(ZeroCrossingSearch, ForwardPicksTheSampleNearerZero) {
  Set(22, -5000);
  Set(23, 3000);
  // Between -5000 and 3000 the smaller magnitude wins (3000 at z = 23). With 6000 there instead, z
  // = 22 is nearer zero.
  EXPECT_EQ(Found(), 23);
  Set(23, 6000);
  EXPECT_EQ(Found(), 22);
}

TEST_F(ZeroCrossingSearch, BackwardTieGoesToTheNegativeSample) {
  Set(19, 2000);
  Set(18, -2000);
  // With equal magnitudes of 2000 the negative voxel is taken. Lowering z = 19 to 1000 makes it
  // the nearer one.
  EXPECT_EQ(Found(), 18);
  Set(19, 1000);
  EXPECT_EQ(Found(), 19);
}

TEST_F(ZeroCrossingSearch, SaturatedValuesStillGiveADefinedVoxel) {
  // Every positive sample at 32767 and the negative one at -32768: the
  // positive voxel is chosen, never a position that was not sampled.
  Set(19, 32767);
  // The int16 minimum is one further from zero than 32767, so z = 19 is the nearer sample.
  Set(18, -32768);
  EXPECT_EQ(Found(), 19);
}

TEST_F(ZeroCrossingSearch, OneSignOnlyIsNoMatch) {
  Set(22, -100);
  Set(24, -300);
  // Both samples are negative, so no sign change exists and nothing is reported.
  EXPECT_EQ(Found(), -1);
}

// SolveIcp on hand-made normal equations.
class SolveIcpTest : public testing::Test {
 protected:
  void SetUp() override {
    volume_.SetTrackingPose(kIdentity);
    std::memset(matrix_, 0, sizeof matrix_);
    // The identity matrix makes the solution equal to the vector, so each test sets the unknowns
    // directly.
    for (int i = 0; i < 6; ++i) matrix_[i * 6 + i] = 1.0;
    std::memset(vector_, 0, sizeof vector_);
    // Values 7 to 18 act as sentinels. A refusal must leave them, and a success must replace all
    // twelve.
    for (int i = 0; i < 12; ++i) pose_[i] = 7.0 + i;
  }
  bool Solve() { return volume_.SolveIcp(matrix_, vector_, pose_); }
  void ExpectPoseUntouched() {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(pose_[i], 7.0 + i);
  }
  GrainVolume volume_{1.0f, 64, 64, 64, 0, 0, 0, 16};
  double matrix_[36], vector_[6], pose_[12];
};

TEST_F(SolveIcpTest, ZeroStepGivesTheTrackingPose) {
  ASSERT_TRUE(Solve());
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(pose_[i], kIdentity[i], 1e-12);
}

TEST_F(SolveIcpTest, UnknownsAreOrderedZXYThenTranslation) {
  const double angle = 0.01;      // rad
  // Angles are recovered as asin of minus the unknown: asin(sin 0.01) gives 0.01 rad.
  vector_[1] = -std::sin(angle);  // x(1): rotation about x
  // 0.5 / 32 times 32 voxels of 1 unit is a shift of 0.5.
  vector_[3] = 0.5 / 32.0;        // x(3) in units of dimZ / 2 = 32 voxels
  ASSERT_TRUE(Solve());
  // Rotation about x through the volume centre (32, 32, 32) voxels.
  EXPECT_NEAR(pose_[9], std::sin(angle), 1e-6);   // r21
  EXPECT_NEAR(pose_[6], -std::sin(angle), 1e-6);  // r12
  // A turn about x leaves the first row of R unchanged.
  EXPECT_NEAR(pose_[1], 0.0, 1e-12);
  // The volume's corner is at (-32, -32, -32) mm: the centre is the world
  // origin, so the translation is the pure shift.
  EXPECT_NEAR(pose_[3], 0.5, 1e-5);
  EXPECT_NEAR(pose_[7], 0.0, 1e-5);
}

TEST_F(SolveIcpTest, RefusesAngleSolutionsOutsideTheUnitRange) {
  vector_[0] = 1.5;  // asin(-1.5) would be NaN
  EXPECT_FALSE(Solve());
  ExpectPoseUntouched();
}

TEST_F(SolveIcpTest, RefusesSingularSystemsIncludingTheLastPivot) {
  matrix_[35] = 0.0;
  EXPECT_FALSE(Solve());
  ExpectPoseUntouched();
  // Restores the identity matrix and the sentinels before the second case.
  SetUp();
  matrix_[0] = 0.0;
  EXPECT_FALSE(Solve());
  ExpectPoseUntouched();
}

TEST_F(SolveIcpTest, RefusesNonFiniteInput) {
  vector_[4] = std::nan("");
  EXPECT_FALSE(Solve());
  ExpectPoseUntouched();
}

}  // namespace

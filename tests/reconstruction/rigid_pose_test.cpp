/*
 * Exercises the 3x4 pose helpers: composing and inverting poses, building a pose from Euler angles
 * about a pivot, and inverting a general 3x3 matrix. A pose is 12 doubles in row-major order, with
 * the rotation in columns 0 to 2 and the translation in column 3, so the translation sits at
 * indices 3, 7 and 11. The random poses come from GetTransformByEuler itself, so the inverse tests
 * only see poses that function builds.
 */
#include "reconstruction/rigid_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Rotation block I, translation column zero.
const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

void ExpectPoseNear(const double* a, const double* b, double tol) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], b[i], tol) << "entry " << i;
}

// As the other tests use it, the argument order is three angles in degrees, a pivot point, then a
// translation. Halving the middle angle keeps it within ±85 degrees.
void RandomPose(std::mt19937& rng, double out[12]) {
  std::uniform_real_distribution<double> angle(-170, 170), mm(-300, 300);
  GetTransformByEuler(angle(rng), angle(rng) / 2, angle(rng), mm(rng), mm(rng), mm(rng), mm(rng), mm(rng),
                      mm(rng), out);
}

TEST(RigidPose, IdentityIsNeutralAndInverseUndoes) {
  std::mt19937 rng(1);
  for (int trial = 0; trial < 20; ++trial) {
    double pose[12], out[12], inverse[12];
    RandomPose(rng, pose);
    MultiplyTransform34(pose, kIdentity, out);
    // Multiplying by the identity must be exact, hence a tolerance of 0.
    ExpectPoseNear(out, pose, 0.0);
    MultiplyTransform34(kIdentity, pose, out);
    ExpectPoseNear(out, pose, 0.0);
    InverseTransform34(pose, inverse);
    MultiplyTransform34(pose, inverse, out);
    ExpectPoseNear(out, kIdentity, 1e-12);
    MultiplyTransform34(inverse, pose, out);
    ExpectPoseNear(out, kIdentity, 1e-12);
  }
}

TEST(RigidPose, CompositionAppliesTheRightOperandFirst) {
  double a[12], b[12], ab[12];
  GetTransformByEuler(0, 0, 90, 0, 0, 0, 10, 0, 0, a);  // turn about z, then shift x
  GetTransformByEuler(0, 0, 0, 0, 0, 0, 0, 5, 0, b);    // shift y
  // b acts on a point first, so the translation of ab is b's shift carried through a.
  MultiplyTransform34(a, b, ab);
  // (0,0,0) -> b -> (0,5,0) -> a -> (-5 + 10, ~0, 0)
  EXPECT_NEAR(ab[3], 5.0, 1e-4);
  // The loose 1e-4 tolerance absorbs the small error of the quarter turn, whose cosine is not
  // exactly zero (see the next tests).
  EXPECT_NEAR(ab[7], 0.0, 1e-4);
}

TEST(RigidPose, EulerWithoutAnglesIsAPureTranslationWhateverThePivot) {
  double out[12];
  // With all angles zero the pivot drops out, leaving the identity rotation plus the given
  // translation, exactly.
  GetTransformByEuler(0, 0, 0, 17, -4, 9, 1.5, 2.5, -3.5, out);
  const double expected[12] = {1, 0, 0, 1.5, 0, 1, 0, 2.5, 0, 0, 1, -3.5};
  ExpectPoseNear(out, expected, 0.0);
}

TEST(RigidPose, EulerUsesTheFiveDigitPi) {
  double out[12];
  // 90 degrees times 3.14159/180 is 1.570795 rather than half of pi, so the cosine stays just
  // above 1e-6 instead of vanishing.
  GetTransformByEuler(0, 0, 90, 0, 0, 0, 0, 0, 0, out);
  EXPECT_DOUBLE_EQ(out[0], std::cos(1.570795));
  EXPECT_GT(out[0], 1e-6);
  EXPECT_DOUBLE_EQ(out[4], std::sin(1.570795));  // r10
}

TEST(RigidPose, EulerRotatesXFirstThenYThenZ) {
  // Against the product of the three axis rotations built here.
  double pose[12];
  GetTransformByEuler(30, -20, 50, 0, 0, 0, 0, 0, 0, pose);
  // This is the same degree-to-radian factor, so the comparison can stay as tight as 1e-15.
  const double d = 3.14159 / 180;
  const double ca = std::cos(30 * d), sa = std::sin(30 * d), cb = std::cos(-20 * d), sb = std::sin(-20 * d),
               cg = std::cos(50 * d), sg = std::sin(50 * d);
  const double rx[9] = {1, 0, 0, 0, ca, -sa, 0, sa, ca};
  const double ry[9] = {cb, 0, sb, 0, 1, 0, -sb, 0, cb};
  const double rz[9] = {cg, -sg, 0, sg, cg, 0, 0, 0, 1};
  double zy[9], zyx[9];
  // zy = Rz·Ry, then zyx = zy·Rx; applied to a point, this rotates about x first, then y, then z.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      zy[i * 3 + j] = 0;
      for (int k = 0; k < 3; ++k) zy[i * 3 + j] += rz[i * 3 + k] * ry[k * 3 + j];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      zyx[i * 3 + j] = 0;
      for (int k = 0; k < 3; ++k) zyx[i * 3 + j] += zy[i * 3 + k] * rx[k * 3 + j];
    }
  // The pose rotation is read with a row stride of 4, which skips the translation column.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(pose[i * 4 + j], zyx[i * 3 + j], 1e-15);
}

TEST(RigidPose, PivotMapsOntoItself) {
  double pose[12];
  // The pivot is (40, -25, 310) and the translation zero, so R·p + t must give back p.
  GetTransformByEuler(12, -33, 71, 40, -25, 310, 0, 0, 0, pose);
  const double p[3] = {40, -25, 310};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(pose[i * 4] * p[0] + pose[i * 4 + 1] * p[1] + pose[i * 4 + 2] * p[2] + pose[i * 4 + 3], p[i],
                1e-12);
}

TEST(RigidPose, InverseOfARotationIsItsTranspose) {
  double pose[12];
  GetTransformByEuler(-61, 14, 133, 0, 0, 0, 0, 0, 0, pose);
  // Extracts the 3x3 rotation block from the 3x4 pose.
  const double r[9] = {pose[0], pose[1], pose[2], pose[4], pose[5], pose[6], pose[8], pose[9], pose[10]};
  double inverse[9];
  InverseMatrix33(r, inverse);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(inverse[i * 3 + j], r[j * 3 + i], 1e-14);
}

TEST(RigidPose, InverseOfAGeneralMatrix) {
  // A non-orthogonal matrix with determinant 29, so the inverse must be computed in general; it is
  // checked by M times the inverse giving I.
  const double m[9] = {2, 1, 0, -1, 3, 2, 0.5, 0, 4};
  double inverse[9];
  InverseMatrix33(m, inverse);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += m[i * 3 + k] * inverse[k * 3 + j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14);
    }
}

}  // namespace

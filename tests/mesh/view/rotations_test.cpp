/*
 * Pins the rotation helpers against closed forms. Matrices are nine doubles in row-major order,
 * entry 3r + c. GetRotMatrix takes an axis and degrees, while GetRotateMatrixByVector takes a
 * float axis of any length and radians. The file also checks MultiplyMatrix33 and
 * NormalizeRotMatrix, the mouse-drag rotations that update m together with the shared RoateVector
 * and Roate_tmp, and the start values of the view-state globals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/view_state_guard.h"
#include "tarvel3d/view_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Copies the nine entries so they can be compared as a vector.
std::vector<double> Matrix(const double m[9]) { return std::vector<double>(m, m + 9); }

// Closed-form rotations about the coordinate axes.
std::vector<double> AboutX(double a) {
  // Right-handed and row-major: a positive angle turns y towards z.
  return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)};
}
std::vector<double> AboutY(double a) {
  return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
}
std::vector<double> AboutZ(double a) {
  return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
}

// A tolerance of 0 demands exact equality; each failing entry reports its index.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tol = 1e-12) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tol) << "entry " << i;
}

struct AxisCase {
  double x, y, z;
  // The closed form that the built matrix must match for this axis.
  std::vector<double> (*closedForm)(double);
};

class AxisRotations : public testing::TestWithParam<AxisCase> {};

TEST_P(AxisRotations, MatchTheClosedFormsInDegreesAndRadians) {
  const AxisCase& k = GetParam();
  // The list includes negative angles and angles past 180 degrees.
  for (double degrees : {-135.0, -10.0, 0.0, 30.0, 90.0, 200.0}) {
    double m[9];
    GetRotMatrix(m, k.x, k.y, k.z, degrees);
    ExpectNear(Matrix(m), k.closedForm(degrees * kPi / 180.0));
    // Any axis length gives the same matrix in radians.
    GetRotateMatrixByVector(m, float(3 * k.x), float(3 * k.y), float(3 * k.z), degrees * kPi / 180.0);
    ExpectNear(Matrix(m), k.closedForm(degrees * kPi / 180.0));
  }
}

INSTANTIATE_TEST_SUITE_P(CoordinateAxes, AxisRotations,
                         testing::Values(AxisCase{1, 0, 0, AboutX}, AxisCase{0, 1, 0, AboutY},
                                         AxisCase{0, 0, 1, AboutZ}));

// Column 0 (entries 0, 3 and 6) is where x goes, and at 90 degrees it is (0, 1, 0); an axis of
// length 2 in radians must give the same matrix.
TEST(Rotations, QuarterTurnAboutZMapsXToY) {
  double m[9];
  GetRotMatrix(m, 0, 0, 1, 90);
  EXPECT_NEAR(m[0], 0.0, 1e-15);
  EXPECT_NEAR(m[3], 1.0, 1e-15);
  EXPECT_NEAR(m[6], 0.0, 1e-15);
  double n[9];
  GetRotateMatrixByVector(n, 0, 0, 2, kPi / 2);
  ExpectNear(Matrix(n), Matrix(m), 1e-15);
}

// A zero axis has no direction to normalise; the expected result is the exact identity rather than
// NaN.
TEST(Rotations, AxisWithoutDirectionGivesTheIdentity) {
  double m[9];
  GetRotateMatrixByVector(m, 0, 0, 0, 1.0);
  ExpectNear(Matrix(m), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
}

// Checks three things: the matrix leaves the axis fixed, its trace equals 1 + 2 cos 50°, and m
// times its transpose t is the identity.
TEST(Rotations, GeneralAxisIsKeptAndTheTraceGivesTheAngle) {
  const double k[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)};
  double m[9];
  GetRotMatrix(m, k[0], k[1], k[2], 50);
  for (int r = 0; r < 3; ++r)
    EXPECT_NEAR(m[3 * r] * k[0] + m[3 * r + 1] * k[1] + m[3 * r + 2] * k[2], k[r], 1e-12);
  EXPECT_NEAR(m[0] + m[4] + m[8], 1 + 2 * std::cos(50 * kPi / 180), 1e-12);
  double t[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[3 * r + c] = m[3 * c + r];
  double product[9];
  MultiplyMatrix33(m, t, product);
  ExpectNear(Matrix(product), {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

// As worked numbers, the first entry is 1*2 + 2*1 + 3*0 = 4 and the last is 7*1 + 8*0 + 10*4 = 47;
// passing a as the output as well must give the same product.
TEST(Rotations, MultiplyMatrix33IsTheRowByColumnProductEvenInPlace) {
  double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  const double b[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  const std::vector<double> expected = {4, 9, 13, 13, 21, 28, 22, 34, 47};
  double out[9];
  MultiplyMatrix33(a, b, out);
  ExpectNear(Matrix(out), expected, 0);
  MultiplyMatrix33(a, b, a);
  ExpectNear(Matrix(a), expected, 0);
}

// An exact rotation passes through unchanged, and the same rotation with every entry doubled comes
// back to it, so each column is reset to length 1.
TEST(Rotations, NormalizeKeepsARotationAndRepairsScaledColumns) {
  double m[9];
  GetRotMatrix(m, 0, 1, 0, 33);
  const auto exact = Matrix(m);
  NormalizeRotMatrix(m);
  ExpectNear(Matrix(m), exact, 1e-15);
  for (double& v : m) v *= 2;
  NormalizeRotMatrix(m);
  ExpectNear(Matrix(m), exact, 1e-15);
}

TEST(Rotations, NormalizeKeepsTheFirstColumnsDirectionAndGivesARightHandedBasis) {
  double m[9] = {1.0, 0.1, 0.0, 0.05, 1.0, 0.02, 0.0, -0.03, 0.9};
  const double a[3] = {m[0], m[3], m[6]};
  NormalizeRotMatrix(m);
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(m[3 * r], a[r] / la, 1e-15);
  double t[9], product[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[3 * r + c] = m[3 * c + r];
  MultiplyMatrix33(t, m, product);
  ExpectNear(Matrix(product), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  EXPECT_NEAR(det, 1.0, 1e-12);
}

class MouseRotation : public testing::Test {
 protected:
  ViewStateGuard guard;
  // Each test starts from the identity.
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// A drag of 10 px in x turns 10 degrees about y. After the first call RoateVector equals m, and
// after each call Roate_tmp holds m as it was before that call: first the identity, then
// AboutY(10°).
TEST_F(MouseRotation, HorizontalCameraDragTurnsAboutYOneDegreePerPixel) {
  RotateObj(m, 10, 0, 0);
  ExpectNear(Matrix(m), AboutY(10 * kPi / 180));
  ExpectNear(Matrix(RoateVector), Matrix(m), 0);
  ExpectNear(Matrix(Roate_tmp), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
  // A drag of -20 px in y turns -20 degrees about x, multiplied on the left of the earlier turn.
  RotateObj(m, 0, -20, 0);
  ExpectNear(Matrix(m), [] {
    double expected[9];
    const auto x = AboutX(-20 * kPi / 180), y = AboutY(10 * kPi / 180);
    MultiplyMatrix33(x.data(), y.data(), expected);
    return Matrix(expected);
  }());
  ExpectNear(Matrix(Roate_tmp), AboutY(10 * kPi / 180));
}

// 180 px of vertical drag turns 1 radian about the camera's row 0, which is x here; this call
// leaves RoateVector alone and sets Roate_tmp to m as it was before the call.
TEST_F(MouseRotation, MeshDragTurnsAboutTheCameraAxesOneRadianPer180Pixels) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const auto vectorBefore = Matrix(RoateVector);
  RotateObjByAxis(m, identity, 0, 180);
  ExpectNear(Matrix(m), AboutX(1.0), 1e-7);
  EXPECT_EQ(Matrix(RoateVector), vectorBefore);
  ExpectNear(Matrix(Roate_tmp), Matrix(identity), 0);
  // Under a camera turned a quarter about z, row 1 is (1, 0, 0).
  double cam[9];
  GetRotMatrix(cam, 0, 0, 1, 90);
  double n[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // 90 px of horizontal drag is 0.5 radian about the camera's row 1.
  RotateObjByAxis(n, cam, 90, 0);
  ExpectNear(Matrix(n), AboutX(0.5), 1e-7);
}

// Both drag functions get a zero drag; the second call uses the global CameraRotate.
TEST_F(MouseRotation, ZeroLengthDragChangesNothingAndLeavesNoNaN) {
  GetRotMatrix(m, 0, 1, 0, 25);
  const auto before = Matrix(m);
  const auto tmp = Matrix(Roate_tmp), vec = Matrix(RoateVector);
  RotateObj(m, 0, 0, 0);
  RotateObjByAxis(m, CameraRotate, 0, 0);
  EXPECT_EQ(Matrix(m), before);
  EXPECT_EQ(Matrix(Roate_tmp), tmp);
  EXPECT_EQ(Matrix(RoateVector), vec);
  for (double v : m) EXPECT_TRUE(std::isfinite(v));
}

// Has no guard because it only reads the globals; the default window is 640 by 480, unlike the
// 1900 by 1000 of the picking tests.
TEST(ViewState, StartValues) {
  for (int k = 0; k < kMeshSlots; ++k) {
    EXPECT_EQ(pObj[k], nullptr);
    EXPECT_EQ(SelTriLabel[k], nullptr);
    EXPECT_EQ(BasePointNum[k], 0);
    ExpectNear(Matrix(Roate[k]), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Scale[k][i], 1.0f);
      EXPECT_EQ(Center[k][i], 0.0f);
      EXPECT_EQ(Trans[k][i], 0.0f);
      EXPECT_EQ(Pivot[k][i], 0.0f);
    }
  }
  EXPECT_EQ(MeshNum, 0);
  for (const double* m : {CameraRotate, RoateVector, Roate_tmp}) {
    ExpectNear(Matrix(m), {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
  }
  EXPECT_EQ(CameraTrans[0], 0.0f);
  EXPECT_EQ(ScaleObj, 1.0);
  EXPECT_TRUE(IsLighting);
  EXPECT_EQ(iWidth, 640);
  EXPECT_EQ(iHeight, 480);
  EXPECT_EQ(std::vector<double>({Vx1, Vx2, Vy1, Vy2, Vz1, Vz2}), std::vector<double>({0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(SelectNode, -1);
  EXPECT_EQ(SelectTri, -1);
  EXPECT_EQ(SelectEdge, -1);
  EXPECT_FALSE(seltri_scale);
  EXPECT_FALSE(after_seltri_scale);
  EXPECT_EQ(preindex_Triangle, 0);
  EXPECT_EQ(seltripos_x + seltripos_y + pre_seltirpos_x + pre_seltirpos_y, 0);
  EXPECT_EQ(local_obj_centerx, 0.0f);
  EXPECT_EQ(local_obj_centery, 0.0f);
  EXPECT_EQ(aftersel_mousex + aftersel_mousey, 0);
}

}  // namespace

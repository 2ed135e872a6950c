// The three-pair rigid solver against known transforms: random rotations and
// translations come back as proper rotations (det +1), including planes whose
// normals are exactly opposite, and degenerate input is refused.
#include "comparison/point_pair_registration.h"

#include <gtest/gtest.h>

#include <random>

#include "comparison/comparison_fixtures.h"
#include "support/message_box_capture.h"

namespace {

using comparison_test::Apply;
using comparison_test::Rotation;
using test_support::MessageBoxCapture;
using ulvo::AnchorList;
using ulvo::ScaledTransformation;

// Determinant of the row-major 3x3 matrix by cofactor expansion along the first row. The first
// term is widened to double, so the three terms are summed in double. A proper rotation gives +1
// and a reflection gives -1.
double Determinant(const float R[9]) {
  return static_cast<double>(R[0]) * (R[4] * R[8] - R[5] * R[7]) - R[1] * (R[3] * R[8] - R[5] * R[6]) +
         R[2] * (R[3] * R[7] - R[4] * R[6]);
}

// Compares the solved transformation with the known motion. Each rotation entry must be within
// 2e-5 and each translation entry within 2e-3. The scale must be exactly 1, since the solver is
// rigid. The determinant check states the proper-rotation requirement directly rather than leaving
// it implied by the entries.
void ExpectRecovers(const std::array<double, 9>& R, const double T[3], const ScaledTransformation& trans) {
  ASSERT_TRUE(trans.hasRotation);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(trans.R[i], R[i], 2e-5) << "R[" << i << "]";
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(trans.T[i], T[i], 2e-3) << "T[" << i << "]";
  EXPECT_EQ(trans.s, 1.0f);
  EXPECT_NEAR(Determinant(trans.R), 1.0, 1e-5);
}

TEST(SolveRigidTransform, RecoversRandomRigidTransformsAsProperRotations) {
  // The fixed seed makes the 200 trials identical on every run, so a failing trial number names a
  // case that can be run again.
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> unit(-1, 1);
  // Angles stop just short of ±pi; the exact half-turn is exercised by the AntiparallelNormals
  // cases.
  std::uniform_real_distribution<double> angle(-3.1, 3.1);
  for (int trial = 0; trial < 200; ++trial) {
    AnchorList P;
    for (int i = 0; i < 3; ++i)
      P.push_back(Point3f{static_cast<float>(50 * unit(random)), static_cast<float>(50 * unit(random)),
                          static_cast<float>(50 * unit(random))});
    const auto R = Rotation(unit(random), unit(random), unit(random), angle(random));
    const double T[3] = {100 * unit(random), 100 * unit(random), 100 * unit(random)};
    AnchorList X;
    // X is P moved by the known R and T, so every pair fits exactly and the solver must return
    // that same motion.
    for (const Point3f& p : P) X.push_back(Apply(R, T, p));
    ScaledTransformation trans;
    ASSERT_TRUE(ulvo::SolveRigidTransform(P, X, trans)) << "trial " << trial;
    ExpectRecovers(R, T, trans);
  }
}

// A half-turn about an axis in the anchor plane flips the plane normal
// exactly: the negated identity would be a reflection and mirror the mesh.
struct HalfTurnCase {
  const char* name;
  double ax, ay, az;
};

// Each case gives the axis of a half-turn; az is 0 in every case, so the axis lies in the anchors'
// plane.
class AntiparallelNormals : public ::testing::TestWithParam<HalfTurnCase> {};

TEST_P(AntiparallelNormals, GiveAProperRotation) {
  const HalfTurnCase& c = GetParam();
  // The anchors lie in z = 0, so their normal is the z axis. A half-turn about any axis in that
  // plane sends the normal to -z.
  const AnchorList P = {{0, 0, 0}, {10, 0, 0}, {0, 5, 0}};
  const auto R = Rotation(c.ax, c.ay, c.az, M_PI);
  const double T[3] = {3, -4, 5};
  AnchorList X;
  for (const Point3f& p : P) X.push_back(Apply(R, T, p));
  ScaledTransformation trans;
  ASSERT_TRUE(ulvo::SolveRigidTransform(P, X, trans));
  ExpectRecovers(R, T, trans);
  // rms starts at -1, so finding it near 0 afterwards shows that RegisterPointPairs wrote it.
  double rms = -1;
  // The capture is created before the call so that any box it shows is recorded. The empty check
  // confirms that a successful registration shows none.
  MessageBoxCapture boxes;
  ASSERT_TRUE(ulvo::RegisterPointPairs(P, X, trans, rms));
  EXPECT_NEAR(rms, 0, 1e-5);
  EXPECT_TRUE(boxes.boxes().empty());
}

// The name lambda turns each case into a readable test name, for example
// GiveAProperRotation/AboutX.
INSTANTIATE_TEST_SUITE_P(Cases, AntiparallelNormals,
                         ::testing::Values(HalfTurnCase{"AboutX", 1, 0, 0}, HalfTurnCase{"AboutY", 0, 1, 0},
                                           HalfTurnCase{"AboutDiagonal", 1, 1, 0},
                                           HalfTurnCase{"AboutOtherDiagonal", 2, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A point list registered onto itself must give a zero-angle rotation about z, that is the
// identity, with no shift.
TEST(SolveRigidTransform, IdenticalTriplesGiveIdentity) {
  const AnchorList P = {{1, 2, 3}, {4, -1, 0}, {-2, 5, 7}};
  ScaledTransformation trans;
  ASSERT_TRUE(ulvo::SolveRigidTransform(P, P, trans));
  const double T[3] = {0, 0, 0};
  ExpectRecovers(Rotation(0, 0, 1, 0), T, trans);
}

TEST(SolveRigidTransform, QuarterTurnAboutZAndShift) {
  // (x,y,z) becomes (-y+10, x, z), a quarter-turn about z followed by a shift of 10 in x. For
  // example, (1,0,0) becomes (10,1,0).
  const AnchorList P = {{0, 0, 0}, {1, 0, 0}, {0, 2, 1}};
  AnchorList X;
  for (const Point3f& p : P) X.push_back(Point3f{-p.y + 10, p.x, p.z});
  ScaledTransformation trans;
  ASSERT_TRUE(ulvo::SolveRigidTransform(P, X, trans));
  const double T[3] = {10, 0, 0};
  ExpectRecovers(Rotation(0, 0, 1, M_PI / 2), T, trans);
}

// P is the compared list and X the reference list, as the collinear case names show.
struct RefusedCase {
  const char* name;
  AnchorList P, X;
};

class RefusedInput : public ::testing::TestWithParam<RefusedCase> {};

// The scale starts at 7. Finding it reset to 1, with T[0] at 0 and no rotation, shows that a
// refused solve overwrites the caller's transformation.
TEST_P(RefusedInput, FailsWithStartValue) {
  ScaledTransformation trans;
  trans.s = 7;
  EXPECT_FALSE(ulvo::SolveRigidTransform(GetParam().P, GetParam().X, trans));
  EXPECT_FALSE(trans.hasRotation);
  EXPECT_EQ(trans.s, 1.0f);
  EXPECT_EQ(trans.T[0], 0.0f);
}

// The solver takes exactly three pairs. Two pairs, four pairs and lists of unequal length are all
// refused, as is a collinear triple on either side.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInput,
    ::testing::Values(RefusedCase{"TwoPairs", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
                      RefusedCase{"DifferentSizes",
                                  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
                      RefusedCase{"FourPairs",
                                  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}},
                                  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}},
                      RefusedCase{"CollinearCompared",
                                  {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
                                  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                      RefusedCase{"CollinearReference",
                                  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                  {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both wrong-size calls must show one box each, with the text and caption compared character for
// character.
TEST(RegisterPointPairs, ListsOfWrongSizeShowTheNeedThreePointsBox) {
  MessageBoxCapture boxes;
  ScaledTransformation trans;
  double rms = 0;
  EXPECT_FALSE(ulvo::RegisterPointPairs({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, trans, rms));
  EXPECT_FALSE(ulvo::RegisterPointPairs({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, trans, rms));
  ASSERT_EQ(boxes.boxes().size(), 2u);
  for (const auto& box : boxes.boxes()) {
    EXPECT_EQ(box.text,
              "Need at least 3 points for each entity (and the same number of points in both subsets)!");
    EXPECT_EQ(box.caption, "Mesh Compariosn process failure!");
  }
}

// Four equal pairs pass the size check of at least three points. The solver then refuses them, so
// this box appears rather than the size box of the previous test.
TEST(RegisterPointPairs, UnsolvableTriplesShowThePointsAlignedBox) {
  MessageBoxCapture boxes;
  ScaledTransformation trans;
  double rms = 0;
  EXPECT_FALSE(ulvo::RegisterPointPairs({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                        trans, rms));
  EXPECT_FALSE(ulvo::RegisterPointPairs({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}},
                                        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, trans, rms));
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Registration failed! (points are aligned?)");
  EXPECT_EQ(boxes.boxes()[1].text, "Registration failed! (points are aligned?)");
}

// Pairs that no rigid motion fits exactly leave a residual: the RMS is the
// root of the mean squared distance after the transform.
TEST(RegisterPointPairs, RmsMeasuresTheResidualOfANonRigidFit) {
  // Stretching one edge from 10 to 12 cannot be matched by any rotation and translation, so a
  // residual remains.
  const AnchorList P = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  const AnchorList X = {{0, 0, 0}, {12, 0, 0}, {0, 10, 0}};
  ScaledTransformation trans;
  double rms = 0;
  ASSERT_TRUE(ulvo::RegisterPointPairs(P, X, trans, rms));
  double sum = 0;
  // The RMS is recomputed from the returned transformation: the three pairs' squared distances are
  // summed, divided by three and rooted.
  for (int i = 0; i < 3; ++i) {
    const Point3f q = ulvo::ApplyScaledTransformation(trans, P[i]);
    sum += std::pow(X[i].x - q.x, 2) + std::pow(X[i].y - q.y, 2) + std::pow(X[i].z - q.z, 2);
  }
  // A value above 0.1 shows the fit is not exact. The 1e-9 tolerance ties rms to the same formula.
  EXPECT_GT(rms, 0.1);
  EXPECT_NEAR(rms, std::sqrt(sum / 3), 1e-9);
}

TEST(ComputeCentroid, MeanOfPointsAndOriginForNone) {
  // The mean of (1,2,3) and (3,4,5) is (2,3,4). An empty list gives the origin rather than
  // dividing by zero.
  const Point3f c = ulvo::ComputeCentroid({{1, 2, 3}, {3, 4, 5}});
  EXPECT_EQ(c.x, 2.0f);
  EXPECT_EQ(c.y, 3.0f);
  EXPECT_EQ(c.z, 4.0f);
  const Point3f none = ulvo::ComputeCentroid({});
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
}

TEST(TransformPointList, ScalesAboutTheCentreThenRotatesAndShifts) {
  AnchorList points = {{2, 1, 1}};
  // A row-major quarter-turn about z, mapping (x,y,z) to (-y,x,z).
  const double R[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  const float T[3] = {1, 2, 3}, centre[3] = {1, 1, 1}, scale[3] = {2, 2, 2};
  ulvo::TransformPointList(points, R, T, centre, scale);
  // (2,1,1) - centre = (1,0,0); x2 = (2,0,0); rotated (0,2,0); + centre + T.
  EXPECT_EQ(points[0].x, 2.0f);
  EXPECT_EQ(points[0].y, 5.0f);
  EXPECT_EQ(points[0].z, 4.0f);
}

}  // namespace

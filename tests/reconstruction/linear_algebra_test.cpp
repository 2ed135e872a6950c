/*
 * Checks SingularValueDecompose and SolveLinearSystem against Eigen on random, rank-deficient and
 * hand-built matrices. Decompose copies A into the U buffer, because the routine receives A there
 * and leaves U in its place. ExpectValidSvd then checks the reconstruction, the orthogonality,
 * that no value is negative, and the sorted singular values against Eigen's JacobiSVD. The solver
 * tests go through Solve, which takes its System by value, so the routine's in-place work never
 * reaches the caller's matrices. FirstOfEqualPivotsWins calls the routine directly so it can
 * inspect the overwritten A and b.
 */
#include "reconstruction/linear_algebra.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Row-major results of one decomposition: u is m x n, w holds n singular values, v is n x n.
// result is the routine's return code, which ExpectValidSvd requires to be 0.
struct Svd {
  RowMatrix u;
  std::vector<double> w;
  RowMatrix v;
  int result;
};

// u starts as a copy of A because the routine reads A from that buffer and writes U back into it.
// relativeCut is passed straight through; its default of 0 keeps even tiny singular values, as
// RelativeCutZeroesOnlyTinyValues shows.
Svd Decompose(const RowMatrix& a, double relativeCut = 0.0) {
  Svd s{a, std::vector<double>(a.cols()), RowMatrix(a.cols(), a.cols()), 0};
  s.result =
      SingularValueDecompose(s.u.data(), int(a.rows()), int(a.cols()), s.w.data(), s.v.data(), relativeCut);
  return s;
}

// U diag(w) V^T reproduces A, U has orthonormal columns, V is orthogonal and
// the singular values match Eigen's as a set.
void ExpectValidSvd(const RowMatrix& a, const Svd& s) {
  ASSERT_EQ(s.result, 0);
  const Eigen::VectorXd w = Eigen::Map<const Eigen::VectorXd>(s.w.data(), s.w.size());
  // Tolerances scale with the largest absolute entry but never fall below an absolute 1e-12, so
  // matrices with small entries are not held to a tighter bound than unit ones.
  const double scale = std::max(1.0, a.cwiseAbs().maxCoeff());
  EXPECT_LT((s.u * w.asDiagonal() * s.v.transpose() - a).cwiseAbs().maxCoeff(), 1e-12 * scale);
  EXPECT_LT((s.v.transpose() * s.v - RowMatrix::Identity(a.cols(), a.cols())).cwiseAbs().maxCoeff(), 1e-12);
  for (int i = 0; i < w.size(); ++i) {
    EXPECT_GE(w[i], 0.0);
    // Columns of U that belong to singular values near zero are not checked for unit length, since
    // they are multiplied by zero in the reconstruction.
    if (w[i] > 1e-9 * scale) {
      EXPECT_NEAR(s.u.col(i).norm(), 1.0, 1e-12);
    }
  }
  // The routine does not sort its values (the diagonal test expects input order), so both sets are
  // sorted before they are compared.
  std::vector<double> ours(s.w), reference(a.cols());
  Eigen::JacobiSVD<RowMatrix> eigen(a);
  for (int i = 0; i < a.cols(); ++i) reference[i] = eigen.singularValues()[i];
  std::sort(ours.begin(), ours.end());
  std::sort(reference.begin(), reference.end());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], reference[i], 1e-12 * scale);
}

TEST(SingularValueDecompose, MatchesEigenOnRandomMatrices) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  const int shapes[][2] = {{3, 3}, {3, 3}, {4, 3}, {6, 6}, {8, 5}};
  // Shapes repeat every five trials, so 3x3 gets twice the share, while 4x3 and 8x5 exercise
  // matrices with more rows than columns; the fixed seed makes every run see the same matrices.
  for (int trial = 0; trial < 40; ++trial) {
    const int* shape = shapes[trial % 5];
    RowMatrix a(shape[0], shape[1]);
    for (int i = 0; i < a.size(); ++i) a.data()[i] = value(rng);
    SCOPED_TRACE(trial);
    ExpectValidSvd(a, Decompose(a));
  }
}

TEST(SingularValueDecompose, MatchesEigenOnSingularMatrices) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> value(-5.0, 5.0);
  for (int trial = 0; trial < 20; ++trial) {
    // Rank 1 or 2 products, plus a zero column: all need the cancellation of
    // a superdiagonal entry next to a zero singular value.
    const int rank = 1 + trial % 2;
    RowMatrix left(4, rank), right(rank, 4);
    for (int i = 0; i < left.size(); ++i) left.data()[i] = value(rng);
    for (int i = 0; i < right.size(); ++i) right.data()[i] = value(rng);
    RowMatrix a = left * right;
    // Every third trial also zeroes column 1, so an exactly zero column comes on top of the rank
    // deficiency.
    if (trial % 3 == 0) a.col(1).setZero();
    SCOPED_TRACE(trial);
    ExpectValidSvd(a, Decompose(a));
  }
}

TEST(SingularValueDecompose, ZeroOnTheBidiagonalIsCancelled) {
  // Already bidiagonal with a zero in the middle of the diagonal.
  RowMatrix a(3, 3);
  // Rows 1 and 2 are parallel, so besides the zero on the diagonal the matrix has rank 2.
  a << 1, 1, 0,  //
      0, 0, 1,   //
      0, 0, 2;
  ExpectValidSvd(a, Decompose(a));
}

TEST(SingularValueDecompose, KeepsTheOrderOfADiagonalAndFixesSigns) {
  const struct {
    double diagonal[3];
    double expected[3];
  } cases[] = {{{1, 3, 2}, {1, 3, 2}}, {{3, -2, 1}, {3, 2, 1}}};
  for (const auto& c : cases) {
    RowMatrix a = RowMatrix::Zero(3, 3);
    for (int i = 0; i < 3; ++i) a(i, i) = c.diagonal[i];
    const Svd s = Decompose(a);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(s.w[i], c.expected[i]);
    ExpectValidSvd(a, s);
  }
}

TEST(SingularValueDecompose, RelativeCutZeroesOnlyTinyValues) {
  RowMatrix a(3, 3);
  // Row 1 is twice row 0, so one singular value is zero in exact arithmetic. Without a cut,
  // rounding leaves it as a tiny positive number; with a cut of 1e-6 exactly that one becomes 0.
  a << 1, 2, 3,  //
      2, 4, 6,   //
      1, 0, 1;
  const Svd kept = Decompose(a, 0.0);
  const Svd cut = Decompose(a, 1e-6);
  const double smallestKept = *std::min_element(kept.w.begin(), kept.w.end());
  EXPECT_GT(smallestKept, 0.0);  // computed, near 1e-16, not zeroed
  EXPECT_LT(smallestKept, 1e-12);
  EXPECT_EQ(*std::min_element(cut.w.begin(), cut.w.end()), 0.0);
  EXPECT_EQ(std::count(cut.w.begin(), cut.w.end(), 0.0), 1);
}

struct System {
  RowMatrix a;
  Eigen::VectorXd b;
};

// Returns n on success and 0 for a singular system, as the tests below expect.
int Solve(System s, Eigen::VectorXd* x) {
  return SolveLinearSystem(s.a.data(), s.b.data(), x->data(), int(s.b.size()));
}

TEST(SolveLinearSystem, MatchesEigenOnRandomSystems) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> value(-100.0, 100.0);
  // Size 6 appears three times, which gives three different random systems of that size.
  for (int n : {1, 2, 3, 6, 6, 6, 9}) {
    System s{RowMatrix(n, n), Eigen::VectorXd(n)};
    for (int i = 0; i < s.a.size(); ++i) s.a.data()[i] = value(rng);
    for (int i = 0; i < n; ++i) s.b[i] = value(rng);
    Eigen::VectorXd x(n);
    ASSERT_EQ(Solve(s, &x), n);
    // The reference comes from Eigen's partial-pivot LU, and the tolerance is relative to the
    // largest component of the reference.
    const Eigen::VectorXd reference = s.a.partialPivLu().solve(s.b);
    EXPECT_LT((x - reference).cwiseAbs().maxCoeff(), 1e-9 * std::max(1.0, reference.cwiseAbs().maxCoeff()));
  }
}

TEST(SolveLinearSystem, ReportsSingularSystemsAndLeavesXUntouched) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  // An exactly zero column anywhere, the last one included: the last pivot
  // is tested like the others.
  for (int zeroColumn = 0; zeroColumn < 6; ++zeroColumn) {
    System s{RowMatrix(6, 6), Eigen::VectorXd(6)};
    for (int i = 0; i < s.a.size(); ++i) s.a.data()[i] = value(rng);
    s.a.col(zeroColumn).setZero();
    for (int i = 0; i < 6; ++i) s.b[i] = value(rng);
    // Filling x with 42 lets the test prove that a singular system writes nothing to x.
    Eigen::VectorXd x = Eigen::VectorXd::Constant(6, 42.0);
    EXPECT_EQ(Solve(s, &x), 0) << "zero column " << zeroColumn;
    EXPECT_TRUE((x.array() == 42.0).all());
  }
  System zero{RowMatrix::Zero(3, 3), Eigen::VectorXd::Ones(3)};
  Eigen::VectorXd x = Eigen::VectorXd::Zero(3);
  EXPECT_EQ(Solve(zero, &x), 0);
  // A NaN on the diagonal must also be reported as singular (return 0).
  System nan{RowMatrix::Identity(2, 2), Eigen::VectorXd::Ones(2)};
  nan.a(1, 1) = std::nan("");
  Eigen::VectorXd y(2);
  EXPECT_EQ(Solve(nan, &y), 0);
}

TEST(SolveLinearSystem, ColumnBelowToleranceIsSingular) {
  // A diagonal of 1000 sets the scale of the matrix; column 2 is then left with only one tiny
  // entry off the diagonal.
  System s{RowMatrix::Identity(6, 6) * 1000.0, Eigen::VectorXd::Ones(6)};
  s.a(2, 2) = 0.0;
  s.a(4, 2) = 1e-10;  // below 1e-12 * 1000
  Eigen::VectorXd x(6);
  EXPECT_EQ(Solve(s, &x), 0);
}

TEST(SolveLinearSystem, FirstOfEqualPivotsWins) {
  // Rows 0 and 1 tie on |A(r, 0)|: the upper stays the pivot row, so row 0
  // of the destroyed matrix is still the original row 0.
  RowMatrix a(2, 2);
  a << 2, 1,  //
      -2, 3;
  Eigen::VectorXd b(2), x(2);
  b << 3, 1;
  // 2x + y = 3 and -2x + 3y = 1 give x = y = 1.
  ASSERT_EQ(SolveLinearSystem(a.data(), b.data(), x.data(), 2), 2);
  EXPECT_EQ(a(0, 1), 1.0);
  EXPECT_EQ(b[0], 3.0);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
}

}  // namespace

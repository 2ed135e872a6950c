#include <cmath>

#include "reconstruction/linear_algebra.h"

namespace {

// Pivots smaller than this fraction of the largest input entry count as zero.
constexpr double kRelativePivotTolerance = 1e-12;

// A pivot is usable when it reaches the tolerance and is not zero; NaN fails
// both tests. Every pivot is tested, the last one included: dividing by an
// untested last pivot let a singular system return infinities as a solution.
bool UsablePivot(double magnitude, double tol) { return magnitude >= tol && magnitude != 0.0; }

}  // namespace

int SolveLinearSystem(double* A, double* b, double* x, int n) {
  if (n <= 0) return n;
  double largest = 0.0;
  for (int i = 0; i < n * n; ++i) {
    const double magnitude = std::fabs(A[i]);
    if (magnitude > largest || std::isnan(magnitude)) largest = magnitude;
  }
  const double tol = kRelativePivotTolerance * largest;

  for (int k = 0; k < n - 1; ++k) {
    // The first of equal maxima wins: a later row replaces the choice only
    // when strictly larger.
    int pivotRow = k;
    double pivotMagnitude = std::fabs(A[k * n + k]);
    for (int p = k + 1; p < n; ++p) {
      const double magnitude = std::fabs(A[p * n + k]);
      if (magnitude > pivotMagnitude) {
        pivotMagnitude = magnitude;
        pivotRow = p;
      }
    }
    if (!UsablePivot(pivotMagnitude, tol)) return 0;
    if (pivotRow != k) {
      for (int j = k; j < n; ++j) {
        const double t = A[k * n + j];
        A[k * n + j] = A[pivotRow * n + j];
        A[pivotRow * n + j] = t;
      }
      const double t = b[k];
      b[k] = b[pivotRow];
      b[pivotRow] = t;
    }
    for (int i = k + 1; i < n; ++i) {
      const double c = -A[i * n + k] / A[k * n + k];
      for (int j = k + 1; j < n; ++j) A[i * n + j] += c * A[k * n + j];
      b[i] += c * b[k];
    }
  }
  if (!UsablePivot(std::fabs(A[(n - 1) * n + (n - 1)]), tol)) return 0;

  for (int i = n - 1; i >= 0; --i) {
    double sum = 0.0;
    for (int j = i + 1; j < n; ++j) sum += A[i * n + j] * x[j];
    x[i] = (b[i] - sum) / A[i * n + i];
  }
  return n;
}

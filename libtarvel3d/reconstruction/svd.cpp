#include <cmath>
#include <vector>

#include "reconstruction/linear_algebra.h"

namespace {

// Iterations allowed per singular value before giving up.
constexpr int kMaxSvdIterations = 30;

// |a| with the sign of b (b >= 0 counts as positive).
double WithSignOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// The hypotenuse is taken directly, without scaling, so results match the
// reference decomposition bit for bit.
double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }

}  // namespace

int SingularValueDecompose(double* a, int m, int n, double* w, double* v, double relativeCut) {
  if (m <= 0 || n <= 0) return 0;
  std::vector<double> e(n);  // superdiagonal of the bidiagonal form
  auto A = [&](int r, int c) -> double& { return a[r * n + c]; };
  auto V = [&](int r, int c) -> double& { return v[r * n + c]; };

  // Householder reduction to upper bidiagonal form.
  double g = 0.0, scale = 0.0, bnorm = 0.0;
  int l = 0;
  for (int i = 0; i < n; ++i) {
    l = i + 1;
    e[i] = scale * g;
    g = 0.0;
    double s = 0.0;
    scale = 0.0;
    if (i < m) {
      for (int k = i; k < m; ++k) scale += std::fabs(A(k, i));
      if (scale != 0.0) {
        for (int k = i; k < m; ++k) {
          A(k, i) /= scale;
          s += A(k, i) * A(k, i);
        }
        const double f = A(i, i);
        g = -WithSignOf(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, i) = f - g;
        for (int j = l; j < n; ++j) {
          double sum = 0.0;
          for (int k = i; k < m; ++k) sum += A(k, i) * A(k, j);
          const double ff = sum / h;
          for (int k = i; k < m; ++k) A(k, j) += ff * A(k, i);
        }
        for (int k = i; k < m; ++k) A(k, i) *= scale;
      }
    }
    w[i] = scale * g;
    g = 0.0;
    s = 0.0;
    scale = 0.0;
    if (i < m && i != n - 1) {
      for (int k = l; k < n; ++k) scale += std::fabs(A(i, k));
      if (scale != 0.0) {
        for (int k = l; k < n; ++k) {
          A(i, k) /= scale;
          s += A(i, k) * A(i, k);
        }
        const double f = A(i, l);
        g = -WithSignOf(std::sqrt(s), f);
        const double h = f * g - s;
        A(i, l) = f - g;
        for (int k = l; k < n; ++k) e[k] = A(i, k) / h;
        for (int j = l; j < m; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += A(j, k) * A(i, k);
          for (int k = l; k < n; ++k) A(j, k) += sum * e[k];
        }
        for (int k = l; k < n; ++k) A(i, k) *= scale;
      }
    }
    const double rowNorm = std::fabs(w[i]) + std::fabs(e[i]);
    if (rowNorm > bnorm) bnorm = rowNorm;
  }

  // Right-hand transformations into V, from the last row upward.
  for (int i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      if (g != 0.0) {
        // Double division avoids a possible underflow.
        for (int j = l; j < n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
        for (int j = l; j < n; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += A(i, k) * V(k, j);
          for (int k = l; k < n; ++k) V(k, j) += sum * V(k, i);
        }
      }
      for (int j = l; j < n; ++j) V(i, j) = V(j, i) = 0.0;
    }
    V(i, i) = 1.0;
    g = e[i];
    l = i;
  }

  // Left-hand transformations into a, which becomes U.
  for (int i = (m < n ? m : n) - 1; i >= 0; --i) {
    l = i + 1;
    g = w[i];
    for (int j = l; j < n; ++j) A(i, j) = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j < n; ++j) {
        double sum = 0.0;
        for (int k = l; k < m; ++k) sum += A(k, i) * A(k, j);
        const double f = (sum / A(i, i)) * g;
        for (int k = i; k < m; ++k) A(k, j) += f * A(k, i);
      }
      for (int j = i; j < m; ++j) A(j, i) *= g;
    } else {
      for (int j = i; j < m; ++j) A(j, i) = 0.0;
    }
    A(i, i) += 1.0;
  }

  // Diagonalisation of the bidiagonal form by implicit-shift QR.
  for (int k = n - 1; k >= 0; --k) {
    for (int its = 0; its < kMaxSvdIterations; ++its) {
      bool cancel = true;
      int nm = 0;
      for (l = k; l >= 0; --l) {
        nm = l - 1;
        if (std::fabs(e[l]) + bnorm == bnorm) {
          cancel = false;
          break;
        }
        if (std::fabs(w[nm]) + bnorm == bnorm) break;
      }
      if (cancel) {
        // w(l-1) is negligible: chase e(l) out with rotations from the left.
        // Starting from c = 0, s = 1 makes the first rotation take up e(l)
        // itself; starting from the identity rotation would drop e(l) and
        // give wrong singular values for rank-deficient matrices.
        double c = 0.0, s = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = s * e[i];
          e[i] = c * e[i];
          if (std::fabs(f) + bnorm == bnorm) break;
          g = w[i];
          double h = Hypot(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 0; j < m; ++j) {
            const double y = A(j, nm);
            const double z = A(j, i);
            A(j, nm) = y * c + z * s;
            A(j, i) = z * c - y * s;
          }
        }
      }
      double z = w[k];
      if (l == k) {
        if (z < 0.0) {
          w[k] = -z;
          for (int j = 0; j < n; ++j) V(j, k) = -V(j, k);
        }
        break;
      }
      if (its == kMaxSvdIterations - 1) return 1;

      // Shift from the bottom 2 x 2 minor.
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = e[nm];
      double h = e[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Hypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + WithSignOf(g, f))) - h)) / x;

      double c = 1.0, s = 1.0;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = e[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Hypot(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 0; jj < n; ++jj) {
          x = V(jj, j);
          z = V(jj, i);
          V(jj, j) = x * c + z * s;
          V(jj, i) = z * c - x * s;
        }
        z = Hypot(f, h);
        w[j] = z;
        // A zero hypotenuse keeps this step's first rotation.
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 0; jj < m; ++jj) {
          y = A(jj, j);
          z = A(jj, i);
          A(jj, j) = y * c + z * s;
          A(jj, i) = z * c - y * s;
        }
      }
      e[l] = 0.0;
      e[k] = f;
      w[k] = x;
    }
  }

  double wmax = 0.0;
  for (int i = 0; i < n; ++i)
    if (std::fabs(w[i]) > wmax) wmax = std::fabs(w[i]);
  for (int i = 0; i < n; ++i)
    if (wmax * relativeCut > std::fabs(w[i])) w[i] = 0.0;
  return 0;
}

#include <cmath>

#include "tarvel3d/view_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The camera trackball turns one degree per pixel of drag.
constexpr double kDegreesPerPixel = 1.0;
// A mesh turns one radian per 180 pixels of drag.
constexpr double kPixelsPerRadian = 180.0;

// Rodrigues' formula for the unit axis (x, y, z):
// R = cos t I + sin t [k]x + (1 - cos t) k k^T.
void AxisAngle(double m[9], double x, double y, double z, double angleRad) {
  const double c = std::cos(angleRad), s = std::sin(angleRad), t = 1.0 - c;
  m[0] = c + t * x * x;
  m[1] = t * x * y - s * z;
  m[2] = t * x * z + s * y;
  m[3] = t * x * y + s * z;
  m[4] = c + t * y * y;
  m[5] = t * y * z - s * x;
  m[6] = t * x * z - s * y;
  m[7] = t * y * z + s * x;
  m[8] = c + t * z * z;
}

void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Copy9(const double from[9], double to[9]) {
  for (int i = 0; i < 9; ++i) to[i] = from[i];
}

}  // namespace

void GetRotMatrix(double m[9], double x, double y, double z, double angleDeg) {
  AxisAngle(m, x, y, z, angleDeg * kPi / 180.0);
}

void GetRotateMatrixByVector(double m[9], float x, float y, float z, double angleRad) {
  const double length =
      std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z);
  // An axis without direction turns nothing (rather than filling m with NaN).
  if (length == 0.0) {
    AxisAngle(m, 1.0, 0.0, 0.0, 0.0);
    return;
  }
  AxisAngle(m, x / length, y / length, z / length, angleRad);
}

void MultiplyMatrix33(const double A[9], const double B[9], double out[9]) {
  double product[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      product[3 * r + c] = A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
    }
  }
  Copy9(product, out);
}

void NormalizeRotMatrix(double m[9]) {
  const double a[3] = {m[0], m[3], m[6]};
  const double b[3] = {m[1], m[4], m[7]};
  const double c[3] = {m[2], m[5], m[8]};
  double z[3], y[3];
  Cross(a, b, z);
  if (Dot(z, c) < 0.0) {
    for (double& v : z) v = -v;
  }
  Cross(z, a, y);
  if (Dot(y, b) < 0.0) {
    for (double& v : y) v = -v;
  }
  const double la = std::sqrt(Dot(a, a)), ly = std::sqrt(Dot(y, y)), lz = std::sqrt(Dot(z, z));
  for (int r = 0; r < 3; ++r) {
    m[3 * r] = a[r] / la;
    m[3 * r + 1] = y[r] / ly;
    m[3 * r + 2] = z[r] / lz;
  }
}

void RotateObj(double m[9], float dx, float dy, float dz) {
  const double length =
      std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz);
  // A click without movement would divide by zero and leave a NaN matrix.
  if (length == 0.0) return;
  double r[9];
  // The drag's first two components swap: a horizontal drag turns about y.
  GetRotMatrix(r, dy / length, dx / length, dz / length, length * kDegreesPerPixel);
  Copy9(m, Roate_tmp);
  MultiplyMatrix33(r, m, m);
  NormalizeRotMatrix(m);
  Copy9(m, RoateVector);
}

void RotateObjByAxis(double m[9], const double cam[9], float dx, float dy) {
  float axis[3];
  for (int i = 0; i < 3; ++i) {
    axis[i] = dx * static_cast<float>(cam[3 + i]) + dy * static_cast<float>(cam[i]);
  }
  const double drag = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const double axisLength =
      std::sqrt(static_cast<double>(axis[0]) * axis[0] + static_cast<double>(axis[1]) * axis[1] +
                static_cast<double>(axis[2]) * axis[2]);
  // A drag of length 0 (or a camera that yields no axis) has no direction.
  if (drag == 0.0 || axisLength == 0.0) return;
  double r[9];
  GetRotateMatrixByVector(r, axis[0], axis[1], axis[2], drag / kPixelsPerRadian);
  Copy9(m, Roate_tmp);
  MultiplyMatrix33(r, m, m);
  NormalizeRotMatrix(m);
}

/*
 * Builds, chains and inverts rigid poses held as row-major 3x4 arrays. GetTransformByEuler turns
 * degree angles, a pivot and a translation into a pose, and MultiplyTransform34 composes two
 * poses. InverseTransform34 inverts its rotation block through InverseMatrix33, which rests on
 * SingularValueDecompose and MultiplyMatrix33.
 */
#include "reconstruction/rigid_pose.h"

#include <cmath>

#include "reconstruction/linear_algebra.h"
#include "tarvel3d/view_state.h"

namespace {

// The angle conversion uses this five-digit value, not the full constant:
// poses stored by earlier scans were built with it.
constexpr double kPiFiveDigits = 3.14159;

}  // namespace

void MultiplyTransform34(const double a[12], const double b[12], double out[12]) {
  // The rotation block of out is a's block times b's block.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[i * 4 + j] =
          a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j];
  // The translation column treats each pose as having a fourth row 0 0 0 1: a's rotation applied
  // to b's translation, plus a's translation.
  for (int i = 0; i < 3; ++i)
    out[i * 4 + 3] = a[i * 4 + 0] * b[3] + a[i * 4 + 1] * b[7] + a[i * 4 + 2] * b[11] + a[i * 4 + 3];
}

void GetTransformByEuler(double ax, double ay, double az, double px, double py, double pz, double tx,
                         double ty, double tz, double out[12]) {
  // With the short constant, 90 degrees gives 1.570795 radians, so its cosine comes out near
  // 1.3e-6 rather than 0.
  const double alpha = ax / 180.0 * kPiFiveDigits;
  const double beta = ay / 180.0 * kPiFiveDigits;
  const double gamma = az / 180.0 * kPiFiveDigits;
  const double ca = std::cos(alpha), sa = std::sin(alpha);
  const double cb = std::cos(beta), sb = std::sin(beta);
  const double cg = std::cos(gamma), sg = std::sin(gamma);
  const double r[9] = {cb * cg,
                       sa * sb * cg - ca * sg,
                       ca * sb * cg + sa * sg,  //
                       cb * sg,
                       sa * sb * sg + ca * cg,
                       ca * sb * sg - sa * cg,  //
                       -sb,
                       sa * cb,
                       ca * cb};
  const double p[3] = {px, py, pz};
  const double t[3] = {tx, ty, tz};
  for (int i = 0; i < 3; ++i) {
    out[i * 4 + 0] = r[i * 3 + 0];
    out[i * 4 + 1] = r[i * 3 + 1];
    out[i * 4 + 2] = r[i * 3 + 2];
    // The translation p + t - R p makes the pivot land on p + t, since R p + p + t - R p = p + t.
    out[i * 4 + 3] = p[i] + t[i] - (r[i * 3 + 0] * p[0] + r[i * 3 + 1] * p[1] + r[i * 3 + 2] * p[2]);
  }
}

void InverseMatrix33(const double m[9], double out[9]) {
  double u[9];
  for (int i = 0; i < 9; ++i) u[i] = m[i];
  double w[3], v[9];
  // Here m = U diag(w) V^T, so V diag(1/w) U^T below is its inverse; u is read back as U
  // afterwards, which is why m is copied into it first.
  SingularValueDecompose(u, 3, 3, w, v, 0.0);
  // No singular value is tested: callers pass rotation blocks.
  double t[9];
  const double inverseW[9] = {1.0 / w[0], 0.0, 0.0, 0.0, 1.0 / w[1], 0.0, 0.0, 0.0, 1.0 / w[2]};
  MultiplyMatrix33(v, inverseW, t);
  const double uT[9] = {u[0], u[3], u[6], u[1], u[4], u[7], u[2], u[5], u[8]};
  MultiplyMatrix33(t, uT, out);
}

void InverseTransform34(const double pose[12], double out[12]) {
  const double r[9] = {pose[0], pose[1], pose[2], pose[4], pose[5], pose[6], pose[8], pose[9], pose[10]};
  double ri[9];
  InverseMatrix33(r, ri);
  for (int i = 0; i < 3; ++i) {
    out[i * 4 + 0] = ri[i * 3 + 0];
    out[i * 4 + 1] = ri[i * 3 + 1];
    out[i * 4 + 2] = ri[i * 3 + 2];
    // The new translation is -R^-1 t, so out maps R p + t back to p.
    out[i * 4 + 3] = -(ri[i * 3 + 0] * pose[3] + ri[i * 3 + 1] * pose[7] + ri[i * 3 + 2] * pose[11]);
  }
}

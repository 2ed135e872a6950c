/*
 * Finds the rigid transform that carries three anchor points onto three others, pair by pair, and
 * measures how well it fits. SolveRigidTransform first turns P's triangle normal onto X's, using a
 * half-turn or the identity when the normals are parallel. It then sets T so that P's centroid
 * lands on X's, adds the turn about X's normal that best fits the pairs, and recomputes T. The
 * rotation is kept in float inside ScaledTransformation, and later steps read it back from there.
 * RegisterPointPairs wraps the solve with message boxes and the RMS of the residuals.
 */
#include "comparison/point_pair_registration.h"

#include <cmath>

#include "comparison/comparison_texts.h"
#include "tarvel3d/message_box.h"

namespace ulvo {

namespace {

// Below this a length, a sine/cosine pair or a normal difference counts as zero.
constexpr double kSolverEpsilon = 1.1920928955078125e-7;  // 2^-23

// Only three pairs are solved: the method fits the planes of two triangles.
constexpr size_t kPairCount = 3;

// Double working copy of a point, so that cross products and the quaternion are formed without
// float rounding.
struct Vec3d {
  double x, y, z;
};

Vec3d ToDouble(const Point3f& p) { return {p.x, p.y, p.z}; }
Vec3d Sub(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d Cross(const Vec3d& a, const Vec3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(const Vec3d& a) { return std::sqrt(Dot(a, a)); }
Vec3d Scaled(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Row-major 3 x 3.
using Mat3d = double[9];

// Unit normal of the triangle p0 p1 p2; false when the points are collinear.
bool PlaneNormal(const AnchorList& p, Vec3d& n) {
  const Vec3d p0 = ToDouble(p[0]);
  // The sign follows the winding p0 p1 p2, so both triples must be picked in the same order for
  // their normals to correspond; for example (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
  n = Cross(Sub(ToDouble(p[1]), p0), Sub(ToDouble(p[2]), p0));
  const double length = Norm(n);
  if (length < kSolverEpsilon) return false;
  n = Scaled(n, 1.0 / length);
  return true;
}

// Half-turn about an axis perpendicular to n: maps n onto -n and is a proper
// rotation (det +1), unlike the negated identity, which is a reflection.
void HalfTurnPerpendicularTo(const Vec3d& n, Mat3d R) {
  // Cross with the coordinate axis least aligned with n for a stable axis.
  Vec3d axis{1, 0, 0};
  // Ties go to y, and z wins only when strictly smallest; for n = (0,0,1) the axis is y, u =
  // (-1,0,0) and R = diag(1,-1,-1), which sends n to (0,0,-1).
  if (std::fabs(n.y) <= std::fabs(n.x) && std::fabs(n.y) <= std::fabs(n.z)) axis = {0, 1, 0};
  if (std::fabs(n.z) < std::fabs(n.x) && std::fabs(n.z) < std::fabs(n.y)) axis = {0, 0, 1};
  Vec3d u = Cross(n, axis);
  u = Scaled(u, 1.0 / Norm(u));
  const double uu[3] = {u.x, u.y, u.z};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) R[3 * r + c] = 2.0 * uu[r] * uu[c] - (r == c ? 1.0 : 0.0);
}

// The rotation that turns unit np onto unit nx, through the half-angle
// quaternion.
void RotationBetweenNormals(const Vec3d& np, const Vec3d& nx, Mat3d R) {
  const Vec3d a = Cross(np, nx);
  const double c = Dot(np, nx);
  // Parallel or antiparallel normals leave the quaternion axis undefined, and the sign of c tells
  // the two cases apart.
  if (static_cast<float>(Norm(a)) < kSolverEpsilon || (c + 1.0) < kSolverEpsilon) {
    if (c < 0) {
      HalfTurnPerpendicularTo(np, R);
    } else {
      const Mat3d identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      for (int i = 0; i < 9; ++i) R[i] = identity[i];
    }
    return;
  }
  // w = 2cos(θ/2), so q0 = cos(θ/2) and the vector part a/w = sin(θ/2) times the axis. For np =
  // (1,0,0) and nx = (0,1,0): c = 0, q0 = q3 = √2/2, and R sends (1,0,0) to (0,1,0).
  const double w = std::sqrt((c + 1.0) * 2.0);
  double q0 = w / 2, q1 = a.x / w, q2 = a.y / w, q3 = a.z / w;
  const double qn = std::sqrt(q0 * q0 + q1 * q1 + q2 * q2 + q3 * q3);
  q0 /= qn;
  q1 /= qn;
  q2 /= qn;
  q3 /= qn;
  R[0] = q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3;
  R[1] = 2 * (q1 * q2 - q0 * q3);
  R[2] = 2 * (q1 * q3 + q0 * q2);
  R[3] = 2 * (q1 * q2 + q0 * q3);
  R[4] = q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3;
  R[5] = 2 * (q2 * q3 - q0 * q1);
  R[6] = 2 * (q1 * q3 - q0 * q2);
  R[7] = 2 * (q2 * q3 + q0 * q1);
  R[8] = q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3;
}

// The float copy is the rotation that every later step reads, and it marks the transform as
// rotated.
void StoreRotation(const Mat3d R, ScaledTransformation& trans) {
  trans.hasRotation = true;
  for (int i = 0; i < 9; ++i) trans.R[i] = static_cast<float>(R[i]);
}

// T = Gx - s * R * Gp with the stored (float) rotation.
void StoreTranslation(const Point3f& gp, const Point3f& gx, ScaledTransformation& trans) {
  // Zeroing T gives s R gp, so T = gx - s R gp and the centroid of P maps exactly onto that of X
  // under the stored float rotation.
  ScaledTransformation noShift = trans;
  noShift.T[0] = noShift.T[1] = noShift.T[2] = 0;
  const Point3f rotated = ApplyScaledTransformation(noShift, gp);
  trans.T[0] = gx.x - rotated.x;
  trans.T[1] = gx.y - rotated.y;
  trans.T[2] = gx.z - rotated.z;
}

}  // namespace

Point3f ComputeCentroid(const AnchorList& points) {
  if (points.empty()) return {0, 0, 0};
  double sx = 0, sy = 0, sz = 0;
  for (const Point3f& p : points) {
    sx += p.x;
    sy += p.y;
    sz += p.z;
  }
  const double n = static_cast<double>(points.size());
  return {static_cast<float>(sx / n), static_cast<float>(sy / n), static_cast<float>(sz / n)};
}

void TransformPointList(AnchorList& points, const double R[9], const float T[3], const float centre[3],
                        const float scale[3]) {
  for (Point3f& p : points) {
    const double x = (static_cast<double>(p.x) - centre[0]) * scale[0];
    const double y = (static_cast<double>(p.y) - centre[1]) * scale[1];
    const double z = (static_cast<double>(p.z) - centre[2]) * scale[2];
    p.x = static_cast<float>(R[0] * x + R[1] * y + R[2] * z + centre[0] + T[0]);
    p.y = static_cast<float>(R[3] * x + R[4] * y + R[5] * z + centre[1] + T[1]);
    p.z = static_cast<float>(R[6] * x + R[7] * y + R[8] * z + centre[2] + T[2]);
  }
}

void RotationAsDoubles(const ScaledTransformation& trans, double R[9]) {
  // Indices 0, 4 and 8 are the diagonal of the row-major matrix.
  for (int i = 0; i < 9; ++i) R[i] = trans.hasRotation ? trans.R[i] : (i % 4 == 0 ? 1.0 : 0.0);
}

Point3f ApplyScaledTransformation(const ScaledTransformation& trans, const Point3f& p) {
  Point3f q = p;
  if (trans.hasRotation) {
    const float* R = trans.R;
    q.x = R[0] * p.x + R[1] * p.y + R[2] * p.z;
    q.y = R[3] * p.x + R[4] * p.y + R[5] * p.z;
    q.z = R[6] * p.x + R[7] * p.y + R[8] * p.z;
  }
  return {trans.s * q.x + trans.T[0], trans.s * q.y + trans.T[1], trans.s * q.z + trans.T[2]};
}

bool SolveRigidTransform(const AnchorList& P, const AnchorList& X, ScaledTransformation& trans) {
  // Every false return leaves trans as the default identity transform.
  trans = ScaledTransformation();
  if (P.size() != X.size() || P.size() < kPairCount) return false;
  const Point3f gp = ComputeCentroid(P);
  const Point3f gx = ComputeCentroid(X);
  // The size check above lets longer lists through to here, where only exactly three pairs go on.
  if (P.size() != kPairCount) return false;

  Vec3d np, nx;
  if (!PlaneNormal(P, np) || !PlaneNormal(X, nx)) return false;

  Mat3d R;
  RotationBetweenNormals(np, nx, R);
  StoreRotation(R, trans);
  StoreTranslation(gp, gx, trans);

  // In-plane rotation about nx that best maps the turned P onto X.
  double C = 0;
  Vec3d sinSum{0, 0, 0};
  const Vec3d gxd = ToDouble(gx);
  // After the first turn the two planes are parallel and the centroids coincide, so only a turn
  // about nx through gx remains. C sums the cosines and S the sines of the angle by which each
  // turned P point leads its X point.
  for (size_t i = 0; i < kPairCount; ++i) {
    const Vec3d rp = Sub(ToDouble(ApplyScaledTransformation(trans, P[i])), gxd);
    const Vec3d rx = Sub(ToDouble(X[i]), gxd);
    C += Dot(rx, rp);
    const Vec3d c = Cross(rx, rp);
    sinSum = {sinSum.x + c.x, sinSum.y + c.y, sinSum.z + c.z};
  }
  const double S = Dot(sinSum, nx);
  const double Q = std::sqrt(S * S + C * C);
  // Q near zero means the pairs agree on no angle, for example when every turned point sits on the
  // centroid.
  if (Q < kSolverEpsilon) {
    trans = ScaledTransformation();
    return false;
  }
  const double sn = S / Q, cs = C / Q, k = 1 - cs;
  const double l1 = nx.x, l2 = nx.y, l3 = nx.z;
  // Rodrigues' formula about nx for the angle -atan2(S, C), turning the leading P points back onto
  // X.
  const Mat3d R2 = {cs + l1 * l1 * k,      l1 * l2 * k + l3 * sn, l1 * l3 * k - l2 * sn,
                    l1 * l2 * k - l3 * sn, cs + l2 * l2 * k,      l2 * l3 * k + l1 * sn,
                    l1 * l3 * k + l2 * sn, l2 * l3 * k - l1 * sn, cs + l3 * l3 * k};
  // R := R2 * R, from the stored float rotation like every later use of it.
  double Rf[9];
  RotationAsDoubles(trans, Rf);
  Mat3d combined;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      combined[3 * r + c] = R2[3 * r] * Rf[c] + R2[3 * r + 1] * Rf[3 + c] + R2[3 * r + 2] * Rf[6 + c];
  StoreRotation(combined, trans);
  // The rotation changed, so T is recomputed to keep the centroids matched.
  StoreTranslation(gp, gx, trans);
  return true;
}

bool RegisterPointPairs(const AnchorList& P, const AnchorList& X, ScaledTransformation& trans, double& rms) {
  if (P.size() != X.size() || P.size() < kPairCount) {
    ShowMessageBox("Need at least 3 points for each entity (and the same number of points in both subsets)!",
                   kComparisonFailureCaption, kMbOk);
    return false;
  }
  if (!SolveRigidTransform(P, X, trans)) {
    ShowMessageBox("Registration failed! (points are aligned?)", kComparisonFailureCaption, kMbOk);
    return false;
  }
  // Residuals are taken in float and summed in double; residual lengths 0, 0 and 3 give rms =
  // √(9/3) = √3.
  double sum = 0;
  for (size_t i = 0; i < P.size(); ++i) {
    const Point3f q = ApplyScaledTransformation(trans, P[i]);
    const float dx = X[i].x - q.x, dy = X[i].y - q.y, dz = X[i].z - q.z;
    sum += static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz;
  }
  rms = std::sqrt(sum / static_cast<double>(P.size()));
  return true;
}

}  // namespace ulvo

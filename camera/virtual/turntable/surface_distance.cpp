/*
 * Answers nearest-surface queries for a triangle mesh through a uniform grid. The constructor
 * buckets each triangle into every cell its axis-aligned box overlaps, as a compressed list in
 * which cellStart_ holds offsets into cellTriangles_. Nearest visits cubic shells of cells of
 * growing radius around the query point, computing exact point-triangle distances with
 * ClosestPoint, until no unseen cell can hold anything nearer. Distance and SignedDistance both go
 * through Nearest, the signed form taking its sign from the winding of the nearest triangle. The
 * object keeps a reference to the mesh, which must outlive it unchanged.
 */
#include "surface_distance.h"

#include <algorithm>
#include <cmath>

namespace turntable {
namespace {

struct V3 {
  double x, y, z;
};
V3 ToV(const Point3f& p) { return {p.x, p.y, p.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Closest point on triangle abc to p, by the Voronoi regions of its corners,
// edges and face.
V3 ClosestPoint(V3 p, V3 a, V3 b, V3 c) {
  // d1 to d6 project p, taken relative to each corner, onto ab and ac; the tests go corner a,
  // corner b, edge ab, corner c, edge ac, edge bc and finally the face, returning at the first
  // region that holds p.
  const V3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const V3 bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc, vb and va are unnormalised barycentric weights of c, b and a. Example a = (0,0,0), b =
  // (2,0,0), c = (0,2,0), p = (1,-1,0): d1 = 2, d2 = -2, d3 = d4 = -2, vc = -4 - 4 = -8, so p is
  // outside edge ab and the result is a + ab * 2/4 = (1,0,0).
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const V3 cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double sum = va + vb + vc;
  // All weights are zero only for a triangle whose corners are collinear; corner a is returned
  // then.
  if (sum == 0) return a;  // degenerate triangle
  // Inside the face the point is a + ab * v + ac * w, with v = vb / sum and w = vc / sum.
  return a + ab * (vb / sum) + ac * (vc / sum);
}

}  // namespace

float PointTriangleDistanceSquared(const Point3f& p, const Point3f& a, const Point3f& b, const Point3f& c) {
  const V3 q = ClosestPoint(ToV(p), ToV(a), ToV(b), ToV(c)) - ToV(p);
  // Worked in double and rounded to float only once, at the end.
  return static_cast<float>(Dot(q, q));
}

SurfaceDistance::SurfaceDistance(const SceneMesh& surface, float cellMm) : surface_(surface), cell_(cellMm) {
  Point3f lo, hi;
  BoundingBox(surface, &lo, &hi);
  origin_ = lo;
  // Cells per axis: a 100 mm extent in 5 mm cells gives 20 + 1 = 21, so a vertex at hi lands in
  // the last cell; a flat axis still gets one.
  dims_[0] = std::max(1, static_cast<int>((hi.x - lo.x) / cell_) + 1);
  dims_[1] = std::max(1, static_cast<int>((hi.y - lo.y) / cell_) + 1);
  dims_[2] = std::max(1, static_cast<int>((hi.z - lo.z) / cell_) + 1);
  const size_t cells = static_cast<size_t>(dims_[0]) * dims_[1] * dims_[2];
  // Two passes (count, then fill) put each triangle into every cell its box
  // touches.
  std::vector<int> counts(cells + 1, 0);
  auto forCells = [&](const Index3i& t, auto&& visit) {
    const Point3f& a = surface.vertices[t.a];
    const Point3f& b = surface.vertices[t.b];
    const Point3f& c = surface.vertices[t.c];
    int from[3], to[3];
    const float mins[3] = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})};
    const float maxs[3] = {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})};
    const float o[3] = {origin_.x, origin_.y, origin_.z};
    for (int d = 0; d < 3; ++d) {
      // Clamping keeps coordinates that round past either end inside the grid.
      from[d] = std::clamp(static_cast<int>((mins[d] - o[d]) / cell_), 0, dims_[d] - 1);
      to[d] = std::clamp(static_cast<int>((maxs[d] - o[d]) / cell_), 0, dims_[d] - 1);
    }
    for (int z = from[2]; z <= to[2]; ++z)
      for (int y = from[1]; y <= to[1]; ++y)
        for (int x = from[0]; x <= to[0]; ++x) visit(CellIndex(x, y, z));
  };
  // First pass: counts[cell + 1] becomes the number of triangles touching cell.
  for (const Index3i& t : surface.triangles) forCells(t, [&](int cell) { ++counts[cell + 1]; });
  // Prefix sums turn the counts into start offsets, so the triangles of cell i occupy [counts[i],
  // counts[i + 1]); counts 0, 2, 0, 3 become 0, 2, 2, 5.
  for (size_t i = 1; i <= cells; ++i) counts[i] += counts[i - 1];
  // cellStart_ keeps the offsets, while counts then serves as a write cursor per cell in the
  // second pass, each ending where the next cell starts.
  cellStart_ = counts;
  cellTriangles_.resize(counts[cells]);
  for (size_t t = 0; t < surface.triangles.size(); ++t) {
    forCells(surface.triangles[t], [&](int cell) { cellTriangles_[counts[cell]++] = static_cast<int>(t); });
  }
}

float SurfaceDistance::Distance(const Point3f& p, float maxMm) const {
  // With nothing within maxMm, best stays maxMm squared, so this returns maxMm.
  int triangle;
  return std::sqrt(Nearest(p, maxMm, &triangle));
}

float SurfaceDistance::SignedDistance(const Point3f& p, float maxMm) const {
  int triangle;
  const float distance = std::sqrt(Nearest(p, maxMm, &triangle));
  // Without a nearest triangle there is no face to take a sign from, so maxMm comes back unsigned.
  if (triangle < 0) return maxMm;
  const Index3i& t = surface_.triangles[triangle];
  const V3 a = ToV(surface_.vertices[t.a]), b = ToV(surface_.vertices[t.b]), c = ToV(surface_.vertices[t.c]);
  const V3 u = b - a, v = c - a;
  // An unnormalised normal from the winding is enough, since only the sign of its dot product with
  // p minus the closest point is used.
  const V3 normal = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  return Dot(ToV(p) - ClosestPoint(ToV(p), a, b, c), normal) < 0 ? -distance : distance;
}

float SurfaceDistance::Nearest(const Point3f& p, float maxMm, int* triangle) const {
  *triangle = -1;
  // floor rather than truncation, so points below origin_ get negative cell coordinates, which the
  // bounds checks below skip.
  const int centre[3] = {static_cast<int>(std::floor((p.x - origin_.x) / cell_)),
                         static_cast<int>(std::floor((p.y - origin_.y) / cell_)),
                         static_cast<int>(std::floor((p.z - origin_.z) / cell_))};
  // Starting at maxMm squared means only triangles strictly nearer than maxMm are taken.
  float best = maxMm * maxMm;
  // Caps the shells: maxMm 10 with 4 mm cells gives 3 + 1 = 4, so at most shells 0 to 4 are
  // visited.
  const int rings = static_cast<int>(std::ceil(maxMm / cell_)) + 1;
  for (int ring = 0; ring <= rings; ++ring) {
    // Every triangle within ring - 1 cells of p has been seen after this ring.
    for (int z = centre[2] - ring; z <= centre[2] + ring; ++z) {
      if (z < 0 || z >= dims_[2]) continue;
      for (int y = centre[1] - ring; y <= centre[1] + ring; ++y) {
        if (y < 0 || y >= dims_[1]) continue;
        for (int x = centre[0] - ring; x <= centre[0] + ring; ++x) {
          if (x < 0 || x >= dims_[0]) continue;
          // Only the surface of the (2 ring + 1)³ cube is new; its interior cells belong to
          // earlier shells.
          const bool shell = std::abs(x - centre[0]) == ring || std::abs(y - centre[1]) == ring ||
                             std::abs(z - centre[2]) == ring;
          if (!shell) continue;
          const int cell = CellIndex(x, y, z);
          for (int i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
            const Index3i& t = surface_.triangles[cellTriangles_[i]];
            const float d = PointTriangleDistanceSquared(p, surface_.vertices[t.a], surface_.vertices[t.b],
                                                         surface_.vertices[t.c]);
            if (d < best) {
              best = d;
              *triangle = cellTriangles_[i];
            }
          }
        }
      }
    }
    // A triangle not yet seen lies only in cells at least ring + 1 away, so all of it is at least
    // ring * cell_ from p, and once best is within that reach no later shell can beat it; ring 0
    // has reach 0 and stops only on an exact hit.
    const float reach = ring * cell_;
    if (best <= reach * reach) break;
  }
  return best;
}

}  // namespace turntable

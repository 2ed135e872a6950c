#pragma once

// Meshes with known answers for the mesh tests and benchmarks: planar grids,
// platonic and subdivided spheres, a bumpy "scanned" sphere, an unevenly
// meshed sphere, a bumpy torus,
// an open cube, and brute-force measures (edge use, area, volume) that do not
// go through the library's adjacency code. Header-only so the benchmarks can
// use it too.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "support/mesh_builder.h"

namespace test_support {

inline Point3f Sub(const Point3f& p, const Point3f& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }
inline double Dot(const Point3f& p, const Point3f& q) {
  return double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z;
}
inline Point3f Cross(const Point3f& u, const Point3f& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
inline double Length(const Point3f& p) { return std::sqrt(Dot(p, p)); }

// Double-precision vector area of a triangle (half the cross product).
inline void TriangleVectorArea(const MeshData& m, const Index3i& t, double out[3]) {
  const Point3f& a = m.vertices[t.a];
  const Point3f& b = m.vertices[t.b];
  const Point3f& c = m.vertices[t.c];
  const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
  const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
  out[0] = 0.5 * (uy * vz - uz * vy);
  out[1] = 0.5 * (uz * vx - ux * vz);
  out[2] = 0.5 * (ux * vy - uy * vx);
}

inline double TriangleArea(const MeshData& m, const Index3i& t) {
  double n[3];
  TriangleVectorArea(m, t, n);
  return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

inline double SurfaceArea(const MeshData& m) {
  double total = 0.0;
  for (const Index3i& t : m.triangles) total += TriangleArea(m, t);
  return total;
}

// Signed volume enclosed by the triangles (divergence theorem), in doubles.
inline double SignedVolume(const MeshData& m) {
  double volume = 0.0;
  for (const Index3i& t : m.triangles) {
    const Point3f& a = m.vertices[t.a];
    const Point3f& b = m.vertices[t.b];
    const Point3f& c = m.vertices[t.c];
    volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
               double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
               double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
              6.0;
  }
  return volume;
}

// Edge census by brute force over the triangle list.
struct EdgeCensus {
  int boundaryEdges = 0;     // undirected edges used by exactly one triangle
  int nonManifoldEdges = 0;  // undirected edges used by three or more
  int repeatedDirected = 0;  // directed edges used more than once (orientation clash)
  int degenerate = 0;        // repeated corner or a float cross product exactly zero
  int loneTriangles = 0;     // triangles none of whose edges another triangle uses
};

inline EdgeCensus CountEdges(const MeshData& m) {
  std::map<std::pair<int, int>, int> undirected;
  std::map<std::pair<int, int>, int> directed;
  EdgeCensus census;
  for (const Index3i& t : m.triangles) {
    const int c[3] = {t.a, t.b, t.c};
    if (t.a == t.b || t.b == t.c || t.a == t.c) {
      ++census.degenerate;
    } else {
      const Point3f n = Cross(Sub(m.vertices[t.b], m.vertices[t.a]), Sub(m.vertices[t.c], m.vertices[t.a]));
      if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) ++census.degenerate;
    }
    for (int k = 0; k < 3; ++k) {
      const int s = c[k], e = c[(k + 1) % 3];
      ++undirected[{std::min(s, e), std::max(s, e)}];
      ++directed[{s, e}];
    }
  }
  for (const auto& [edge, uses] : undirected) {
    if (uses == 1) ++census.boundaryEdges;
    if (uses >= 3) ++census.nonManifoldEdges;
  }
  for (const auto& [edge, uses] : directed) {
    if (uses > 1) ++census.repeatedDirected;
  }
  for (const Index3i& t : m.triangles) {
    const int c[3] = {t.a, t.b, t.c};
    int border = 0;
    for (int k = 0; k < 3; ++k) {
      const int s = c[k], e = c[(k + 1) % 3];
      border += undirected[{std::min(s, e), std::max(s, e)}] == 1;
    }
    census.loneTriangles += border == 3;
  }
  return census;
}

// Planar grid of cols x rows unit squares in the plane z = 0, each square
// split into two counter-clockwise triangles (normals +z).
inline MeshData Grid(int cols, int rows) {
  MeshData m;
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= cols; ++x) m.vertices.push_back({float(x), float(y), 0.0f});
  }
  auto id = [cols](int x, int y) { return y * (cols + 1) + x; };
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      m.triangles.push_back({id(x, y), id(x + 1, y), id(x + 1, y + 1)});
      m.triangles.push_back({id(x, y), id(x + 1, y + 1), id(x, y + 1)});
    }
  }
  return m;
}

// Drops the grid squares (cx, cy) for which keep(cx, cy) is false, leaving
// every vertex in place (isolated vertices do no harm to the edits).
template <typename Keep>
MeshData RemoveGridSquares(const MeshData& grid, int cols, Keep keep) {
  MeshData m;
  m.vertices = grid.vertices;
  for (size_t t = 0; t < grid.triangles.size(); ++t) {
    const int square = static_cast<int>(t / 2);
    if (keep(square % cols, square / cols)) m.triangles.push_back(grid.triangles[t]);
  }
  return m;
}

// Rigid placement: rotate about the unit axis by angle, then translate.
inline void Place(MeshData* m, Point3f axis, double angle, Point3f shift) {
  const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  const double r[9] = {c + x * x * k,     x * y * k - z * s, x * z * k + y * s,
                       y * x * k + z * s, c + y * y * k,     y * z * k - x * s,
                       z * x * k - y * s, z * y * k + x * s, c + z * z * k};
  for (Point3f& p : m->vertices) {
    const double px = p.x, py = p.y, pz = p.z;
    p = {float(r[0] * px + r[1] * py + r[2] * pz + shift.x),
         float(r[3] * px + r[4] * py + r[5] * pz + shift.y),
         float(r[6] * px + r[7] * py + r[8] * pz + shift.z)};
  }
}

// Annulus in z = 0 between a regular n-gon of radius inner (the hole, its
// boundary running with the band's triangles) and a regular 2n-gon of radius
// outer; triangles face +z.
inline MeshData PolygonAnnulus(int n, float inner, float outer) {
  MeshData m;
  const double step = 2.0 * M_PI / n;
  for (int k = 0; k < n; ++k) {
    m.vertices.push_back({float(inner * std::cos(k * step)), float(inner * std::sin(k * step)), 0});
  }
  for (int k = 0; k < 2 * n; ++k) {
    m.vertices.push_back({float(outer * std::cos(k * step / 2)), float(outer * std::sin(k * step / 2)), 0});
  }
  auto outerId = [n](int k) { return n + k % (2 * n); };
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    m.triangles.push_back({k1, k, outerId(2 * k)});
    m.triangles.push_back({k1, outerId(2 * k), outerId(2 * k + 1)});
    m.triangles.push_back({k1, outerId(2 * k + 1), outerId(2 * k + 2)});
  }
  return m;
}

inline MeshData Icosahedron() {
  const float t = float((1.0 + std::sqrt(5.0)) / 2.0);
  MeshData m;
  m.vertices = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  m.triangles = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                 {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  return m;
}

// Icosahedron subdivided levels times, projected on the unit sphere.
inline MeshData Icosphere(int levels) {
  MeshData m = Icosahedron();
  for (Point3f& p : m.vertices) {
    const double l = Length(p);
    p = {float(p.x / l), float(p.y / l), float(p.z / l)};
  }
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
      const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
      auto found = middle.find(key);
      if (found != middle.end()) return found->second;
      const Point3f& p = m.vertices[a];
      const Point3f& q = m.vertices[b];
      Point3f c = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
      const double l = Length(c);
      c = {float(c.x / l), float(c.y / l), float(c.z / l)};
      m.vertices.push_back(c);
      const int id = static_cast<int>(m.vertices.size()) - 1;
      middle.emplace(key, id);
      return id;
    };
    std::vector<Index3i> finer;
    for (const Index3i& t : m.triangles) {
      const int ab = mid(t.a, t.b), bc = mid(t.b, t.c), ca = mid(t.c, t.a);
      finer.push_back({t.a, ab, ca});
      finer.push_back({t.b, bc, ab});
      finer.push_back({t.c, ca, bc});
      finer.push_back({ab, bc, ca});
    }
    m.triangles = std::move(finer);
  }
  return m;
}

// Torus about the z axis (ring radius ringRadius, tube radius tubeRadius)
// from an n x m grid of squares: vertex (i, j) at angles 2 pi i / n around the
// ring and 2 pi j / m around the tube, index j * n + i. Square (i, j) spans
// (i, j) to (i + 1, j + 1) (wrapping) and holds triangles 2 (j n + i) and the
// next, split along (i, j)-(i + 1, j + 1); outward normals.
inline MeshData Torus(int n, int m, double ringRadius, double tubeRadius) {
  MeshData t;
  const double kTwoPi = 2.0 * std::acos(-1.0);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      const double u = kTwoPi * i / n, v = kTwoPi * j / m;
      const double r = ringRadius + tubeRadius * std::cos(v);
      t.vertices.push_back({float(r * std::cos(u)), float(r * std::sin(u)), float(tubeRadius * std::sin(v))});
    }
  auto id = [n, m](int i, int j) { return ((j % m + m) % m) * n + (i % n + n) % n; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      t.triangles.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
      t.triangles.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
    }
  return t;
}

// A scanned-looking object: a subdivided sphere of radius 50 mm whose radius
// varies with low-frequency bumps and a little seeded noise.
inline MeshData BumpySphere(int levels, uint32_t seed) {
  MeshData m = Icosphere(levels);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.15f, 0.15f);
  for (Point3f& p : m.vertices) {
    const double bump =
        1.0 + 0.08 * std::sin(3.0 * p.x + 1.0) * std::cos(2.0 * p.y) + 0.05 * std::sin(5.0 * p.z);
    const double r = 50.0 * bump + noise(random);
    p = {float(p.x * r), float(p.y * r), float(p.z * r)};
  }
  return m;
}

// Unit cube [0,1]^3, each face a k x k grid with shared edge vertices,
// outward normals; faces listed in skipFaces (0..5 = -x,+x,-y,+y,-z,+z) are
// left open.
inline MeshData OpenCube(int k, std::vector<int> skipFaces) {
  MeshData m;
  std::map<std::tuple<int, int, int>, int> ids;
  auto vertex = [&](int x, int y, int z) {
    const auto key = std::make_tuple(x, y, z);
    auto found = ids.find(key);
    if (found != ids.end()) return found->second;
    m.vertices.push_back({float(x) / k, float(y) / k, float(z) / k});
    const int id = static_cast<int>(m.vertices.size()) - 1;
    ids.emplace(key, id);
    return id;
  };
  for (int face = 0; face < 6; ++face) {
    if (std::find(skipFaces.begin(), skipFaces.end(), face) != skipFaces.end()) continue;
    const int axis = face / 2;
    const bool positive = face % 2 == 1;
    for (int a = 0; a < k; ++a) {
      for (int b = 0; b < k; ++b) {
        int corner[4];
        const int da[4] = {0, 1, 1, 0}, db[4] = {0, 0, 1, 1};
        for (int c = 0; c < 4; ++c) {
          int p[3];
          p[axis] = positive ? k : 0;
          p[(axis + 1) % 3] = a + da[c];
          p[(axis + 2) % 3] = b + db[c];
          corner[c] = vertex(p[0], p[1], p[2]);
        }
        // (axis+1, axis+2) is right-handed with axis: counter-clockwise seen
        // from +axis, so the positive face keeps the order.
        if (positive) {
          m.triangles.push_back({corner[0], corner[1], corner[2]});
          m.triangles.push_back({corner[0], corner[2], corner[3]});
        } else {
          m.triangles.push_back({corner[0], corner[2], corner[1]});
          m.triangles.push_back({corner[0], corner[3], corner[2]});
        }
      }
    }
  }
  return m;
}

// A closed sphere of radius 50 mm meshed as unevenly as a decimated scan:
// an icosphere of 642 vertices whose triangles, picked at random (seeded),
// are split at a random inner point until the mesh has `vertices` vertices,
// each new point pushed out onto the sphere. Slivers, fans of many
// triangles and long edges next to short ones; outward normals.
inline MeshData IrregularSphere(int vertices, uint32_t seed) {
  MeshData m = Icosphere(3);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> weight(0.05, 1.0);
  while (static_cast<int>(m.vertices.size()) < vertices) {
    const size_t t = random() % m.triangles.size();
    const Index3i tri = m.triangles[t];
    const double wa = weight(random), wb = weight(random), wc = weight(random);
    const Point3f &a = m.vertices[tri.a], &b = m.vertices[tri.b], &c = m.vertices[tri.c];
    const Point3f inner = {float(wa * a.x + wb * b.x + wc * c.x), float(wa * a.y + wb * b.y + wc * c.y),
                           float(wa * a.z + wb * b.z + wc * c.z)};
    const double l = Length(inner);
    const int id = static_cast<int>(m.vertices.size());
    m.vertices.push_back({float(inner.x / l), float(inner.y / l), float(inner.z / l)});
    m.triangles[t] = {tri.a, tri.b, id};
    m.triangles.push_back({tri.b, tri.c, id});
    m.triangles.push_back({tri.c, tri.a, id});
  }
  for (Point3f& p : m.vertices) p = {p.x * 50.0f, p.y * 50.0f, p.z * 50.0f};
  return m;
}

// A scanned-looking closed object of 12 n^2 triangles: the cube's six
// n x n face grids projected on a sphere of radius 50 mm with bumps and
// seeded noise; outward normals.
inline MeshData BumpyCubeSphere(int n, uint32_t seed) {
  MeshData m = OpenCube(n, {});
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.03f, 0.03f);
  for (Point3f& p : m.vertices) {
    const double px = 2.0 * p.x - 1, py = 2.0 * p.y - 1, pz = 2.0 * p.z - 1;
    const double l = std::sqrt(px * px + py * py + pz * pz);
    const double ux = px / l, uy = py / l, uz = pz / l;
    const double r =
        50.0 * (1.0 + 0.05 * std::sin(4.0 * ux + 1.0) * std::cos(3.0 * uy) + 0.03 * std::sin(6.0 * uz)) +
        noise(random);
    p = {float(ux * r), float(uy * r), float(uz * r)};
  }
  return m;
}

// Removes every triangle with a corner within radius of centre: a hole.
inline void PunchHole(MeshData* m, const Point3f& centre, double radius) {
  std::vector<Index3i> kept;
  const double r2 = radius * radius;
  auto inside = [&](int v) {
    const Point3f d = Sub(m->vertices[v], centre);
    return Dot(d, d) < r2;
  };
  for (const Index3i& t : m->triangles) {
    if (!inside(t.a) && !inside(t.b) && !inside(t.c)) kept.push_back(t);
  }
  m->triangles = std::move(kept);
}

// Punches holes as a careless user would: picks `holes` vertices at random
// (seeded) and removes every triangle with a corner within radiusFraction of
// the bounding-box diagonal of any of them. The holes may overlap, touch and
// pinch; every vertex stays.
inline void PunchHolesAtRandomVertices(MeshData* m, int holes, double radiusFraction, uint32_t seed) {
  Point3f lo = m->vertices.front(), hi = lo;
  for (const Point3f& p : m->vertices) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const double radius = radiusFraction * Length(Sub(hi, lo));
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> pick(0, m->vertices.size() - 1);
  for (int h = 0; h < holes; ++h) PunchHole(m, m->vertices[pick(random)], radius);
}

// True when every vertex has at most one outgoing boundary edge, i.e. the
// holes' borders are simple loops.
inline bool BoundariesAreSimple(const MeshData& m) {
  std::map<std::pair<int, int>, int> directed;
  for (const Index3i& t : m.triangles) {
    ++directed[{t.a, t.b}];
    ++directed[{t.b, t.c}];
    ++directed[{t.c, t.a}];
  }
  std::vector<int> outgoing(m.vertices.size(), 0);
  for (const auto& [edge, uses] : directed) {
    if (directed.count({edge.second, edge.first}) == 0 && ++outgoing[edge.first] > 1) return false;
  }
  return true;
}

}  // namespace test_support

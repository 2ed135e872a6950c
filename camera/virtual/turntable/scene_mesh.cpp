/*
 * Builds the built-in test object from two generated parts, a bumpy sphere and a ring handle. Each
 * part appends vertices, one colour per vertex and triangles to a shared SceneMesh, then rewinds
 * only its own new triangles outward against an inside reference point. Each part takes its vertex
 * indices as offsets from the vertex count at the moment it starts, so parts stack in one mesh
 * without clashing. BuiltInObject then centres the union on its bounding box, which BoundingBox
 * computes; MirroredInX and WritePly work on any SceneMesh.
 */
#include "scene_mesh.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>

namespace turntable {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The built-in object, mm.
constexpr double kSphereRadius = 30.0;
constexpr double kBumpHeight = 2.0;
constexpr int kSphereRings = 120;         // latitude steps, pole to pole
constexpr double kHandleOffset = 34.0;    // handle ring centre on +x
constexpr double kHandleRadius = 12.0;    // ring radius
constexpr double kHandleThickness = 4.0;  // tube radius
constexpr int kHandleSegments = 64;
constexpr int kHandleSides = 24;

// Clamps before truncating, so a value outside 0..255 saturates instead of wrapping; 254.7 becomes
// 254.
uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

Point3f Sub(const Point3f& a, const Point3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Flips triangles whose face normal points toward the inside, judged by the
// direction from a reference point to the triangle's centroid.
template <typename Inside>
void OrientOutward(SceneMesh* m, size_t firstTriangle, Inside insidePointOf) {
  // Only triangles from firstTriangle on are checked, so the parts appended earlier keep their
  // winding.
  for (size_t t = firstTriangle; t < m->triangles.size(); ++t) {
    Index3i& tri = m->triangles[t];
    const Point3f a = m->vertices[tri.a], b = m->vertices[tri.b], c = m->vertices[tri.c];
    const Point3f u = Sub(b, a), v = Sub(c, a);
    // n is (b - a) x (c - a), which points to the side from which a, b, c run counter-clockwise;
    // its length does not matter, only the sign of the dot product below.
    const Point3f n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const Point3f centroid = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    // out points from the inside reference point to the centroid; a negative dot product means the
    // face looks inward, and swapping b and c reverses it. A degenerate triangle has n = 0 and
    // keeps its order.
    const Point3f out = Sub(centroid, insidePointOf(centroid));
    if (n.x * out.x + n.y * out.y + n.z * out.z < 0) std::swap(tri.b, tri.c);
  }
}

void AddBumpySphere(SceneMesh* m) {
  // Twice as many columns as rings makes longitude steps (2π / 240) equal latitude steps (π /
  // 120), 1.5 degrees each.
  const int rings = kSphereRings, columns = 2 * kSphereRings;
  auto addVertex = [&](double theta, double phi) {
    // Both bump terms vanish at theta = 0 and theta = π (sin 4θ and sin²θ are zero there), so each
    // pole sits at exactly kSphereRadius whatever phi is passed, and one vertex per pole suffices.
    const double r = kSphereRadius + kBumpHeight * std::sin(5 * phi) * std::sin(4 * theta) +
                     0.75 * kBumpHeight * std::cos(3 * phi + 1.0) * std::sin(theta) * std::sin(theta);
    // y = cos theta puts the poles on the y axis, theta = 0 at +y.
    const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                 z = std::sin(theta) * std::sin(phi);
    m->vertices.push_back({static_cast<float>(r * x), static_cast<float>(r * y), static_cast<float>(r * z)});
    m->colours.push_back({Channel(90 + 60 * std::sin(phi + theta)), Channel(128 + 100 * std::cos(3 * theta)),
                          Channel(128 + 100 * std::sin(2 * phi))});
  };
  // One vertex per pole plus rings - 1 rings of columns vertices: 2 + 119 * 240 = 28562 vertices.
  const int northPole = static_cast<int>(m->vertices.size());
  addVertex(0.0, 0.0);
  const int firstRing = static_cast<int>(m->vertices.size());
  for (int i = 1; i < rings; ++i) {
    for (int j = 0; j < columns; ++j) addVertex(kPi * i / rings, 2 * kPi * j / columns);
  }
  const int southPole = static_cast<int>(m->vertices.size());
  addVertex(kPi, 0.0);
  const size_t firstTriangle = m->triangles.size();
  // Rings are 1-based here; column % columns closes the seam, so column 240 is column 0.
  auto at = [&](int ring, int column) { return firstRing + (ring - 1) * columns + (column % columns); };
  // One fan triangle per column at each pole; whatever order they are listed in, OrientOutward
  // settles the final winding.
  for (int j = 0; j < columns; ++j) {
    m->triangles.push_back({northPole, at(1, j), at(1, j + 1)});
    m->triangles.push_back({southPole, at(rings - 1, j + 1), at(rings - 1, j)});
  }
  // Quads between neighbouring rings, two triangles each: 2 * 240 * 118 = 56640, plus the 480 fan
  // triangles.
  for (int i = 1; i < rings - 1; ++i) {
    for (int j = 0; j < columns; ++j) {
      m->triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      m->triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  // The origin serves as the inside point for every face: the bumps are shallow beside the 30 mm
  // radius.
  OrientOutward(m, firstTriangle, [](const Point3f&) { return Point3f{0, 0, 0}; });
}

void AddHandle(SceneMesh* m) {
  const int first = static_cast<int>(m->vertices.size());
  // alpha runs around the ring in the xy plane about (kHandleOffset, 0, 0), beta around the tube;
  // the torus reaches from x = 34 - 16 = 18 to 34 + 16 = 50, so its inner part lies within the
  // sphere.
  for (int s = 0; s < kHandleSegments; ++s) {
    const double alpha = 2 * kPi * s / kHandleSegments;
    for (int k = 0; k < kHandleSides; ++k) {
      const double beta = 2 * kPi * k / kHandleSides;
      const double ring = kHandleRadius + kHandleThickness * std::cos(beta);
      m->vertices.push_back({static_cast<float>(kHandleOffset + ring * std::cos(alpha)),
                             static_cast<float>(ring * std::sin(alpha)),
                             static_cast<float>(kHandleThickness * std::sin(beta))});
      // Stripes switch every four segments, giving 8 stripes around the 64 segments.
      const bool stripe = (s / 4) % 2 == 0;
      m->colours.push_back(
          {Channel(stripe ? 40 : 200), Channel(stripe ? 140 : 60), Channel(stripe ? 230 : 40)});
    }
  }
  const size_t firstTriangle = m->triangles.size();
  // Both indices wrap, closing the tube in alpha and beta, so the handle has no border: 64 * 24 =
  // 1536 vertices, 3072 triangles.
  auto at = [&](int s, int k) { return first + (s % kHandleSegments) * kHandleSides + (k % kHandleSides); };
  for (int s = 0; s < kHandleSegments; ++s) {
    for (int k = 0; k < kHandleSides; ++k) {
      m->triangles.push_back({at(s, k), at(s + 1, k), at(s + 1, k + 1)});
      m->triangles.push_back({at(s, k), at(s + 1, k + 1), at(s, k + 1)});
    }
  }
  // The inside point for a face is the point of the tube's centre circle nearest its centroid,
  // that is its xy direction from the ring centre scaled to kHandleRadius, at z = 0; len is
  // floored at 1e-9 so a centroid on the ring's axis cannot divide by zero.
  OrientOutward(m, firstTriangle, [](const Point3f& p) {
    const double dx = p.x - kHandleOffset, dy = p.y;
    const double len = std::max(std::sqrt(dx * dx + dy * dy), 1e-9);
    return Point3f{static_cast<float>(kHandleOffset + kHandleRadius * dx / len),
                   static_cast<float>(kHandleRadius * dy / len), 0.0f};
  });
}

}  // namespace

SceneMesh BuiltInObject() {
  SceneMesh m;
  AddBumpySphere(&m);
  AddHandle(&m);
  // Centre the bounding box on the origin, so the object turns in place.
  Point3f lo, hi;
  // The handle extends only along +x (to about 50 mm against about -32 on the other side), so
  // centring shifts the object by roughly 9 mm towards -x.
  BoundingBox(m, &lo, &hi);
  const Point3f centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  for (Point3f& v : m.vertices) v = Sub(v, centre);
  return m;
}

SceneMesh MirroredInX(const SceneMesh& mesh) {
  SceneMesh m = mesh;
  for (Point3f& v : m.vertices) v.x = -v.x;
  // Negating x reverses handedness; swapping b and c restores the winding.
  for (Index3i& t : m.triangles) std::swap(t.b, t.c);
  return m;
}

// An empty mesh gives a zero box at the origin; otherwise the box starts at the first vertex, so
// it contains the origin only if the vertices span it.
void BoundingBox(const SceneMesh& mesh, Point3f* lo, Point3f* hi) {
  *lo = {0, 0, 0};
  *hi = {0, 0, 0};
  if (mesh.vertices.empty()) return;
  *lo = *hi = mesh.vertices[0];
  for (const Point3f& v : mesh.vertices) {
    lo->x = std::min(lo->x, v.x);
    lo->y = std::min(lo->y, v.y);
    lo->z = std::min(lo->z, v.z);
    hi->x = std::max(hi->x, v.x);
    hi->y = std::max(hi->y, v.y);
    hi->z = std::max(hi->z, v.z);
  }
}

bool WritePly(const SceneMesh& mesh, const std::string& path) {
  std::ofstream out(path);
  if (!out) return false;
  // The classic locale keeps '.' as the decimal point and writes no digit grouping, whatever the
  // global locale is.
  out.imbue(std::locale::classic());
  // Colour properties are written only with exactly one colour per vertex; any other count drops
  // them entirely.
  const bool coloured = mesh.colours.size() == mesh.vertices.size();
  out << "ply\nformat ascii 1.0\nelement vertex " << mesh.vertices.size()
      << "\nproperty float x\nproperty float y\nproperty float z\n";
  if (coloured) out << "property uchar red\nproperty uchar green\nproperty uchar blue\n";
  out << "element face " << mesh.triangles.size() << "\nproperty list uchar int vertex_indices\nend_header\n";
  // Nine significant digits are enough to read each float back exactly.
  out.precision(9);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Point3f& v = mesh.vertices[i];
    out << v.x << ' ' << v.y << ' ' << v.z;
    if (coloured) {
      const ColorRGB& c = mesh.colours[i];
      out << ' ' << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b);
    }
    out << '\n';
  }
  for (const Index3i& t : mesh.triangles) out << "3 " << t.a << ' ' << t.b << ' ' << t.c << '\n';
  // The stream state after all writes also catches failures during writing, not just a failed
  // open.
  return static_cast<bool>(out);
}

}  // namespace turntable

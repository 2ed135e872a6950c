/*
 * Generates three procedural test objects, a mechanical part, a thin figure and a lumpy ellipsoid,
 * from parametric patches. Each shape helper appends a grid of vertices and triangles through
 * AddPatch, then rewinds the triangles it added with OrientOutward against its own
 * outward-direction function. Patches sample lengths about every kEdgeMm, round directions in a
 * fixed count of segments, and colour vertices by position. Shapes overlap instead of being
 * joined, and every object is centred on its bounding box at the end; GeneratedObject picks one by
 * name.
 */
#include "test_objects.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace turntable {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Triangles of about this edge length (mm), so that completeness, judged per
// triangle, has a fine grain.
constexpr double kEdgeMm = 1.5;
constexpr int kRoundSegments = 72;

struct Vec {
  double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }
Vec ToVec(const Point3f& p) { return {p.x, p.y, p.z}; }

// At least one segment; 10 mm gives ceil(6.67) = 7.
int Steps(double lengthMm) { return std::max(1, static_cast<int>(std::ceil(lengthMm / kEdgeMm))); }

uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A grid of nu x nv quads over the parameter square [0,1]^2 placed by at(u, v).
void AddPatch(SceneMesh* m, int nu, int nv, const std::function<Vec(double, double)>& at) {
  // Indices start at the current vertex count, so patches append to one mesh; each patch has (nu +
  // 1) x (nv + 1) vertices of its own, so a closed round patch repeats its seam column at u = 0
  // and u = 1.
  const int first = static_cast<int>(m->vertices.size());
  for (int j = 0; j <= nv; ++j) {
    for (int i = 0; i <= nu; ++i) {
      const Vec p = at(static_cast<double>(i) / nu, static_cast<double>(j) / nv);
      m->vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
      m->colours.push_back({Channel(120 + 1.2 * p.x), Channel(140 + 1.0 * p.y), Channel(110 + 1.5 * p.z)});
    }
  }
  auto index = [&](int i, int j) { return first + j * (nu + 1) + i; };
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      // Both triangles share the quad's diagonal from (i, j) to (i + 1, j + 1); their facing is
      // whatever the parameterisation gives until OrientOutward runs.
      m->triangles.push_back({index(i, j), index(i + 1, j), index(i + 1, j + 1)});
      m->triangles.push_back({index(i, j), index(i + 1, j + 1), index(i, j + 1)});
    }
  }
}

// Winds the triangles from firstTriangle on so that their normals agree with
// outward(centroid); degenerate ones (at poles) are left as they are.
void OrientOutward(SceneMesh* m, size_t firstTriangle, const std::function<Vec(Vec)>& outward) {
  for (size_t t = firstTriangle; t < m->triangles.size(); ++t) {
    Index3i& tri = m->triangles[t];
    const Vec a = ToVec(m->vertices[tri.a]), b = ToVec(m->vertices[tri.b]), c = ToVec(m->vertices[tri.c]);
    const Vec centroid = (1.0 / 3.0) * (a + b + c);
    // A degenerate triangle has a zero cross product, hence a zero dot product, and keeps its
    // order.
    if (Dot(Cross(b - a, c - a), outward(centroid)) < 0) std::swap(tri.b, tri.c);
  }
}

// An axis-aligned box.
void AddBox(SceneMesh* m, Vec centre, Vec half) {
  const size_t first = m->triangles.size();
  const double h[3] = {half.x, half.y, half.z};
  for (int axis = 0; axis < 3; ++axis) {
    // The two faces perpendicular to axis span the other two axes a1 and a2, at -h and +h along
    // axis.
    const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    for (double side : {-1.0, 1.0}) {
      AddPatch(m, Steps(2 * h[a1]), Steps(2 * h[a2]), [&](double u, double v) {
        double p[3];
        p[axis] = side * h[axis];
        p[a1] = (2 * u - 1) * h[a1];
        p[a2] = (2 * v - 1) * h[a2];
        return centre + Vec{p[0], p[1], p[2]};
      });
    }
  }
  // A box is convex, so the direction from its centre to any face centroid points out.
  OrientOutward(m, first, [&](Vec p) { return p - centre; });
}

// A bored cylinder along z: outer and inner radius, thickness.
void AddTube(SceneMesh* m, Vec centre, double outer, double inner, double thickness) {
  const size_t first = m->triangles.size();
  const double half = thickness / 2;
  auto onCircle = [&](double u, double radius, double z) {
    const double a = 2 * kPi * u;
    return centre + Vec{radius * std::cos(a), radius * std::sin(a), z};
  };
  // Outer and inner walls first, then the two annular end caps spanning inner to outer radius.
  for (double radius : {outer, inner}) {
    AddPatch(m, kRoundSegments, Steps(thickness),
             [&](double u, double v) { return onCircle(u, radius, (2 * v - 1) * half); });
  }
  for (double z : {-half, half}) {
    AddPatch(m, kRoundSegments, Steps(outer - inner),
             [&](double u, double v) { return onCircle(u, inner + v * (outer - inner), z); });
  }
  const double middle = (outer + inner) / 2;
  OrientOutward(m, first, [&](Vec p) {
    const Vec d = p - centre;
    // Cap faces are recognised by |z| within 1e-3 mm of half and face ±z; wall faces point away
    // from the axis beyond the middle radius and towards it inside, so the inner wall faces into
    // the bore.
    if (std::fabs(std::fabs(d.z) - half) < 1e-3) return Vec{0, 0, d.z};
    const double r = std::hypot(d.x, d.y);
    return (r > middle ? 1.0 : -1.0) * Vec{d.x, d.y, 0};
  });
}

// A capsule (a cylinder with round ends) from a to b; a sphere when a = b.
void AddCapsule(SceneMesh* m, Vec a, Vec b, double radius) {
  const size_t first = m->triangles.size();
  const Vec axis = b - a;
  const double length = std::sqrt(Dot(axis, axis));
  // d is the capsule axis, y for a sphere; e1 and e2 complete an orthonormal frame, with e1 taken
  // against x unless d is nearly along x, where that cross product would be tiny.
  const Vec d = length > 0 ? (1.0 / length) * axis : Vec{0, 1, 0};
  const Vec e1 = Unit(std::fabs(d.x) < 0.9 ? Cross(d, Vec{1, 0, 0}) : Cross(d, Vec{0, 1, 0}));
  const Vec e2 = Cross(d, e1);
  // Profile: the lower half sphere, the wall, the upper half sphere.
  const double arc = kPi / 2 * radius;
  auto at = [&](double u, double v) {
    // v runs along the profile by arc length s from 0 to 2 arc + length: radius 3 and length 4
    // give arc ≈ 4.71, a total of ≈ 13.42 mm and 9 rows from Steps.
    const double s = v * (2 * arc + length);
    double along, ring;
    if (s < arc) {
      const double t = s / radius - kPi / 2;  // -90 to 0 degrees
      along = radius * std::sin(t);
      ring = radius * std::cos(t);
    } else if (s <= arc + length) {
      along = s - arc;
      ring = radius;
    } else {
      const double t = (s - arc - length) / radius;  // 0 to 90 degrees
      along = length + radius * std::sin(t);
      ring = radius * std::cos(t);
    }
    const double angle = 2 * kPi * u;
    return a + along * d + ring * std::cos(angle) * e1 + ring * std::sin(angle) * e2;
  };
  // Around the axis it uses kRoundSegments / 2 = 36 columns.
  AddPatch(m, kRoundSegments / 2, Steps(2 * arc + length), at);
  OrientOutward(m, first, [&](Vec p) {
    // Outward is from the nearest point of the segment ab, the projection clamped to it so the
    // round ends point away from a and b.
    const double t = length > 0 ? std::clamp(Dot(p - a, d), 0.0, length) : 0.0;
    return p - (a + t * d);
  });
}

void CentreOnOrigin(SceneMesh* m) {
  Point3f lo, hi;
  BoundingBox(*m, &lo, &hi);
  const Point3f c = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  for (Point3f& v : m->vertices) v = {v.x - c.x, v.y - c.y, v.z - c.z};
}

}  // namespace

SceneMesh MechanicalPart() {
  SceneMesh m;
  AddTube(&m, {0, 0, 0}, 16, 7, 10);
  // Arms from inside the hub to inside their end rings.
  AddBox(&m, {24.5, 0, 0}, {10.5, 3, 2});
  AddBox(&m, {-24.5, 0, 0}, {10.5, 3, 2});
  AddBox(&m, {0, 24.5, 0}, {3, 10.5, 2});
  // The -y arm runs from -14 to -41 and ends in the block spanning y -50 to -40, not in a ring.
  AddBox(&m, {0, -27.5, 0}, {3, 13.5, 2});
  AddTube(&m, {42, 0, 0}, 8, 4, 6);
  AddTube(&m, {-42, 0, 0}, 8, 4, 6);
  AddTube(&m, {0, 42, 0}, 8, 4, 6);
  AddBox(&m, {0, -45, 0}, {12, 5, 4});
  CentreOnOrigin(&m);
  return m;
}

SceneMesh ThinFigure() {
  SceneMesh m;
  AddCapsule(&m, {0, 41, 0}, {0, 41, 0}, 9);           // head
  AddCapsule(&m, {0, 30, 0}, {0, 34, 0}, 3);           // neck
  AddBox(&m, {0, 15, 0}, {14, 15, 7});                 // torso
  AddBox(&m, {0, -2, 0}, {13, 3, 6.5});                // hips
  AddCapsule(&m, {6.5, -3, 0}, {7.5, -43, 0}, 3.5);    // legs
  AddCapsule(&m, {-6.5, -3, 0}, {-7.5, -43, 0}, 3.5);  //
  AddBox(&m, {7.5, -47, 3}, {3, 2, 6});                // feet
  AddBox(&m, {-7.5, -47, 3}, {3, 2, 6});               //
  AddCapsule(&m, {16, 27, 0}, {22, 12, 2}, 2.5);       // upper arms
  AddCapsule(&m, {-16, 27, 0}, {-22, 12, 2}, 2.5);     //
  // The forearms end at different points (z = 8 against z = 0), so the figure is not
  // mirror-symmetric.
  AddCapsule(&m, {22, 12, 2}, {24, -4, 8}, 2.2);       // forearms, bent forward
  AddCapsule(&m, {-22, 12, 2}, {-25, -6, 0}, 2.2);     //
  CentreOnOrigin(&m);
  return m;
}

SceneMesh LumpyEllipsoid() {
  SceneMesh m;
  const size_t first = m.triangles.size();
  // 160 rings and 320 columns give 161 x 321 = 51681 vertices, theta running pole to pole along y.
  const int rings = 160;
  AddPatch(&m, 2 * rings, rings, [](double u, double v) {
    const double phi = 2 * kPi * u, theta = kPi * v;
    // lump scales the semi-axes 36.5, 48.6 and 31.6 mm by at most 1 ± 0.19.
    const double lump = 1.0 + 0.08 * std::sin(3 * phi) * std::sin(2 * theta) +
                        0.06 * std::cos(2 * phi + 0.7) * std::sin(theta) * std::sin(theta) +
                        0.05 * std::cos(5 * theta);
    return Vec{36.5 * lump * std::sin(theta) * std::cos(phi), 48.6 * lump * std::cos(theta),
               31.6 * lump * std::sin(theta) * std::sin(phi)};
  });
  // Outward is taken as the direction from the origin; the triangles at the poles are degenerate
  // and stay as built.
  OrientOutward(&m, first, [](Vec p) { return p; });
  CentreOnOrigin(&m);
  return m;
}

// An unknown name returns false and leaves out untouched.
bool GeneratedObject(const std::string& name, SceneMesh* out) {
  if (name == "part")
    *out = MechanicalPart();
  else if (name == "figure")
    *out = ThinFigure();
  else if (name == "lump")
    *out = LumpyEllipsoid();
  else
    return false;
  return true;
}

}  // namespace turntable

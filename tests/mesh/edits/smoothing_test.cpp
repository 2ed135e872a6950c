/*
 * Checks two mesh smoothing operations, KZE_AverageMesh and HC_Laplacian_SmoothMesh, on small
 * synthetic meshes. Flat grids must stay in their plane with fixed borders, open borders and
 * masked-out vertices must not move, and null or empty meshes must be refused. Brute-force
 * references rebuild each operation from its rules, finding adjacency by scanning every triangle.
 * Two tests require the library output to match these references bit for bit on a sphere with
 * holes and a stray triangle. Each reported shift is the mean displacement over all vertices,
 * unmoved ones included, so it is zero when nothing moves.
 */
#include "mesh/edits/smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

// A grid with its interior vertices jittered inside the plane, then tilted
// and moved off the origin.
MeshData TiltedJitteredGrid() {
  // Grid(12, 9) has 13 vertices per row, as the border test below assumes with v % 13. Only points
  // strictly inside both ranges are jittered, so border vertices keep their exact grid positions,
  // and z is set to 0 so the mesh stays planar before Place tilts it.
  MeshData m = test_support::Grid(12, 9);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  for (Point3f& p : m.vertices) {
    if (p.x > 0 && p.x < 12 && p.y > 0 && p.y < 9) p = {p.x + jitter(random), p.y + jitter(random), 0};
  }
  test_support::Place(&m, {0.48f, 0.6f, 0.64f}, 0.7, {10, -20, 30});
  return m;
}

double DistanceToPlaneOfFirstThree(const MeshData& m, const Point3f& p) {
  // Vertices 0, 1 and 13 are grid corners (0,0), (1,0) and (0,1), never moved.
  const Point3f n = test_support::Cross(test_support::Sub(m.vertices[1], m.vertices[0]),
                                        test_support::Sub(m.vertices[13], m.vertices[0]));
  // The distance is |(p - v0) · n| / |n|, with n the unnormalised cross product of two grid edges;
  // a point one unit along n from v0 gives |n| / |n| = 1.
  return std::abs(test_support::Dot(test_support::Sub(p, m.vertices[0]), n)) / test_support::Length(n);
}

TEST(Smoothing, PlanarGridStaysPlanarUnderBothOperations) {
  const MeshData start = TiltedJitteredGrid();
  auto averaged = MakeMesh(start);
  auto smoothed = MakeMesh(start);
  float shiftA = -1, shiftB = -1;
  ASSERT_TRUE(KZE_AverageMesh(averaged.get(), &shiftA, nullptr));
  // HC runs 3 passes with alpha 0 and beta 0.5. Both shifts start at -1, so a call that never
  // writes them fails the > 0.01 checks.
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(smoothed.get(), 3, 0.0f, 0.5f, &shiftB));
  EXPECT_GT(shiftA, 0.01f);
  EXPECT_GT(shiftB, 0.01f);
  for (TriangleMesh* mesh : {averaged.get(), smoothed.get()}) {
    const MeshData after = Contents(mesh);
    // The tolerance is absolute and measured against the start mesh's plane, so drift out of the
    // plane by either operation is caught.
    for (const Point3f& p : after.vertices) EXPECT_LT(DistanceToPlaneOfFirstThree(start, p), 2e-4);
    // The border stays where it was.
    for (size_t v = 0; v < after.vertices.size(); ++v) {
      // Row 0 is v < 13 and the last row starts at 13 * 9 = 117; columns 0 and 12 are v % 13 of 0
      // and 12, so v = 26 (column 0) and v = 38 (column 12) are both border.
      const bool border = v % 13 == 0 || v % 13 == 12 || v < 13 || v >= 13 * 9;
      if (border) {
        // memcmp demands bit-identical coordinates, not just near ones.
        EXPECT_EQ(0, std::memcmp(&after.vertices[v], &start.vertices[v], sizeof(Point3f)));
      }
    }
  }
}

// Every icosahedron vertex has the same neighbourhood shape, so one pass moves all of them the
// same distance toward the centre, and the shift equals the radius lost, before - radius.
TEST(HC_Laplacian_SmoothMesh, OnePassKeepsIcosahedronOnOneRadius) {
  auto mesh = MakeMesh(test_support::Icosahedron());
  const double before = test_support::Length(Contents(mesh.get()).vertices[0]);
  float shift = 0;
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(mesh.get(), 1, 0.0f, 0.5f, &shift));
  const MeshData after = Contents(mesh.get());
  const double radius = test_support::Length(after.vertices[0]);
  EXPECT_LT(radius, before - 0.1);  // it did move, inwards
  for (const Point3f& p : after.vertices) EXPECT_NEAR(test_support::Length(p), radius, 1e-5 * radius);
  EXPECT_NEAR(shift, before - radius, 1e-5);
}

TEST(Smoothing, OpenSquareHasOnlyBorderVerticesAndNothingMoves) {
  // Each corner lies in at most two triangles, fewer than the three the labelling needs, so all
  // four are border vertices; the raised corner at z = 0.5 would move if anything were smoothed.
  const MeshData square = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}};
  auto a = MakeMesh(square);
  auto b = MakeMesh(square);
  float shiftA = -1, shiftB = -1;
  ASSERT_TRUE(KZE_AverageMesh(a.get(), &shiftA, nullptr));
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(b.get(), 2, 0.0f, 0.5f, &shiftB));
  EXPECT_EQ(shiftA, 0.0f);
  EXPECT_EQ(shiftB, 0.0f);
  EXPECT_EQ(0, std::memcmp(Contents(a.get()).vertices.data(), square.vertices.data(), 4 * sizeof(Point3f)));
  EXPECT_EQ(0, std::memcmp(Contents(b.get()).vertices.data(), square.vertices.data(), 4 * sizeof(Point3f)));
}

TEST(KZE_AverageMesh, ZeroMaskMovesNothingButStillRenormalises) {
  const MeshData sphere = test_support::BumpySphere(2, 5);
  auto mesh = MakeMesh(sphere);
  Point3f* garbage = mesh->NewNormalBuffer();
  // The normal buffer is seeded with non-unit values, so the unit length checked at the end shows
  // it was written again even though no vertex moved.
  for (size_t v = 0; v < sphere.vertices.size(); ++v) garbage[v] = {7, 7, 7};
  const std::vector<char> mask(sphere.vertices.size(), 0);
  float shift = -1;
  ASSERT_TRUE(KZE_AverageMesh(mesh.get(), &shift, mask.data()));
  EXPECT_EQ(shift, 0.0f);
  EXPECT_EQ(0, std::memcmp(Contents(mesh.get()).vertices.data(), sphere.vertices.data(),
                           sphere.vertices.size() * sizeof(Point3f)));
  EXPECT_NEAR(test_support::Length(mesh->GetNormalBuffer()[0]), 1.0, 1e-6);
}

TEST(KZE_AverageMesh, MaskLimitsWhichVerticesMove) {
  const MeshData sphere = test_support::BumpySphere(2, 5);
  auto mesh = MakeMesh(sphere);
  std::vector<char> mask(sphere.vertices.size(), 0);
  mask[17] = 1;
  ASSERT_TRUE(KZE_AverageMesh(mesh.get(), nullptr, mask.data()));
  const MeshData after = Contents(mesh.get());
  for (size_t v = 0; v < sphere.vertices.size(); ++v) {
    // Exactly vertex 17 must differ; the streamed v names the failing index.
    EXPECT_EQ(v == 17, std::memcmp(&after.vertices[v], &sphere.vertices[v], sizeof(Point3f)) != 0) << v;
  }
}

TEST(HC_Laplacian_SmoothMesh, ZeroIterationsLeaveVerticesAndReportNoShift) {
  const MeshData sphere = test_support::BumpySphere(2, 5);
  auto mesh = MakeMesh(sphere);
  float shift = -1;
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(mesh.get(), 0, 0.0f, 0.5f, &shift));
  EXPECT_EQ(shift, 0.0f);
  EXPECT_EQ(0, std::memcmp(Contents(mesh.get()).vertices.data(), sphere.vertices.data(),
                           sphere.vertices.size() * sizeof(Point3f)));
  EXPECT_EQ(mesh->GetNormalBuffer(), nullptr);  // HC never computes normals
}

TEST(HC_Laplacian_SmoothMesh, AlphaNeverChangesTheResult) {
  const MeshData sphere = test_support::BumpySphere(2, 9);
  auto reference = MakeMesh(sphere);
  float referenceShift = 0;
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(reference.get(), 2, 0.0f, 0.5f, &referenceShift));
  // Negative and NaN alpha must match alpha 0 bit for bit, just as ReferenceHc takes no alpha at
  // all.
  for (float alpha : {0.5f, 1.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    auto mesh = MakeMesh(sphere);
    float shift = 0;
    ASSERT_TRUE(HC_Laplacian_SmoothMesh(mesh.get(), 2, alpha, 0.5f, &shift));
    EXPECT_EQ(shift, referenceShift);
    EXPECT_EQ(0, std::memcmp(Contents(mesh.get()).vertices.data(), Contents(reference.get()).vertices.data(),
                             sphere.vertices.size() * sizeof(Point3f)));
  }
}

TEST(Smoothing, MeshesWithoutVerticesOrNullAreRefused) {
  // A default TriangleMesh has no vertices; both functions must return false for it and for null,
  // even with a non-null shift pointer.
  TriangleMesh empty;
  float shift = 0;
  EXPECT_FALSE(KZE_AverageMesh(&empty, &shift, nullptr));
  EXPECT_FALSE(HC_Laplacian_SmoothMesh(&empty, 1, 0.0f, 0.5f, &shift));
  EXPECT_FALSE(KZE_AverageMesh(nullptr, &shift, nullptr));
  EXPECT_FALSE(HC_Laplacian_SmoothMesh(nullptr, 1, 0.0f, 0.5f, &shift));
}

// References written from the rules alone, with adjacency found by scanning
// every triangle.

std::vector<int> BruteTriangles(const MeshData& m, int v) {
  // A triangle that names v in two corners is listed twice.
  std::vector<int> fan;
  for (size_t t = 0; t < m.triangles.size(); ++t) {
    for (int c : {m.triangles[t].a, m.triangles[t].b, m.triangles[t].c}) {
      if (c == v) fan.push_back(static_cast<int>(t));
    }
  }
  return fan;
}

std::vector<int> BruteNeighbours(const MeshData& m, int v) {
  std::vector<int> around;
  for (int t : BruteTriangles(m, v)) {
    for (int c : {m.triangles[t].a, m.triangles[t].b, m.triangles[t].c}) {
      // Neighbours keep the order of first appearance and duplicates are dropped, so each edge
      // counts once in the HC averages.
      if (c != v && std::find(around.begin(), around.end(), c) == around.end()) around.push_back(c);
    }
  }
  return around;
}

std::vector<unsigned char> BruteLabels(const MeshData& m) {
  std::vector<unsigned char> labels(m.vertices.size(), 0);
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    const std::vector<int> fan = BruteTriangles(m, static_cast<int>(v));
    // Fewer than three triangles cannot close a fan, so such vertices are labelled border; the
    // open square's corners have one or two.
    if (fan.size() < 3) {
      labels[v] = 1;
      continue;
    }
    for (size_t i = 0; i < fan.size() && !labels[v]; ++i) {
      for (int w : {m.triangles[fan[i]].a, m.triangles[fan[i]].b, m.triangles[fan[i]].c}) {
        if (w == int(v)) continue;
        bool shared = false;
        for (size_t j = 0; j < fan.size(); ++j) {
          const Index3i& u = m.triangles[fan[j]];
          // w is shared when some other fan triangle also holds it. An edge v-w found in only one
          // triangle is an open edge, which labels v as border (1).
          shared = shared || (j != i && (u.a == w || u.b == w || u.c == w));
        }
        if (!shared) labels[v] = 1;
      }
    }
  }
  return labels;
}

float ReferenceAverage(MeshData& m) {
  const std::vector<unsigned char> labels = BruteLabels(m);
  std::vector<float> w;
  // Weights are |cross|, twice the triangle area, taken once from the starting positions.
  for (const Index3i& t : m.triangles) {
    const Point3f n = test_support::Cross(test_support::Sub(m.vertices[t.b], m.vertices[t.a]),
                                          test_support::Sub(m.vertices[t.c], m.vertices[t.a]));
    w.push_back(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
  }
  double total = 0;
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    const std::vector<int> fan = BruteTriangles(m, static_cast<int>(v));
    // Border vertices and those with at most one triangle stay put; fan.size() <= 1 also covers
    // vertices that no triangle uses.
    if (labels[v] != 0 || fan.size() <= 1) continue;
    double W = 0, S[3] = {0, 0, 0};
    for (int t : fan) {
      const Point3f& a = m.vertices[m.triangles[t].a];
      const Point3f& b = m.vertices[m.triangles[t].b];
      const Point3f& c = m.vertices[m.triangles[t].c];
      W += w[t];
      S[0] += w[t] * (a.x + b.x + c.x);
      S[1] += w[t] * (a.y + b.y + c.y);
      S[2] += w[t] * (a.z + b.z + c.z);
    }
    if (W == 0) continue;
    // next is the area-weighted mean of the fan centroids, sum w(a+b+c) / (3W). Vertices are
    // updated in place, so a later vertex sees earlier ones already moved, while the weights stay
    // those of the start.
    const Point3f next = {float(S[0] / (3 * W)), float(S[1] / (3 * W)), float(S[2] / (3 * W))};
    const Point3f d = test_support::Sub(next, m.vertices[v]);
    total += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    m.vertices[v] = next;
  }
  // Divides by all vertices, moved or not.
  return float(total / m.vertices.size());
}

float ReferenceHc(MeshData& m, int iterations, float beta) {
  const std::vector<unsigned char> labels = BruteLabels(m);
  const size_t n = m.vertices.size();
  std::vector<std::vector<int>> around(n);
  for (size_t v = 0; v < n; ++v) around[v] = BruteNeighbours(m, static_cast<int>(v));
  // Same moving rule as ReferenceAverage, but counting distinct neighbours rather than triangles.
  auto moves = [&](size_t v) { return labels[v] == 0 && around[v].size() > 1; };
  // b starts at zero once per call and is not reset between passes.
  std::vector<Point3f> p = m.vertices, q, b(n, Point3f{0, 0, 0});
  for (int it = 0; it < iterations; ++it) {
    // q holds the positions from before this pass; the Laplacian step reads only q, so the order
    // in which vertices are visited does not matter.
    q = p;
    for (size_t v = 0; v < n; ++v) {
      if (!moves(v)) continue;
      double s[3] = {0, 0, 0};
      for (int k : around[v]) s[0] += q[k].x, s[1] += q[k].y, s[2] += q[k].z;
      const double c = double(around[v].size());
      p[v] = {float(s[0] / c), float(s[1] / c), float(s[2] / c)};
    }
    for (size_t v = 0; v < n; ++v) {
      if (!moves(v)) continue;
      float d[3] = {0, 0, 0};
      // This loop must run after the whole Laplacian step because it reads the neighbours' new p;
      // fixed vertices add 0 since their p still equals q. d and c are float while s above is
      // double, and changing either precision changes the low bits the bit-for-bit test compares.
      for (int k : around[v]) d[0] += p[k].x - q[k].x, d[1] += p[k].y - q[k].y, d[2] += p[k].z - q[k].z;
      const float c = float(around[v].size());
      // The previous pass's b is added before dividing by the neighbour count.
      b[v] = {(b[v].x + d[0]) / c, (b[v].y + d[1]) / c, (b[v].z + d[2]) / c};
    }
    for (size_t v = 0; v < n; ++v) {
      if (!moves(v)) continue;
      const float x = p[v].x - (p[v].x - q[v].x) * beta;
      const float y = p[v].y - (p[v].y - q[v].y) * beta;
      const float z = p[v].z - (p[v].z - q[v].z) * beta;
      // With beta 0.5 this is (p + q)/2 + b/2: for a coordinate with p = 2, q = 0 and b = 0.2, the
      // result is 2 - 1 + 0.1 = 1.1.
      p[v] = {float(x + b[v].x * (1.0 - beta)), float(y + b[v].y * (1.0 - beta)),
              float(z + b[v].z * (1.0 - beta))};
    }
  }
  double total = 0;
  for (size_t v = 0; v < n; ++v) {
    const Point3f d = test_support::Sub(p[v], m.vertices[v]);
    total += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  m.vertices = p;
  // Mean distance from the start over all n vertices, moved or not.
  return float(total / n);
}

// A scanned-like sphere with two holes (border vertices) and a stray
// triangle (vertices with fewer than three triangles).
MeshData OpenBumpySphere() {
  MeshData m = test_support::BumpySphere(3, 21);
  test_support::PunchHole(&m, m.vertices[5], 12.0);
  test_support::PunchHole(&m, m.vertices[40], 7.0);
  // Holes are punched before the stray triangle is appended, so base indexes its three new
  // vertices; each of these has one triangle and is therefore border.
  const int base = static_cast<int>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {{90, 0, 0}, {91, 0, 0}, {90, 1, 0}});
  m.triangles.push_back({base, base + 1, base + 2});
  return m;
}

TEST(KZE_AverageMesh, MatchesInPlaceReferenceBitForBit) {
  MeshData expected = OpenBumpySphere();
  auto mesh = MakeMesh(expected);
  float shift = 0;
  ASSERT_TRUE(KZE_AverageMesh(mesh.get(), &shift, nullptr));
  const float expectedShift = ReferenceAverage(expected);
  EXPECT_EQ(shift, expectedShift);
  // A positive shift shows that the holes and the stray triangle still leave interior vertices
  // free to move.
  EXPECT_GT(shift, 0.0f);
  EXPECT_EQ(0, std::memcmp(Contents(mesh.get()).vertices.data(), expected.vertices.data(),
                           expected.vertices.size() * sizeof(Point3f)));
}

TEST(HC_Laplacian_SmoothMesh, MatchesReferenceBitForBit) {
  // Three passes exercise the b carried between passes, which one pass alone does not.
  for (int iterations : {1, 3}) {
    MeshData expected = OpenBumpySphere();
    auto mesh = MakeMesh(expected);
    float shift = 0;
    ASSERT_TRUE(HC_Laplacian_SmoothMesh(mesh.get(), iterations, 0.0f, 0.5f, &shift));
    const float expectedShift = ReferenceHc(expected, iterations, 0.5f);
    EXPECT_EQ(shift, expectedShift);
    EXPECT_EQ(0, std::memcmp(Contents(mesh.get()).vertices.data(), expected.vertices.data(),
                             expected.vertices.size() * sizeof(Point3f)));
  }
}

// The correction b is carried from pass to pass inside one call, so two
// passes differ from two calls of one pass each.
TEST(HC_Laplacian_SmoothMesh, CorrectionCarriesAcrossPassesOfOneCall) {
  // Both meshes see the same first pass; in the second, once adds the first pass's b, while twice
  // starts again from zero.
  const MeshData sphere = test_support::BumpySphere(2, 4);
  auto once = MakeMesh(sphere);
  auto twice = MakeMesh(sphere);
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(once.get(), 2, 0.0f, 0.5f, nullptr));
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(twice.get(), 1, 0.0f, 0.5f, nullptr));
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(twice.get(), 1, 0.0f, 0.5f, nullptr));
  EXPECT_NE(0, std::memcmp(Contents(once.get()).vertices.data(), Contents(twice.get()).vertices.data(),
                           sphere.vertices.size() * sizeof(Point3f)));
}

}  // namespace

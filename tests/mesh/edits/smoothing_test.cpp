#include "mesh/edits/smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "mesh/edits/mesh_builders.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using mesh_builders::FromMesh;
using mesh_builders::MeshData;
using mesh_builders::ToMesh;

// A grid with its interior vertices jittered inside the plane, then tilted
// and moved off the origin.
MeshData TiltedJitteredGrid() {
  MeshData m = mesh_builders::Grid(12, 9);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  for (Point3f& p : m.points) {
    if (p.x > 0 && p.x < 12 && p.y > 0 && p.y < 9) p = {p.x + jitter(random), p.y + jitter(random), 0};
  }
  mesh_builders::Place(&m, {0.48f, 0.6f, 0.64f}, 0.7, {10, -20, 30});
  return m;
}

double DistanceToPlaneOfFirstThree(const MeshData& m, const Point3f& p) {
  // Vertices 0, 1 and 13 are grid corners (0,0), (1,0) and (0,1), never moved.
  const Point3f n = mesh_builders::Cross(mesh_builders::Sub(m.points[1], m.points[0]),
                                         mesh_builders::Sub(m.points[13], m.points[0]));
  return std::abs(mesh_builders::Dot(mesh_builders::Sub(p, m.points[0]), n)) / mesh_builders::Length(n);
}

TEST(Smoothing, PlanarGridStaysPlanarUnderBothOperations) {
  const MeshData start = TiltedJitteredGrid();
  auto averaged = ToMesh(start);
  auto smoothed = ToMesh(start);
  float shiftA = -1, shiftB = -1;
  ASSERT_TRUE(KZE_AverageMesh(averaged.get(), &shiftA, nullptr));
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(smoothed.get(), 3, 0.0f, 0.5f, &shiftB));
  EXPECT_GT(shiftA, 0.01f);
  EXPECT_GT(shiftB, 0.01f);
  for (TriangleMesh* mesh : {averaged.get(), smoothed.get()}) {
    const MeshData after = FromMesh(mesh);
    for (const Point3f& p : after.points) EXPECT_LT(DistanceToPlaneOfFirstThree(start, p), 2e-4);
    // The border stays where it was.
    for (size_t v = 0; v < after.points.size(); ++v) {
      const bool border = v % 13 == 0 || v % 13 == 12 || v < 13 || v >= 13 * 9;
      if (border) {
        EXPECT_EQ(0, std::memcmp(&after.points[v], &start.points[v], sizeof(Point3f)));
      }
    }
  }
}

TEST(HC_Laplacian_SmoothMesh, OnePassKeepsIcosahedronOnOneRadius) {
  auto mesh = ToMesh(mesh_builders::Icosahedron());
  const double before = mesh_builders::Length(FromMesh(mesh.get()).points[0]);
  float shift = 0;
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(mesh.get(), 1, 0.0f, 0.5f, &shift));
  const MeshData after = FromMesh(mesh.get());
  const double radius = mesh_builders::Length(after.points[0]);
  EXPECT_LT(radius, before - 0.1);  // it did move, inwards
  for (const Point3f& p : after.points) EXPECT_NEAR(mesh_builders::Length(p), radius, 1e-5 * radius);
  EXPECT_NEAR(shift, before - radius, 1e-5);
}

TEST(Smoothing, OpenSquareHasOnlyBorderVerticesAndNothingMoves) {
  const MeshData square = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}};
  auto a = ToMesh(square);
  auto b = ToMesh(square);
  float shiftA = -1, shiftB = -1;
  ASSERT_TRUE(KZE_AverageMesh(a.get(), &shiftA, nullptr));
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(b.get(), 2, 0.0f, 0.5f, &shiftB));
  EXPECT_EQ(shiftA, 0.0f);
  EXPECT_EQ(shiftB, 0.0f);
  EXPECT_EQ(0, std::memcmp(FromMesh(a.get()).points.data(), square.points.data(), 4 * sizeof(Point3f)));
  EXPECT_EQ(0, std::memcmp(FromMesh(b.get()).points.data(), square.points.data(), 4 * sizeof(Point3f)));
}

TEST(KZE_AverageMesh, ZeroMaskMovesNothingButStillRenormalises) {
  const MeshData sphere = mesh_builders::BumpySphere(2, 5);
  auto mesh = ToMesh(sphere);
  Point3f* garbage = mesh->NewNormalBuffer();
  for (size_t v = 0; v < sphere.points.size(); ++v) garbage[v] = {7, 7, 7};
  const std::vector<char> mask(sphere.points.size(), 0);
  float shift = -1;
  ASSERT_TRUE(KZE_AverageMesh(mesh.get(), &shift, mask.data()));
  EXPECT_EQ(shift, 0.0f);
  EXPECT_EQ(0, std::memcmp(FromMesh(mesh.get()).points.data(), sphere.points.data(),
                           sphere.points.size() * sizeof(Point3f)));
  EXPECT_NEAR(mesh_builders::Length(mesh->GetNormalBuffer()[0]), 1.0, 1e-6);
}

TEST(KZE_AverageMesh, MaskLimitsWhichVerticesMove) {
  const MeshData sphere = mesh_builders::BumpySphere(2, 5);
  auto mesh = ToMesh(sphere);
  std::vector<char> mask(sphere.points.size(), 0);
  mask[17] = 1;
  ASSERT_TRUE(KZE_AverageMesh(mesh.get(), nullptr, mask.data()));
  const MeshData after = FromMesh(mesh.get());
  for (size_t v = 0; v < sphere.points.size(); ++v) {
    EXPECT_EQ(v == 17, std::memcmp(&after.points[v], &sphere.points[v], sizeof(Point3f)) != 0) << v;
  }
}

TEST(HC_Laplacian_SmoothMesh, ZeroIterationsLeaveVerticesAndReportNoShift) {
  const MeshData sphere = mesh_builders::BumpySphere(2, 5);
  auto mesh = ToMesh(sphere);
  float shift = -1;
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(mesh.get(), 0, 0.0f, 0.5f, &shift));
  EXPECT_EQ(shift, 0.0f);
  EXPECT_EQ(0, std::memcmp(FromMesh(mesh.get()).points.data(), sphere.points.data(),
                           sphere.points.size() * sizeof(Point3f)));
  EXPECT_EQ(mesh->GetNormalBuffer(), nullptr);  // HC never computes normals
}

TEST(HC_Laplacian_SmoothMesh, AlphaNeverChangesTheResult) {
  const MeshData sphere = mesh_builders::BumpySphere(2, 9);
  auto reference = ToMesh(sphere);
  float referenceShift = 0;
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(reference.get(), 2, 0.0f, 0.5f, &referenceShift));
  for (float alpha : {0.5f, 1.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    auto mesh = ToMesh(sphere);
    float shift = 0;
    ASSERT_TRUE(HC_Laplacian_SmoothMesh(mesh.get(), 2, alpha, 0.5f, &shift));
    EXPECT_EQ(shift, referenceShift);
    EXPECT_EQ(0, std::memcmp(FromMesh(mesh.get()).points.data(), FromMesh(reference.get()).points.data(),
                             sphere.points.size() * sizeof(Point3f)));
  }
}

TEST(Smoothing, MeshesWithoutVerticesOrNullAreRefused) {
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
      if (c != v && std::find(around.begin(), around.end(), c) == around.end()) around.push_back(c);
    }
  }
  return around;
}

std::vector<unsigned char> BruteLabels(const MeshData& m) {
  std::vector<unsigned char> labels(m.points.size(), 0);
  for (size_t v = 0; v < m.points.size(); ++v) {
    const std::vector<int> fan = BruteTriangles(m, static_cast<int>(v));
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
  for (const Index3i& t : m.triangles) {
    const Point3f n = mesh_builders::Cross(mesh_builders::Sub(m.points[t.b], m.points[t.a]),
                                           mesh_builders::Sub(m.points[t.c], m.points[t.a]));
    w.push_back(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
  }
  double total = 0;
  for (size_t v = 0; v < m.points.size(); ++v) {
    const std::vector<int> fan = BruteTriangles(m, static_cast<int>(v));
    if (labels[v] != 0 || fan.size() <= 1) continue;
    double W = 0, S[3] = {0, 0, 0};
    for (int t : fan) {
      const Point3f& a = m.points[m.triangles[t].a];
      const Point3f& b = m.points[m.triangles[t].b];
      const Point3f& c = m.points[m.triangles[t].c];
      W += w[t];
      S[0] += w[t] * (a.x + b.x + c.x);
      S[1] += w[t] * (a.y + b.y + c.y);
      S[2] += w[t] * (a.z + b.z + c.z);
    }
    if (W == 0) continue;
    const Point3f next = {float(S[0] / (3 * W)), float(S[1] / (3 * W)), float(S[2] / (3 * W))};
    const Point3f d = mesh_builders::Sub(next, m.points[v]);
    total += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    m.points[v] = next;
  }
  return float(total / m.points.size());
}

float ReferenceHc(MeshData& m, int iterations, float beta) {
  const std::vector<unsigned char> labels = BruteLabels(m);
  const size_t n = m.points.size();
  std::vector<std::vector<int>> around(n);
  for (size_t v = 0; v < n; ++v) around[v] = BruteNeighbours(m, static_cast<int>(v));
  auto moves = [&](size_t v) { return labels[v] == 0 && around[v].size() > 1; };
  std::vector<Point3f> p = m.points, q, b(n, Point3f{0, 0, 0});
  for (int it = 0; it < iterations; ++it) {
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
      for (int k : around[v]) d[0] += p[k].x - q[k].x, d[1] += p[k].y - q[k].y, d[2] += p[k].z - q[k].z;
      const float c = float(around[v].size());
      b[v] = {(b[v].x + d[0]) / c, (b[v].y + d[1]) / c, (b[v].z + d[2]) / c};
    }
    for (size_t v = 0; v < n; ++v) {
      if (!moves(v)) continue;
      const float x = p[v].x - (p[v].x - q[v].x) * beta;
      const float y = p[v].y - (p[v].y - q[v].y) * beta;
      const float z = p[v].z - (p[v].z - q[v].z) * beta;
      p[v] = {float(x + b[v].x * (1.0 - beta)), float(y + b[v].y * (1.0 - beta)),
              float(z + b[v].z * (1.0 - beta))};
    }
  }
  double total = 0;
  for (size_t v = 0; v < n; ++v) {
    const Point3f d = mesh_builders::Sub(p[v], m.points[v]);
    total += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  m.points = p;
  return float(total / n);
}

// A scanned-like sphere with two holes (border vertices) and a stray
// triangle (vertices with fewer than three triangles).
MeshData OpenBumpySphere() {
  MeshData m = mesh_builders::BumpySphere(3, 21);
  mesh_builders::PunchHole(&m, m.points[5], 12.0);
  mesh_builders::PunchHole(&m, m.points[40], 7.0);
  const int base = static_cast<int>(m.points.size());
  m.points.insert(m.points.end(), {{90, 0, 0}, {91, 0, 0}, {90, 1, 0}});
  m.triangles.push_back({base, base + 1, base + 2});
  return m;
}

TEST(KZE_AverageMesh, MatchesInPlaceReferenceBitForBit) {
  MeshData expected = OpenBumpySphere();
  auto mesh = ToMesh(expected);
  float shift = 0;
  ASSERT_TRUE(KZE_AverageMesh(mesh.get(), &shift, nullptr));
  const float expectedShift = ReferenceAverage(expected);
  EXPECT_EQ(shift, expectedShift);
  EXPECT_GT(shift, 0.0f);
  EXPECT_EQ(0, std::memcmp(FromMesh(mesh.get()).points.data(), expected.points.data(),
                           expected.points.size() * sizeof(Point3f)));
}

TEST(HC_Laplacian_SmoothMesh, MatchesReferenceBitForBit) {
  for (int iterations : {1, 3}) {
    MeshData expected = OpenBumpySphere();
    auto mesh = ToMesh(expected);
    float shift = 0;
    ASSERT_TRUE(HC_Laplacian_SmoothMesh(mesh.get(), iterations, 0.0f, 0.5f, &shift));
    const float expectedShift = ReferenceHc(expected, iterations, 0.5f);
    EXPECT_EQ(shift, expectedShift);
    EXPECT_EQ(0, std::memcmp(FromMesh(mesh.get()).points.data(), expected.points.data(),
                             expected.points.size() * sizeof(Point3f)));
  }
}

// The correction b is carried from pass to pass inside one call, so two
// passes differ from two calls of one pass each.
TEST(HC_Laplacian_SmoothMesh, CorrectionCarriesAcrossPassesOfOneCall) {
  const MeshData sphere = mesh_builders::BumpySphere(2, 4);
  auto once = ToMesh(sphere);
  auto twice = ToMesh(sphere);
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(once.get(), 2, 0.0f, 0.5f, nullptr));
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(twice.get(), 1, 0.0f, 0.5f, nullptr));
  ASSERT_TRUE(HC_Laplacian_SmoothMesh(twice.get(), 1, 0.0f, 0.5f, nullptr));
  EXPECT_NE(0, std::memcmp(FromMesh(once.get()).points.data(), FromMesh(twice.get()).points.data(),
                           sphere.points.size() * sizeof(Point3f)));
}

}  // namespace

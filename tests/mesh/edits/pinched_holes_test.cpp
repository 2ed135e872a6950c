// Holes that touch: patches cut out of closed coarse meshes so that two holes
// meet at one vertex, share two vertices, or one hole's arms meet. One fill
// command closes them all with a clean patch of the area that was cut out.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

struct CutMesh {
  std::string name;
  MeshData kept;  // the closed mesh without the cut triangles (every vertex stays)
  double closedVolume = 0;
  double cutArea = 0;
  double cutVolume = 0;  // of the cones from the origin to the cut triangles
  // Kept area that the cut leaves hanging at one vertex. The patch of the
  // cut's outer loop spans it, and its rim is a loop of its own, closed
  // behind it: the fill covers it twice.
  double islandArea = 0;
};

CutMesh Cut(std::string name, const MeshData& closed, const std::set<int>& cut) {
  CutMesh m{std::move(name), MeshData{closed.vertices, {}}, test_support::SignedVolume(closed), 0, 0, 0};
  MeshData removed{closed.vertices, {}};
  for (int t = 0; t < static_cast<int>(closed.triangles.size()); ++t)
    (cut.count(t) != 0 ? removed : m.kept).triangles.push_back(closed.triangles[t]);
  m.cutArea = test_support::SurfaceArea(removed);
  m.cutVolume = std::fabs(test_support::SignedVolume(removed));
  return m;
}

// The squares (i, j) cut out of a torus (see test_support::Torus).
constexpr int kRing = 24, kTube = 12;
constexpr double kRingRadius = 30, kTubeRadius = 12;
CutMesh CutTorusSquares(std::string name, const std::vector<std::pair<int, int>>& squares) {
  std::set<int> cut;
  for (const auto& [i, j] : squares) {
    const int s = ((j + kTube) % kTube) * kRing + (i + kRing) % kRing;
    cut.insert(2 * s);
    cut.insert(2 * s + 1);
  }
  return Cut(std::move(name), test_support::Torus(kRing, kTube, kRingRadius, kTubeRadius), cut);
}

// The triangles around vertex p of a closed mesh, in turning order.
std::vector<int> Fan(const MeshData& m, int p) {
  std::map<int, std::pair<int, int>> byFirst;  // first other corner -> (second, triangle)
  for (int t = 0; t < static_cast<int>(m.triangles.size()); ++t) {
    const Index3i& tri = m.triangles[t];
    if (tri.a == p) byFirst[tri.b] = {tri.c, t};
    if (tri.b == p) byFirst[tri.c] = {tri.a, t};
    if (tri.c == p) byFirst[tri.a] = {tri.b, t};
  }
  std::vector<int> fan;
  int corner = byFirst.begin()->first;
  for (size_t k = 0; k < byFirst.size(); ++k) {
    fan.push_back(byFirst[corner].second);
    corner = byFirst[corner].first;
  }
  return fan;
}

std::vector<CutMesh> CutMeshes() {
  std::vector<CutMesh> cases;
  const int cx = 10, cy = 5;
  cases.push_back(CutTorusSquares("TorusBlocksMeetingAtACorner",
                                  {{4, 4}, {5, 4}, {4, 5}, {5, 5}, {6, 6}, {7, 6}, {6, 7}, {7, 7}}));
  // Two L-shaped holes around a kept square share two of its corners: the
  // ends of the kept square's split diagonal, or the other two.
  cases.push_back(CutTorusSquares(
      "TorusHolesSharingADiagonalsEnds",
      {{cx - 1, cy}, {cx - 1, cy + 1}, {cx, cy + 1}, {cx + 1, cy}, {cx + 1, cy - 1}, {cx, cy - 1}}));
  cases.push_back(CutTorusSquares(
      "TorusHolesSharingTwoOtherCorners",
      {{cx + 1, cy}, {cx + 1, cy + 1}, {cx, cy + 1}, {cx - 1, cy}, {cx - 1, cy - 1}, {cx, cy - 1}}));
  // A ring around the kept square without one corner: its arms meet there,
  // and the kept square hangs at that vertex.
  cases.push_back(CutTorusSquares("TorusHoleWhoseArmsMeet", {{cx, cy - 1},
                                                             {cx + 1, cy - 1},
                                                             {cx + 1, cy},
                                                             {cx + 1, cy + 1},
                                                             {cx, cy + 1},
                                                             {cx - 1, cy + 1},
                                                             {cx - 1, cy}}));
  const MeshData torus = test_support::Torus(kRing, kTube, kRingRadius, kTubeRadius);
  for (int t : {2 * (cy * kRing + cx), 2 * (cy * kRing + cx) + 1})
    cases.back().islandArea += test_support::TriangleArea(torus, torus.triangles[t]);

  // A checkerboard of single squares: each hole meets up to four others at
  // its corners.
  std::vector<std::pair<int, int>> checkerboard;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      if ((i + j) % 2 == 0) checkerboard.push_back({12 + i, 3 + j});
  cases.push_back(CutTorusSquares("TorusCheckerboard", checkerboard));

  MeshData sphere = test_support::Icosphere(2);
  for (Point3f& p : sphere.vertices) p = {20 * p.x, 20 * p.y, 20 * p.z};
  // Vertex 40 was made by subdivision: six triangles around it. Two pairs of
  // them, one triangle apart on either side, make two holes meeting there.
  const std::vector<int> fan = Fan(sphere, 40);
  cases.push_back(Cut("SphereHolesMeetingAtAVertex", sphere, {fan[0], fan[1], fan[3], fan[4]}));
  // The triangles around x but (p, q, x), and around y but (q, p, y): two
  // holes that share p and q.
  const int pqx = 100;
  const Index3i& t1 = sphere.triangles[pqx];
  int qpy = -1;
  for (int t = 0; t < static_cast<int>(sphere.triangles.size()); ++t) {
    const Index3i& u = sphere.triangles[t];
    if ((u.a == t1.b && u.b == t1.a) || (u.b == t1.b && u.c == t1.a) || (u.c == t1.b && u.a == t1.a)) qpy = t;
  }
  const Index3i& t2 = sphere.triangles[qpy];
  const int y = t2.a + t2.b + t2.c - t1.a - t1.b;
  std::set<int> around;
  for (int t : Fan(sphere, t1.c)) around.insert(t);
  for (int t : Fan(sphere, y)) around.insert(t);
  around.erase(pqx);
  around.erase(qpy);
  cases.push_back(Cut("SphereHolesSharingTwoVertices", sphere, around));

  // The checkerboard on one face of a cube projected on a sphere.
  const int k = 10;
  MeshData cubeSphere = test_support::OpenCube(k, {});
  for (Point3f& p : cubeSphere.vertices) {
    const double x = 2.0 * p.x - 1, y = 2.0 * p.y - 1, z = 2.0 * p.z - 1;
    const double r = 20 / std::sqrt(x * x + y * y + z * z);
    p = {float(x * r), float(y * r), float(z * r)};
  }
  std::set<int> checkerboardFace;
  const int face = 1;
  for (int a = 1; a < k - 1; ++a)
    for (int b = 1; b < k - 1; ++b)
      if ((a + b) % 2 == 1) {
        const int square = (face * k + a) * k + b;
        checkerboardFace.insert(2 * square);
        checkerboardFace.insert(2 * square + 1);
      }
  cases.push_back(Cut("CubeSphereCheckerboard", cubeSphere, checkerboardFace));
  return cases;
}

class TouchingHoles : public ::testing::TestWithParam<CutMesh> {};

TEST_P(TouchingHoles, OneFillCommandClosesThemAll) {
  const CutMesh& c = GetParam();
  ASSERT_GT(test_support::CountEdges(c.kept).boundaryEdges, 0);
  ASSERT_FALSE(test_support::BoundariesAreSimple(c.kept)) << "the holes do not touch";
  auto mesh = MakeMesh(c.kept);
  mesh->GenerateNormal();
  ASSERT_TRUE(KZE_ObjectFillHole(mesh.get(), 100000));
  const MeshData after = Contents(mesh.get());
  const test_support::EdgeCensus census = test_support::CountEdges(after);
  // Boundary, non-manifold, repeated directed edges and degenerate triangles.
  EXPECT_EQ(std::make_tuple(census.boundaryEdges, census.nonManifoldEdges, census.repeatedDirected,
                            census.degenerate),
            std::make_tuple(0, 0, 0, 0));
  const double patchArea = test_support::SurfaceArea(after) - test_support::SurfaceArea(c.kept);
  EXPECT_NEAR(patchArea, c.cutArea + 2 * c.islandArea, 0.05 * c.cutArea);
  // Patches in place of the cut, not folded back over the kept surface.
  EXPECT_NEAR(test_support::SignedVolume(after), c.closedVolume, 0.05 * c.cutVolume);
}

INSTANTIATE_TEST_SUITE_P(Cuts, TouchingHoles, ::testing::ValuesIn(CutMeshes()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

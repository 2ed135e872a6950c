/*
 * Pins down hole filling at three levels: FillHoleLoop on a bare loop, KZE_ObjectFillHole on whole
 * meshes, and FillBoundaryLoops with border labels and per-vertex attributes. The small cases
 * check exact triangle corners and inserted positions. The slot cases tie the number of inserted
 * points on a diagonal to the loop's mean edge length. The larger cases check surface area, plane,
 * winding, edge census or volume. Each test builds its mesh with the test_support helpers and
 * reads it back with Contents, so results are compared as plain vertex and triangle arrays.
 */
#include "mesh/edits/hole_filling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mesh/edits/hole_triangulation.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

// A loop over vertices 0..m-1 in order, for meshes that hold only the loop.
std::vector<int> Iota(int m) {
  std::vector<int> loop(m);
  for (int k = 0; k < m; ++k) loop[k] = k;
  return loop;
}

TEST(FillHoleLoop, TriangularHoleGetsOneReversedTriangle) {
  auto mesh = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {}});
  // Vertex 1 is not in the loop, and the patch is the loop read backwards: 2, 0, 3.
  const std::vector<int> loop = {3, 0, 2};
  EXPECT_EQ(FillHoleLoop(mesh.get(), loop.data(), 3, true), 1);
  const MeshData after = Contents(mesh.get());
  ASSERT_EQ(after.triangles.size(), 1u);
  EXPECT_EQ(after.triangles[0].a, 2);
  EXPECT_EQ(after.triangles[0].b, 0);
  EXPECT_EQ(after.triangles[0].c, 3);
}

TEST(FillHoleLoop, SquareHoleSplitsAlongTheLaterDiagonal) {
  auto mesh = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}});
  Point3f* normals = mesh->NewNormalBuffer();
  // The patch reverses the counter-clockwise loop, so it faces -z.
  for (int v = 0; v < 4; ++v) normals[v] = {0, 0, -1};  // agrees with the patch
  EXPECT_EQ(FillHoleLoop(mesh.get(), Iota(4).data(), 4, true), 2);
  const MeshData after = Contents(mesh.get());
  ASSERT_EQ(after.vertices.size(), 4u);
  ASSERT_EQ(after.triangles.size(), 2u);
  // The split uses diagonal 1-3, and both triangles start at vertex 3.
  EXPECT_EQ(std::vector<int>({after.triangles[0].a, after.triangles[0].b, after.triangles[0].c}),
            std::vector<int>({3, 2, 1}));
  EXPECT_EQ(std::vector<int>({after.triangles[1].a, after.triangles[1].b, after.triangles[1].c}),
            std::vector<int>({3, 1, 0}));
}

// A slot 0..10 long (11 vertices per side) whose width w sets how long the
// first diagonal, straight across the middle, is against the mean edge g.
std::vector<Point3f> Slot(float width) {
  // 11 bottom vertices at y = 0, then 11 top vertices with x running back from 10 to 0. The
  // perimeter is 20 + 2w over 22 edges, and the middle diagonal joins vertex 5 to vertex 16 with
  // length w.
  std::vector<Point3f> slot;
  for (int x = 0; x <= 10; ++x) slot.push_back({float(x), 0, 0});
  for (int x = 10; x >= 0; --x) slot.push_back({float(x), width, 0});
  return slot;
}

TEST(FillHoleLoop, LongDiagonalGetsEvenlySpacedVertices) {
  // g = (20 + 2w) / 22; w = 70/15 makes w = 3.5 g: three points.
  const float width = 70.0f / 15.0f;
  auto mesh = MakeMesh({Slot(width), {}});
  ASSERT_GT(FillHoleLoop(mesh.get(), Iota(22).data(), 22, true), 0);
  const MeshData after = Contents(mesh.get());
  ASSERT_GE(after.vertices.size(), 25u);
  // 3.5 g yields three points, which cut the length-w diagonal into four parts of w / 4 each.
  for (int q = 0; q < 3; ++q) {
    const Point3f& p = after.vertices[22 + q];  // the first split's points, nearest its first vertex
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.y, width * (q + 1) / 4.0f);
  }
}

TEST(FillHoleLoop, ShortDiagonalsGetNoVertices) {
  // w = 0.9 g for the slot: (22 - 1.8) w = 18.
  auto mesh = MakeMesh({Slot(18.0f / 20.2f), {}});
  // 20 is m - 2 for m = 22, the count for a patch with no new vertices.
  EXPECT_EQ(FillHoleLoop(mesh.get(), Iota(22).data(), 22, true), 20);
  EXPECT_EQ(Contents(mesh.get()).vertices.size(), 22u);
}

TEST(FillHoleLoop, WithoutSubdivisionInsertsNothing) {
  // The same slot that got three points above, this time with subdivision off.
  auto mesh = MakeMesh({Slot(70.0f / 15.0f), {}});
  EXPECT_EQ(FillHoleLoop(mesh.get(), Iota(22).data(), 22, false), 20);
  EXPECT_EQ(Contents(mesh.get()).vertices.size(), 22u);
}

// All loop vertices at one point: the mean edge is 0, so no diagonal gets
// vertices (trunc of d / 0 would be undefined) and the loop is cut into m - 2
// triangles.
TEST(FillHoleLoop, CoincidentLoopTerminatesWithoutNewVertices) {
  auto mesh = MakeMesh({std::vector<Point3f>(12, Point3f{1, 2, 3}), {}});
  EXPECT_EQ(FillHoleLoop(mesh.get(), Iota(12).data(), 12, true), 10);
  EXPECT_EQ(Contents(mesh.get()).vertices.size(), 12u);
}

// A NaN coordinate makes the perimeter and so the mean edge NaN: no
// diagonal gets vertices, and the loop is still cut into m - 2 triangles.
TEST(FillHoleLoop, NanCoordinatesInsertNothing) {
  std::vector<Point3f> points = Slot(4.0f);
  // NaN in vertex 3's y and vertex 15's x.
  points[3].y = std::nanf("");
  points[15].x = std::nanf("");
  auto mesh = MakeMesh({points, {}});
  EXPECT_EQ(FillHoleLoop(mesh.get(), Iota(22).data(), 22, true), 20);
  EXPECT_EQ(Contents(mesh.get()).vertices.size(), 22u);
}

// Planar holes: the patch must cover exactly the polygon (its area added to
// the mesh, every triangle facing the plane's way) with all new vertices in
// the plane, and leave only the mesh's outer border open.
struct PlanarCase {
  const char* name;
  MeshData mesh;
  // Edges of the mesh's outer border: the boundary expected after filling, and one more than the
  // loop limit used.
  int outerBorderEdges;
  // Area the patch must add.
  double holeArea;
};

MeshData GridWithHole(int cols, int rows, bool (*inHole)(int, int)) {
  // Passes the column count and a predicate that keeps every grid square outside the hole.
  return test_support::RemoveGridSquares(test_support::Grid(cols, rows), cols,
                                         [inHole](int x, int y) { return !inHole(x, y); });
}

std::vector<PlanarCase> PlanarCases() {
  std::vector<PlanarCase> cases;
  // 6 x 6 hole: area 36; the 12 x 12 grid's border has 4 * 12 = 48 edges.
  cases.push_back({"Square",
                   GridWithHole(12, 12, [](int x, int y) { return x >= 3 && x < 9 && y >= 4 && y < 10; }), 48,
                   36.0});
  // 26 x 1 slot: area 26; border 2 * (30 + 6) = 72.
  cases.push_back(
      {"LongSlot", GridWithHole(30, 6, [](int x, int y) { return x >= 2 && x < 28 && y == 3; }), 72, 26.0});
  cases.push_back({"LShape",
                   GridWithHole(14, 14,
                                [](int x, int y) {
                                  return (x >= 2 && x < 5 && y >= 2 && y < 12) ||
                                         (x >= 2 && x < 11 && y >= 2 && y < 5);
                                }),
                   56, 30.0 + 18.0});
  for (int n : {5, 12, 40, 97}) {
    const double r = 10.0;
    // Area of a regular n-gon with circumradius r; e.g. n = 12 gives 6 * 100 * 0.5 = 300. The
    // outer border has 2n edges.
    const double area = 0.5 * n * r * r * std::sin(2.0 * M_PI / n);
    cases.push_back({n == 5    ? "Pentagon"
                     : n == 12 ? "Dodecagon"
                     : n == 40 ? "Polygon40"
                               : "Polygon97",
                     test_support::PolygonAnnulus(n, float(r), float(2 * r)), 2 * n, area});
  }
  return cases;
}

class PlanarHoles : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(PlanarHoles, PatchCoversThePolygonInItsPlane) {
  const auto [index, tilted] = GetParam();
  PlanarCase c = PlanarCases()[index];
  SCOPED_TRACE(c.name);
  Point3f normal = {0, 0, 1};
  if (tilted) {
    const Point3f axis = {0.6f, -0.8f, 0.0f};
    test_support::Place(&c.mesh, axis, 1.1, {100, 50, -20});
    MeshData probe{{normal}, {}};
    // A one-vertex probe placed with the same rotation and no offset gives the tilted plane's
    // normal.
    test_support::Place(&probe, axis, 1.1, {0, 0, 0});
    normal = probe.vertices[0];
  }
  // A corner of an existing triangle, known to lie in the plane.
  const Point3f origin = c.mesh.vertices[c.mesh.triangles[0].a];
  const double areaBefore = test_support::SurfaceArea(c.mesh);
  auto mesh = MakeMesh(c.mesh);
  // The outer border is a longer loop: the limit keeps it open.
  ASSERT_TRUE(KZE_ObjectFillHole(mesh.get(), c.outerBorderEdges - 1));
  const MeshData after = Contents(mesh.get());

  EXPECT_NEAR(test_support::SurfaceArea(after), areaBefore + c.holeArea, 1e-5 * areaBefore);
  double facing = 0.0;
  for (const Index3i& t : after.triangles) {
    double n[3];
    test_support::TriangleVectorArea(after, t, n);
    // Summing vector areas projected on the normal equals the total area only if every triangle
    // faces along it; a flipped triangle subtracts its area instead of adding it.
    facing += n[0] * normal.x + n[1] * normal.y + n[2] * normal.z;
  }
  EXPECT_NEAR(facing, areaBefore + c.holeArea, 1e-5 * areaBefore);  // no flipped or folded triangle
  for (size_t v = 0; v < after.vertices.size(); ++v) {
    // Every vertex, inserted ones included, must lie within 2e-4 of the plane.
    EXPECT_NEAR(test_support::Dot(test_support::Sub(after.vertices[v], origin), normal), 0.0, 2e-4) << v;
  }
  const test_support::EdgeCensus census = test_support::CountEdges(after);
  EXPECT_EQ(census.boundaryEdges, c.outerBorderEdges);
  EXPECT_EQ(census.nonManifoldEdges, 0);
  EXPECT_EQ(census.repeatedDirected, 0);
  EXPECT_EQ(census.degenerate, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlanarHoles, ::testing::Combine(::testing::Range(0, 7), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return std::string(PlanarCases()[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) ? "Tilted" : "Flat");
                         });

struct CubeCase {
  int k;
  std::vector<int> openFaces;
};

class OpenCubes : public ::testing::TestWithParam<CubeCase> {};

TEST_P(OpenCubes, FillingClosesTheCubeWithVolumeOne) {
  auto mesh = MakeMesh(test_support::OpenCube(GetParam().k, GetParam().openFaces));
  // Closing every open face with patches wound to match the rest is what makes the signed volume
  // come out as 1.
  ASSERT_TRUE(KZE_ObjectFillHole(mesh.get(), 100000));
  const MeshData after = Contents(mesh.get());
  const test_support::EdgeCensus census = test_support::CountEdges(after);
  EXPECT_EQ(census.boundaryEdges, 0);
  EXPECT_EQ(census.nonManifoldEdges, 0);
  EXPECT_EQ(census.repeatedDirected, 0);
  EXPECT_EQ(census.degenerate, 0);
  EXPECT_NEAR(test_support::SignedVolume(after), 1.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cubes, OpenCubes,
                         ::testing::Values(CubeCase{1, {5}}, CubeCase{4, {5}}, CubeCase{9, {2}},
                                           CubeCase{6, {0, 1}}, CubeCase{5, {1, 3}}));

TEST(KZE_ObjectFillHole, LeavesLoopsLongerThanTheLimitOpen) {
  MeshData two = test_support::PolygonAnnulus(30, 5, 10);  // loops of 30 and 60 vertices
  auto mesh = MakeMesh(two);
  // 29 is below both loops, so the call reports false and adds nothing.
  EXPECT_FALSE(KZE_ObjectFillHole(mesh.get(), 29));
  EXPECT_EQ(Contents(mesh.get()).triangles.size(), two.triangles.size());

  mesh = MakeMesh(two);  // the limit is inclusive
  EXPECT_TRUE(KZE_ObjectFillHole(mesh.get(), 30));
  // 30 fills only the inner loop, leaving the outer 60 edges open; 60 fills both.
  EXPECT_EQ(test_support::CountEdges(Contents(mesh.get())).boundaryEdges, 60);
  mesh = MakeMesh(two);
  EXPECT_TRUE(KZE_ObjectFillHole(mesh.get(), 60));
  EXPECT_EQ(test_support::CountEdges(Contents(mesh.get())).boundaryEdges, 0);
}

TEST(KZE_ObjectFillHole, NullMeshIsRefused) { EXPECT_FALSE(KZE_ObjectFillHole(nullptr, 100)); }

// A scanned-looking object with holes of 3 to 15 mm punched into it.
MeshData PunchedSphere(uint32_t seed, std::vector<double>* radii) {
  MeshData m = test_support::BumpySphere(5, seed);
  std::mt19937 random(seed);
  const std::vector<Point3f> sphere = m.vertices;
  std::vector<Point3f> centres;
  for (double r : *radii) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      const Point3f c = sphere[random() % sphere.size()];
      bool apart = true;
      for (const Point3f& o : centres)
        apart = apart && test_support::Length(test_support::Sub(c, o)) > r + 20.0;
      if (!apart) continue;
      MeshData trial = m;
      test_support::PunchHole(&trial, c, r);
      if (!test_support::BoundariesAreSimple(trial)) continue;
      m = std::move(trial);
      centres.push_back(c);
      break;
    }
  }
  return m;
}

TEST(KZE_ObjectFillHole, ClosesHolesPunchedIntoAScannedObject) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::vector<double> radii = {3, 4.5, 6, 8, 10, 12, 15};
    const MeshData whole = test_support::BumpySphere(5, seed);
    const MeshData punched = PunchedSphere(seed, &radii);
    ASSERT_GT(test_support::CountEdges(punched).boundaryEdges, 100);
    auto mesh = MakeMesh(punched);
    mesh->GenerateNormal();
    ASSERT_TRUE(KZE_ObjectFillHole(mesh.get(), 100000));
    const MeshData after = Contents(mesh.get());
    const test_support::EdgeCensus census = test_support::CountEdges(after);
    EXPECT_EQ(census.boundaryEdges, 0) << seed;
    EXPECT_EQ(census.nonManifoldEdges, 0) << seed;
    EXPECT_EQ(census.repeatedDirected, 0) << seed;
    EXPECT_EQ(census.degenerate, 0) << seed;
    // Within 1 % of the unpunched sphere, so the patches must roughly restore the removed surface.
    EXPECT_NEAR(test_support::SignedVolume(after), test_support::SignedVolume(whole),
                0.01 * test_support::SignedVolume(whole));
  }
}

TEST(FillBoundaryLoops, FilledLoopVerticesBecomeInteriorAndAttributesAreInterpolated) {
  MeshData annulus = test_support::PolygonAnnulus(24, 10, 20);  // fills the 24-gon only
  auto mesh = MakeMesh(annulus);
  ColorRGB* colors = mesh->NewColorBuffer();
  Point2f* texcoords = mesh->NewTexcoordBuffer();
  for (size_t v = 0; v < annulus.vertices.size(); ++v) {
    const Point3f& p = annulus.vertices[v];
    // Two channels and both texture coordinates are linear in position, so interpolated values can
    // be checked against where a new vertex sits.
    colors[v] = {uint8_t(100 + 4 * p.x), uint8_t(120 + 4 * p.y), 7};
    texcoords[v] = {p.x / 40, p.y / 40};
  }
  mesh->GenerateNormal();
  EXPECT_GT(FillBoundaryLoops(mesh.get(), 24), 0);
  const MeshData after = Contents(mesh.get());
  ASSERT_GT(after.vertices.size(), annulus.vertices.size());  // the 24-gon's diagonals got vertices
  const unsigned char* labels = mesh->GetBoundaryBuffer();
  for (size_t v = 0; v < after.vertices.size(); ++v) {
    const bool outerRing = v >= 24 && v < annulus.vertices.size();
    // Only the outer ring, vertices 24..47, keeps border label 1; the filled 24-gon and every
    // inserted vertex become 0.
    EXPECT_EQ(labels[v], outerRing ? 1 : 0) << v;
  }
  colors = mesh->GetColorBuffer();
  texcoords = mesh->GetTexcoordBuffer();
  for (size_t v = annulus.vertices.size(); v < after.vertices.size(); ++v) {
    const Point3f& p = after.vertices[v];
    EXPECT_NEAR(texcoords[v].u, p.x / 40, 1e-5);
    EXPECT_NEAR(texcoords[v].v, p.y / 40, 1e-5);
    // Each interpolation truncates, and points interpolate between points.
    EXPECT_NEAR(colors[v].b, 100 + 4 * p.x - 2, 3);
    EXPECT_NEAR(colors[v].g, 120 + 4 * p.y - 2, 3);
    // The constant channel must come through interpolation unchanged.
    EXPECT_EQ(colors[v].r, 7);
  }
}

}  // namespace

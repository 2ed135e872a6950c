/*
 * Checks the mesh's adjacency queries, boundary labels, normals and deletions. BruteForce copies a
 * mesh's triangle list and answers each query by scanning it. The random-mesh tests compare the
 * mesh's answers with these element by element, so order and content must both match. Hand-made
 * meshes pin down the edge cases: a grid, an octahedron, a fan and small strips. They cover shared
 * edges, result-buffer growth and reuse, isolated vertices, and how deletion renumbers vertices
 * and updates arrays already handed out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "mesh_fixtures.h"

namespace {

using mesh_fixtures::ContextOf;
using mesh_fixtures::ListNeighborPoints;
using mesh_fixtures::ListTriangles;
using mesh_fixtures::ListTrianglesOnTriangle;
using mesh_fixtures::ToVector;
using test_support::MakeMesh;

bool HasCorner(const Index3i& t, int v) { return t.a == v || t.b == v || t.c == v; }

// Brute-force answers straight from the triangle list.
struct BruteForce {
  // A snapshot taken at construction: later edits to the mesh do not change it, so a test can keep
  // the before state.
  std::vector<Index3i> tris;
  int vertexCount;

  explicit BruteForce(TriangleMesh& mesh) {
    int m = 0;
    Index3i* t = mesh.GetTriangleBuffer(&m);
    tris.assign(t, t + m);
    mesh.GetVertexBuffer(&vertexCount);
  }

  // Lists the triangles that use v, in ascending index order; a corner repeated within one
  // triangle would list that triangle twice.
  std::vector<int> TrianglesOf(int v) const {
    std::vector<int> out;
    for (int t = 0; t < int(tris.size()); ++t)
      for (int w : {tris[t].a, tris[t].b, tris[t].c})
        if (w == v) out.push_back(t);
    return out;
  }

  // Lists the other corners of v's triangles in order of first appearance, walking triangles by
  // index and corners a, b, c; the mesh must give the same order.
  std::vector<int> NeighbourPoints(int v) const {
    std::vector<int> out;
    for (int t : TrianglesOf(v))
      for (int w : {tris[t].a, tris[t].b, tris[t].c})
        if (w != v && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    return out;
  }

  // Returns the lowest-index triangle other than t that holds both s and e in either orientation,
  // or -1 if there is none. When three triangles share an edge, the later ones are never returned.
  int EdgeNeighbour(int t, int s, int e) const {
    for (int u = 0; u < int(tris.size()); ++u)
      if (u != t && HasCorner(tris[u], s) && HasCorner(tris[u], e)) return u;
    return -1;
  }

  // Every other triangle that shares at least one corner with t; it is a set, so order and repeats
  // do not matter.
  std::set<int> TrianglesOnTriangle(int t) const {
    std::set<int> out;
    for (int u = 0; u < int(tris.size()); ++u)
      if (u != t &&
          (HasCorner(tris[u], tris[t].a) || HasCorner(tris[u], tris[t].b) || HasCorner(tris[u], tris[t].c)))
        out.insert(u);
    return out;
  }

  // Boundary: fewer than three triangles, or an edge used by one triangle.
  std::vector<unsigned char> Labels() const {
    // Each edge is counted under its sorted endpoint pair, so p-q and q-p add to the same entry.
    std::map<std::pair<int, int>, int> edgeUse;
    for (const Index3i& t : tris) {
      const int c[3] = {t.a, t.b, t.c};
      for (int i = 0; i < 3; ++i) {
        const int p = c[i], q = c[(i + 1) % 3];
        ++edgeUse[{std::min(p, q), std::max(p, q)}];
      }
    }
    std::vector<unsigned char> labels(vertexCount, 0);
    for (int v = 0; v < vertexCount; ++v) {
      // A vertex in fewer than three triangles is border, including an isolated one; a single
      // triangle labels all three corners.
      if (TrianglesOf(v).size() < 3) labels[v] = 1;
    }
    for (const auto& [edge, uses] : edgeUse) {
      if (uses == 1) labels[edge.first] = labels[edge.second] = 1;
    }
    return labels;
  }
};

class RandomMeshQueries : public testing::TestWithParam<unsigned> {};

TEST_P(RandomMeshQueries, AgreeWithABruteForceEdgeMap) {
  auto mesh = mesh_fixtures::MakeRandomMesh(40, 150, GetParam());
  BruteForce brute(*mesh);
  for (int v = 0; v < 40; ++v) {
    EXPECT_EQ(ListTriangles(*mesh, v), brute.TrianglesOf(v)) << "vertex " << v;
    EXPECT_EQ(ListNeighborPoints(*mesh, v), brute.NeighbourPoints(v)) << "vertex " << v;
  }
  for (int t = 0; t < 150; ++t) {
    const Index3i& k = brute.tris[t];
    // Edge numbers 1, 2 and 3 are a-b, b-c and c-a, and edge 0 answers the same as 3.
    EXPECT_EQ(mesh->GetNeighborTriangle(t, 1), brute.EdgeNeighbour(t, k.a, k.b));
    EXPECT_EQ(mesh->GetNeighborTriangle(t, 2), brute.EdgeNeighbour(t, k.b, k.c));
    EXPECT_EQ(mesh->GetNeighborTriangle(t, 3), brute.EdgeNeighbour(t, k.c, k.a));
    EXPECT_EQ(mesh->GetNeighborTriangle(t, 0), brute.EdgeNeighbour(t, k.c, k.a));
    const auto around = ListTrianglesOnTriangle(*mesh, t);
    // Comparing the list with its own set shows that no triangle appears twice.
    EXPECT_EQ(around.size(), std::set<int>(around.begin(), around.end()).size()) << "duplicates";
    EXPECT_EQ(std::set<int>(around.begin(), around.end()), brute.TrianglesOnTriangle(t));
  }
  const unsigned char* labels = mesh->LabelBoundaryVertex();
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(labels, labels + 40), brute.Labels());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMeshQueries, testing::Values(1u, 2u, 3u, 4u, 5u));

TEST(Topology, GridLabelsAndTrianglesAroundATriangleAgreeWithBruteForce) {
  auto mesh = mesh_fixtures::MakeGrid(6);
  BruteForce brute(*mesh);
  const unsigned char* labels = mesh->LabelBoundaryVertex();
  // A 6 x 6 grid has 7 x 7 = 49 vertices.
  EXPECT_EQ(std::vector<unsigned char>(labels, labels + 49), brute.Labels());
  const auto around = ListTrianglesOnTriangle(*mesh, 30);
  EXPECT_EQ(std::set<int>(around.begin(), around.end()), brute.TrianglesOnTriangle(30));
  // Triangle 30 must not appear in its own list.
  EXPECT_EQ(std::count(around.begin(), around.end(), 30), 0);
}

TEST(Topology, SingleTriangle) {
  auto mesh = MakeMesh({{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}});
  EXPECT_EQ(ListNeighborPoints(*mesh, 0), (std::vector<int>{1, 2}));
  for (int edge : {1, 2, 3}) EXPECT_EQ(mesh->GetNeighborTriangle(0, edge), -1);
  const unsigned char* labels = mesh->LabelBoundaryVertex();
  EXPECT_EQ(std::vector<unsigned char>(labels, labels + 3), (std::vector<unsigned char>{1, 1, 1}));
  // (2, 0, 0) x (0, 2, 0) = (0, 0, 4), which normalises to (0, 0, 1) at each corner.
  const Point3f* normals = mesh->GenerateNormal();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(normals[i].x, 0.0f);
    EXPECT_EQ(normals[i].y, 0.0f);
    EXPECT_EQ(normals[i].z, 1.0f);
  }
}

TEST(Topology, EdgeSharedByThreeTrianglesAnswersTheLowestOtherOne) {
  auto mesh =
      MakeMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}});
  // Triangles 0, 1 and 2 all hold edge 0-1. Triangle 2 gets 0, the lowest other, and triangle 0
  // gets 1.
  EXPECT_EQ(mesh->GetNeighborTriangle(2, 1), 0);
  EXPECT_EQ(mesh->GetNeighborTriangle(0, 1), 1);
}

TEST(Topology, CallersResultSurvivesQueriesMembersMakeForThemselves) {
  auto mesh = mesh_fixtures::MakeGrid(4);
  int n = 0;
  int* held = mesh->GetTriangles(12, &n);
  const auto before = ToVector(held, n);
  mesh->GetNeighborTriangle(5, 2);
  mesh->LabelBoundaryVertex();
  int doomed[] = {0};
  // These calls make queries of their own, and the caller's list from GetTriangles must keep its
  // contents through them.
  mesh->DeletePoints(doomed, 1);
  EXPECT_EQ(ToVector(held, n), before);
}

TEST(Topology, GetNeighborPointsAlwaysWritesTheResultBuffer) {
  auto mesh = mesh_fixtures::MakeGrid(2);
  TriangleMeshContext* c = ContextOf(*mesh);
  // With innerQuery set, GetTriangles and GetTrianglesOnTriangle write innerBuffer, but
  // GetNeighborPoints still writes resultBuffer.
  c->innerQuery = true;
  int n = 0;
  EXPECT_EQ(mesh->GetNeighborPoints(4, &n), c->resultBuffer);
  EXPECT_EQ(mesh->GetTriangles(4, &n), c->innerBuffer);
  EXPECT_EQ(mesh->GetTrianglesOnTriangle(0, &n), c->innerBuffer);
  c->innerQuery = false;
  EXPECT_EQ(mesh->GetTriangles(4, &n), c->resultBuffer);
}

TEST(Topology, ResultBufferGrowsKeepingWhatWasWritten) {
  // A fan of 1500 triangles around vertex 0.
  std::vector<Point3f> points(1502, Point3f{0, 0, 0});
  std::vector<Index3i> tris;
  for (int i = 0; i < 1500; ++i) tris.push_back({0, i + 1, i + 2});
  auto mesh = MakeMesh({points, tris});
  int n = 0;
  const int* list = mesh->GetTriangles(0, &n);
  ASSERT_EQ(n, 1500);
  // 1500 entries leave the buffer with capacity 2000, and the entries written before it grew stay
  // in place.
  EXPECT_EQ(ContextOf(*mesh)->resultCapacity, 2000);
  for (int i = 0; i < n; ++i) ASSERT_EQ(list[i], i);
  const int* around = mesh->GetNeighborPoints(0, &n);
  ASSERT_EQ(n, 1501);
  // Neighbours come out as 1 to 1501, in the order the fan's triangles reach them.
  for (int i = 0; i < n; ++i) ASSERT_EQ(around[i], i + 1);
}

TEST(BoundaryLabels, ClosedOctahedronHasNoBorderUntilATriangleGoes) {
  auto mesh = mesh_fixtures::MakeOctahedron();
  const unsigned char* labels = mesh->LabelBoundaryVertex();
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(labels, labels + 6), std::vector<unsigned char>(6, 0));
  int gone[] = {0};  // (0, 2, 4)
  EXPECT_TRUE(mesh->DeleteTriangles(gone, 1));
  int count = 0;
  mesh->GetVertexBuffer(&count);
  // Deleting a triangle leaves every vertex in place.
  EXPECT_EQ(count, 6);
  // The array returned earlier is updated in place. Removing (0, 2, 4) leaves each of its three
  // edges with one triangle, so vertices 0, 2 and 4 become border.
  EXPECT_EQ(std::vector<unsigned char>(labels, labels + 6), (std::vector<unsigned char>{1, 0, 1, 0, 1, 0}));
  // Recomputing agrees with what the deletion set.
  const unsigned char* again = mesh->LabelBoundaryVertex();
  EXPECT_EQ(std::vector<unsigned char>(again, again + 6), (std::vector<unsigned char>{1, 0, 1, 0, 1, 0}));
}

TEST(BoundaryLabels, MeshWithoutVerticesHasNoLabels) {
  TriangleMesh mesh;
  EXPECT_EQ(mesh.LabelBoundaryVertex(), nullptr);
  EXPECT_EQ(mesh.GenerateNormal(), nullptr);
}

TEST(Normals, PlaneAndOctahedronGiveAnalyticNormals) {
  auto grid = mesh_fixtures::MakeGrid(3);
  // Every grid vertex gets (0, 0, 1).
  const Point3f* n = grid->GenerateNormal();
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(n[i].z, 1.0f);
    EXPECT_FLOAT_EQ(n[i].x, 0.0f);
  }
  auto octa = mesh_fixtures::MakeOctahedron();
  // The octahedron's vertices have unit length, so each normal should equal its vertex's position.
  const Point3f* m = octa->GenerateNormal();
  const Point3f* p = octa->GetVertexBuffer(nullptr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(m[i].x, p[i].x, 1e-6);
    EXPECT_NEAR(m[i].y, p[i].y, 1e-6);
    EXPECT_NEAR(m[i].z, p[i].z, 1e-6);
  }
}

TEST(Normals, AreAreaWeightedAndOverwrittenEachTime) {
  // Two triangles at vertex 0: one in z = 0 (area 2), one in x = 0 (area 0.5).
  auto mesh = MakeMesh({{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}, {0, 4, 3}}});
  // Face normals are unnormalised cross products, each twice its face's area. They are summed and
  // then normalised, and |(1, 0, 4)| = sqrt(17).
  Point3f* normals = mesh->GenerateNormal();
  // Face normals (0, 0, 4) and (1, 0, 0): sum (1, 0, 4).
  EXPECT_NEAR(normals[0].x, 1.0 / std::sqrt(17.0), 1e-6);
  EXPECT_NEAR(normals[0].z, 4.0 / std::sqrt(17.0), 1e-6);
  normals[0] = {5, 5, 5};
  // A second call returns the same array and overwrites the value written into it.
  EXPECT_EQ(mesh->GenerateNormal(), normals);
  EXPECT_NEAR(normals[0].z, 4.0 / std::sqrt(17.0), 1e-6);
}

TEST(IsolatedVertex, GetsDefaultNormalBorderLabelAndIsRemovedWithRenumbering) {
  auto mesh = MakeMesh({{{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 2, 3}, {2, 4, 3}}});
  const Point3f* normals = mesh->GenerateNormal();
  // Vertex 1 is in no triangle, so it gets the default (1, 0, 0) and a border label.
  EXPECT_EQ(normals[1].x, 1.0f);
  EXPECT_EQ(normals[1].y, 0.0f);
  EXPECT_EQ(normals[1].z, 0.0f);
  EXPECT_EQ(mesh->LabelBoundaryVertex()[1], 1);
  // One vertex is removed and those after it shift down by one. (0, 2, 3) and (2, 4, 3) become (0,
  // 1, 2) and (1, 3, 2), and the normal array is compacted with them.
  EXPECT_EQ(mesh->RemoveIsolatedPoints(), 1);
  int nv = 0, nt = 0;
  const Point3f* v = mesh->GetVertexBuffer(&nv);
  const Index3i* t = mesh->GetTriangleBuffer(&nt);
  ASSERT_EQ(nv, 4);
  ASSERT_EQ(nt, 2);
  EXPECT_EQ(v[1].x, 1.0f);
  EXPECT_EQ(mesh->GetNormalBuffer()[1].z, 1.0f);
  EXPECT_EQ((std::vector<int>{t[0].a, t[0].b, t[0].c, t[1].a, t[1].b, t[1].c}),
            (std::vector<int>{0, 1, 2, 1, 3, 2}));
  // Nothing isolated is left, so a second call removes none.
  EXPECT_EQ(mesh->RemoveIsolatedPoints(), 0);
}

// Holds the vertex to delete, the x of each remaining vertex in order, and the flattened corners
// of the remaining triangles.
struct SquareCase {
  int deleted;
  std::vector<float> keptX;
  std::vector<int> corners;
};

class SquareDeletePoints : public testing::TestWithParam<SquareCase> {};

TEST_P(SquareDeletePoints, RenumbersVerticesAndDropsTrianglesThatLostACorner) {
  auto mesh = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {0, 2, 3}}});
  int list[] = {GetParam().deleted};
  EXPECT_TRUE(mesh->DeletePoints(list, 1));
  int nv = 0, nt = 0;
  const Point3f* v = mesh->GetVertexBuffer(&nv);
  const Index3i* t = mesh->GetTriangleBuffer(&nt);
  std::vector<float> xs;
  for (int i = 0; i < nv; ++i) xs.push_back(v[i].x);
  std::vector<int> corners;
  for (int i = 0; i < nt; ++i) corners.insert(corners.end(), {t[i].a, t[i].b, t[i].c});
  EXPECT_EQ(xs, GetParam().keptX);
  EXPECT_EQ(corners, GetParam().corners);
}

// Deleting 1 drops (0, 1, 2) and renumbers (0, 2, 3) to (0, 1, 2). Deleting 0 drops both
// triangles. Deleting 3 drops only (0, 2, 3).
INSTANTIATE_TEST_SUITE_P(Vertices, SquareDeletePoints,
                         testing::Values(SquareCase{1, {0, 2, 3}, {0, 1, 2}}, SquareCase{0, {1, 2, 3}, {}},
                                         SquareCase{3, {0, 1, 2}, {0, 1, 2}}));

TEST(DeletePoints, RepeatedIndexRemovesTheVertexOnce) {
  auto mesh = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {0, 2, 3}}});
  int list[] = {1, 1, 1};
  // Index 1 given three times still removes one vertex: 3 vertices remain, old vertex 3 moves to
  // slot 2, and only (0, 2, 3) survives.
  EXPECT_TRUE(mesh->DeletePoints(list, 3));
  int nv = 0, nt = 0;
  const Point3f* v = mesh->GetVertexBuffer(&nv);
  mesh->GetTriangleBuffer(&nt);
  ASSERT_EQ(nv, 3);
  EXPECT_EQ(v[2].x, 3.0f);
  EXPECT_EQ(nt, 1);
}

TEST(DeletePoints, CompactsEveryPerVertexArrayAndMarksTheNewBorder) {
  auto mesh = mesh_fixtures::MakeGrid(4);  // 25 vertices, centre 12
  ColorRGB* colors = mesh->NewColorBuffer();
  Point2f* uv = mesh->NewTexcoordBuffer();
  for (int i = 0; i < 25; ++i) {
    colors[i] = {uint8_t(i), 0, 0};
    uv[i] = {float(i), 0};
  }
  mesh->GenerateNormal();
  const unsigned char* labels = mesh->LabelBoundaryVertex();
  // Vertex 6 starts interior, so its later label 1 comes from the deletion.
  ASSERT_EQ(labels[6], 0);
  BruteForce before(*mesh);
  const auto ring = before.NeighbourPoints(12);
  int list[] = {12};
  ASSERT_TRUE(mesh->DeletePoints(list, 1));
  for (int i = 0; i < 24; ++i) {
    // Vertices after 12 moved down one slot, so slot i holds old vertex i or i + 1.
    const int old = i < 12 ? i : i + 1;
    EXPECT_EQ(colors[i].b, old);
    EXPECT_EQ(uv[i].u, float(old));
    EXPECT_EQ(mesh->GetVertexBuffer(nullptr)[i].x, float(old % 5));
    const bool onRing = std::find(ring.begin(), ring.end(), old) != ring.end();
    const bool onEdge = old % 5 == 0 || old % 5 == 4 || old < 5 || old >= 20;
    // The label array fetched before the deletion must now mark the old grid edge and the ring
    // around 12 as border.
    EXPECT_EQ(labels[i], onRing || onEdge ? 1 : 0) << "vertex " << old;
  }
}

TEST(DeletePoints, RandomDeletionMatchesAReferenceRenumbering) {
  auto mesh = mesh_fixtures::MakeRandomMesh(60, 200, 11);
  int nv = 0, nt = 0;
  const Point3f* v0 = mesh->GetVertexBuffer(&nv);
  const std::vector<Point3f> oldPoints(v0, v0 + nv);
  BruteForce before(*mesh);
  std::vector<int> doomed = {3, 17, 59, 0, 41, 22};
  std::vector<int> map(nv);
  // Surviving vertices are numbered in order and doomed ones map to -1. With 0 and 3 doomed, 1
  // maps to 0, 2 to 1 and 4 to 2.
  for (int v = 0, next = 0; v < nv; ++v) map[v] = std::count(doomed.begin(), doomed.end(), v) ? -1 : next++;
  std::vector<Index3i> expected;
  for (const Index3i& t : before.tris)
    if (map[t.a] >= 0 && map[t.b] >= 0 && map[t.c] >= 0) expected.push_back({map[t.a], map[t.b], map[t.c]});
  ASSERT_TRUE(mesh->DeletePoints(doomed.data(), int(doomed.size())));
  const Point3f* v = mesh->GetVertexBuffer(&nv);
  const Index3i* t = mesh->GetTriangleBuffer(&nt);
  // 60 - 6 doomed vertices = 54.
  ASSERT_EQ(nv, 54);
  for (int i = 0; i < 60; ++i) {
    if (map[i] >= 0) {
      EXPECT_EQ(v[map[i]].x, oldPoints[i].x);
    }
  }
  ASSERT_EQ(nt, int(expected.size()));
  for (int i = 0; i < nt; ++i) {
    EXPECT_EQ(t[i].a, expected[i].a);
    EXPECT_EQ(t[i].b, expected[i].b);
    EXPECT_EQ(t[i].c, expected[i].c);
  }
  // The table follows the new numbering.
  BruteForce after(*mesh);
  for (int w = 0; w < nv; ++w) {
    EXPECT_EQ(ListTriangles(*mesh, w), after.TrianglesOf(w));
  }
}

TEST(DeleteTriangles, KeepsOrderAndToleratesRepeats) {
  auto mesh = mesh_fixtures::MakeGrid(2);  // 8 triangles
  int list[] = {5, 1, 5, 7};
  // The repeated 5 counts once, so three triangles go and 5 of the 8 remain: 0, 2, 3, 4 and 6 in
  // their old order. The vertices stay at 9.
  EXPECT_TRUE(mesh->DeleteTriangles(list, 4));
  int nt = 0;
  const Index3i* t = mesh->GetTriangleBuffer(&nt);
  ASSERT_EQ(nt, 5);
  auto full = mesh_fixtures::MakeGrid(2);
  const Index3i* f = full->GetTriangleBuffer(nullptr);
  const int kept[] = {0, 2, 3, 4, 6};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t[i].b, f[kept[i]].b);
  int count = 0;
  mesh->GetVertexBuffer(&count);
  EXPECT_EQ(count, 9);
}

}  // namespace

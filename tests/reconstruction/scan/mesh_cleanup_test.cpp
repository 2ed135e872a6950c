#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "reconstruction/scan/frame_meshing.h"
#include "support/allocation_failure.h"
#include "support/mesh_builder.h"
#include "tarvel3d/triangle_mesh.h"

namespace {

// A grid of n x n vertices in the plane z = 0, two triangles per cell.
void AddGrid(int n, float x0, std::vector<Point3f>* v, std::vector<Index3i>* t) {
  const int first = static_cast<int>(v->size());
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) v->push_back({x0 + c, static_cast<float>(r), 0.0f});
  for (int r = 0; r + 1 < n; ++r) {
    for (int c = 0; c + 1 < n; ++c) {
      const int a = first + r * n + c;
      t->push_back({a, a + 1, a + n});
      t->push_back({a + 1, a + n + 1, a + n});
    }
  }
}

// A strip of the given number of triangles, edge-connected in a row.
void AddStrip(int triangles, float y0, std::vector<Point3f>* v, std::vector<Index3i>* t) {
  const int first = static_cast<int>(v->size());
  const int columns = triangles / 2 + 2;
  for (int c = 0; c < columns; ++c) {
    v->push_back({static_cast<float>(c), y0, 0.0f});
    v->push_back({static_cast<float>(c), y0 + 1.0f, 0.0f});
  }
  for (int i = 0; i < triangles; ++i) {
    const int c = i / 2, a = first + 2 * c;
    if (i % 2 == 0)
      t->push_back({a, a + 2, a + 1});
    else
      t->push_back({a + 2, a + 3, a + 1});
  }
}

TEST(ErodeMeshBorder, RemovesOneRingPerCallAndKeepsVertices) {
  std::vector<Point3f> v;
  std::vector<Index3i> t;
  AddGrid(5, 0.0f, &v, &t);
  auto mesh = test_support::MakeMesh({v, t});
  EXPECT_EQ(ErodeMeshBorder(mesh.get(), nullptr, 0), 24);
  EXPECT_EQ(ErodeMeshBorder(mesh.get(), nullptr, 0), 8);
  EXPECT_EQ(ErodeMeshBorder(mesh.get(), nullptr, 0), 0);
  int vertices = 0;
  mesh->GetVertexBuffer(&vertices);
  EXPECT_EQ(vertices, 25);
}

TEST(ErodeMeshBorder, OnlyGivenCandidatesAreTested) {
  std::vector<Point3f> v;
  std::vector<Index3i> t;
  AddGrid(5, 0.0f, &v, &t);
  auto mesh = test_support::MakeMesh({v, t});
  const int candidates[] = {0, 1, 10};  // two outer triangles and one inner one (cell 1,1)
  EXPECT_EQ(ErodeMeshBorder(mesh.get(), candidates, 3), 2);
  EXPECT_EQ(ErodeMeshBorder(mesh.get(), candidates, 0), 0);
  int triangles = 0;
  mesh->GetTriangleBuffer(&triangles);
  EXPECT_EQ(triangles, 30);
}

TEST(ErodeMeshBorder, EmptyMeshErodesNothing) {
  TriangleMesh mesh;
  EXPECT_EQ(ErodeMeshBorder(&mesh, nullptr, 0), 0);
}

TEST(RemoveSmallComponents, WalkCountIsTrianglesPlusOne) {
  std::vector<Point3f> v;
  std::vector<Index3i> t;
  AddStrip(2499, 0.0f, &v, &t);
  AddStrip(2498, 10.0f, &v, &t);
  auto mesh = test_support::MakeMesh({v, t});
  RemoveSmallComponents(mesh.get(), 2500);
  int triangles = 0, vertices = 0;
  const Point3f* kept = mesh->GetVertexBuffer(&vertices);
  mesh->GetTriangleBuffer(&triangles);
  EXPECT_EQ(triangles, 2499);
  EXPECT_EQ(vertices, 2499 + 2);  // a strip of n triangles uses n + 2 vertices
  for (int i = 0; i < vertices; ++i) EXPECT_LT(kept[i].y, 5.0f);
}

TEST(RemoveSmallComponents, NegativeLimitKeepsTheLargestAndItsTies) {
  std::vector<Point3f> v;
  std::vector<Index3i> t;
  AddStrip(6, 0.0f, &v, &t);
  AddStrip(4, 10.0f, &v, &t);
  AddStrip(6, 20.0f, &v, &t);
  auto mesh = test_support::MakeMesh({v, t});
  RemoveSmallComponents(mesh.get(), -1);
  int triangles = 0;
  mesh->GetTriangleBuffer(&triangles);
  EXPECT_EQ(triangles, 12);
}

TEST(RemoveSmallComponents, NothingMarkedLeavesIsolatedVertices) {
  std::vector<Point3f> v;
  std::vector<Index3i> t;
  AddStrip(4, 0.0f, &v, &t);
  v.push_back({100, 100, 100});  // used by no triangle
  auto mesh = test_support::MakeMesh({v, t});
  RemoveSmallComponents(mesh.get(), 3);
  int vertices = 0;
  mesh->GetVertexBuffer(&vertices);
  EXPECT_EQ(vertices, static_cast<int>(v.size()));
}

// A binary tree of triangles joined across edges: a breadth-first walk from
// the root holds half of them at once, far more than its first queue.
void AddTriangleTree(int levels, std::vector<Point3f>* v, std::vector<Index3i>* t) {
  const int first = static_cast<int>(v->size());
  for (int i = 0; i < 3; ++i) v->push_back({static_cast<float>(i), 0.0f, 0.0f});
  t->push_back({first, first + 1, first + 2});
  const int count = (1 << levels) - 1;
  for (int child = 1; child < count; ++child) {
    const Index3i parent = (*t)[t->size() - child + (child - 1) / 2];
    const int apex = static_cast<int>(v->size());
    v->push_back({static_cast<float>(child), 1.0f, 0.0f});
    // Every triangle's edge a-b is the one it shares with its parent; its
    // children take the free edges b-c and c-a, reversed.
    if (child % 2 == 1) {
      t->push_back({parent.c, parent.b, apex});
    } else {
      t->push_back({parent.a, parent.c, apex});
    }
  }
}

TEST(RemoveSmallComponents, PieceWhoseWalkRanOutOfMemoryIsKept) {
  std::vector<Point3f> v;
  std::vector<Index3i> t;
  AddTriangleTree(12, &v, &t);  // 4095 triangles, one piece
  const int tree = static_cast<int>(t.size());
  AddStrip(10, 100.0f, &v, &t);
  auto mesh = test_support::MakeMesh({v, t});
  // Table and marks exist beforehand, so only the walk's queue growth fails.
  ASSERT_EQ(mesh->InternalControl(6, nullptr), 0u);
  ASSERT_EQ(mesh->InternalControl(1, nullptr), 0u);
  {
    FailLargeAllocations fail(2048);
    RemoveSmallComponents(mesh.get(), 4000);
  }
  int triangles = 0;
  mesh->GetTriangleBuffer(&triangles);
  EXPECT_EQ(triangles, tree);  // the tree stays whole, the strip goes
}

TEST(RemoveSmallComponents, TriangleTreeIsOnePiece) {
  std::vector<Point3f> v;
  std::vector<Index3i> t;
  AddTriangleTree(12, &v, &t);
  auto mesh = test_support::MakeMesh({v, t});
  RemoveSmallComponents(mesh.get(), 4096);  // walk count 4096: kept
  int triangles = 0;
  mesh->GetTriangleBuffer(&triangles);
  EXPECT_EQ(triangles, 4095);
  RemoveSmallComponents(mesh.get(), 4097);
  mesh->GetTriangleBuffer(&triangles);
  EXPECT_EQ(triangles, 0);
}

}  // namespace

/*
 * Tests the breadth-first triangle walk driven by SearchBegin, SearchNext and SearchEnd. Walk
 * collects a walk's visiting order, and ReferenceWalk computes the order that is expected by brute
 * force. The tests compare the two on strips, grids and random meshes, and check how the walk's
 * queue is reused, grown and released. With FailLargeAllocations, they check that a failed queue
 * growth or table build is recorded, that WalkFailed and SearchEnd report it, and that a new
 * SearchBegin clears it.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "mesh_fixtures.h"
#include "support/allocation_failure.h"

namespace {

using mesh_fixtures::ContextOf;
using test_support::MakeMesh;

std::vector<int> Walk(TriangleMesh& mesh, int start) {
  std::vector<int> order;
  // An empty result means the start was refused. A walk that visits nothing cannot give an empty
  // result, because SearchNext returns the start first.
  if (!mesh.SearchBegin(start)) return order;
  for (int t = mesh.SearchNext(); t >= 0; t = mesh.SearchNext()) order.push_back(t);
  return order;
}

// True when v is any of the triangle's three corners.
bool HasCorner(const Index3i& t, int v) { return t.a == v || t.b == v || t.c == v; }

// Breadth-first order over a brute-force edge neighbour (lowest other
// triangle holding both ends), edges a-b, b-c, c-a.
std::vector<int> ReferenceWalk(TriangleMesh& mesh, int start) {
  int m = 0;
  const Index3i* tris = mesh.GetTriangleBuffer(&m);
  // Two triangles are neighbours across an edge when a second triangle holds both end vertices.
  // Taking the lowest such index sets the tie order the walk is expected to follow.
  auto neighbour = [&](int t, int s, int e) {
    for (int u = 0; u < m; ++u)
      if (u != t && HasCorner(tris[u], s) && HasCorner(tris[u], e)) return u;
    return -1;
  };
  // The start is marked as seen before the loop so that a neighbour can never queue it again.
  // `start` must lie in [0, m).
  std::vector<bool> seen(m, false);
  std::deque<int> queue{start};
  seen[start] = true;
  std::vector<int> order;
  while (!queue.empty()) {
    const int t = queue.front();
    queue.pop_front();
    order.push_back(t);
    const Index3i& k = tris[t];
    // Neighbours are queued in edge order a-b, b-c, c-a, and a triangle is queued only the first
    // time it is reached.
    for (int n : {neighbour(t, k.a, k.b), neighbour(t, k.b, k.c), neighbour(t, k.c, k.a)}) {
      if (n >= 0 && !seen[n]) {
        seen[n] = true;
        queue.push_back(n);
      }
    }
  }
  return order;
}

TEST(TriangleWalk, NeverCrossesAVertexOnlyContact) {
  // The two triangles share only vertex 2, so neither walk reaches the other triangle.
  auto mesh = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 1, 2}, {2, 3, 4}}});
  EXPECT_EQ(Walk(*mesh, 0), std::vector<int>{0});
  EXPECT_EQ(Walk(*mesh, 1), std::vector<int>{1});
  EXPECT_TRUE(mesh->SearchEnd());
}

TEST(TriangleWalk, FollowsAStripInOrderOfEdgeDistance) {
  std::vector<Point3f> points;
  std::vector<Index3i> tris;
  for (int i = 0; i < 12; ++i) points.push_back({float(i / 2), float(i % 2), 0.0f});
  // Triangle i is (i, i+1, i+2), so consecutive triangles share an edge. From 5, edge a-b (5,6)
  // reaches 4 and edge b-c (6,7) reaches 6, while edge c-a (7,5) is held by triangle 5 alone. The
  // order therefore alternates outward.
  for (int i = 0; i < 10; ++i) tris.push_back({i, i + 1, i + 2});
  auto mesh = MakeMesh({points, tris});
  EXPECT_EQ(Walk(*mesh, 5), (std::vector<int>{5, 4, 6, 3, 7, 2, 8, 1, 9, 0}));
  EXPECT_EQ(Walk(*mesh, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  mesh->SearchEnd();
}

TEST(TriangleWalk, VisitsEachReachableTriangleOnceInBreadthFirstOrder) {
  for (unsigned seed : {1u, 2u, 3u}) {
    auto mesh = mesh_fixtures::MakeRandomMesh(80, 300, seed);
    const auto order = Walk(*mesh, 7);
    EXPECT_EQ(order, ReferenceWalk(*mesh, 7)) << "seed " << seed;
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), order.size());
    mesh->SearchEnd();
  }
  auto grid = mesh_fixtures::MakeGrid(12);
  const auto order = Walk(*grid, 100);
  // All 2 * 12 * 12 = 288 grid triangles are reachable from triangle 100.
  EXPECT_EQ(order.size(), 288u);
  EXPECT_EQ(order, ReferenceWalk(*grid, 100));
  grid->SearchEnd();
}

TEST(TriangleWalk, QueueIsReusedUntilSearchEndReleasesIt) {
  auto mesh = mesh_fixtures::MakeGrid(4);
  ASSERT_TRUE(mesh->SearchBegin(0));
  TriangleMeshContext* c = ContextOf(*mesh);
  TriangleQueue* queue = c->searchQueue;
  // The first queue has 20 slots for a mesh of 32 triangles.
  EXPECT_EQ(queue->capacity, 4 * 5);  // 32 triangles
  // A second SearchBegin restarts with the same queue.
  ASSERT_TRUE(mesh->SearchBegin(3));
  EXPECT_EQ(c->searchQueue, queue);
  EXPECT_EQ(mesh->SearchNext(), 3);
  EXPECT_TRUE(mesh->SearchEnd());
  EXPECT_EQ(c->searchQueue, nullptr);
  EXPECT_EQ(c->visitedBits, nullptr);
  // The visited bit array is freed, but its recorded size stays at one bit per triangle rounded
  // up: 32 / 8 + 1 = 5.
  EXPECT_EQ(c->visitedBytes, 32 / 8 + 1);
  // After SearchEnd there is no queue, so the walk yields nothing.
  EXPECT_EQ(mesh->SearchNext(), -1);
}

// A dense random mesh whose breadth-first front outgrows the first queue.
std::unique_ptr<TriangleMesh> WideFrontMesh() { return mesh_fixtures::MakeRandomMesh(60, 3000, 5); }

TEST(TriangleWalk, QueueGrowsForAWideFront) {
  auto mesh = WideFrontMesh();
  ASSERT_TRUE(mesh->SearchBegin(0));
  const int first = ContextOf(*mesh)->searchQueue->capacity;
  int visited = 0;
  while (mesh->SearchNext() >= 0) ++visited;
  EXPECT_GT(ContextOf(*mesh)->searchQueue->capacity, first);
  EXPECT_FALSE(WalkFailed(ContextOf(*mesh)));
  EXPECT_EQ(visited, int(ReferenceWalk(*mesh, 0).size()));
  mesh->SearchEnd();
}

TEST(TriangleWalk, FailedQueueGrowthMarksTheWalkFailedAndANewWalkStartsClean) {
  auto mesh = WideFrontMesh();
  // Builds the table first, so the only failing allocation is the queue's growth.
  ASSERT_EQ(mesh->InternalControl(6, nullptr), 0u);
  ASSERT_TRUE(mesh->SearchBegin(0));
  int visited = 0;
  {
    FailLargeAllocations fail(1);
    while (mesh->SearchNext() >= 0) ++visited;
  }
  EXPECT_TRUE(WalkFailed(ContextOf(*mesh)));
  // The walk keeps going with what it holds rather than stopping at once.
  EXPECT_GT(visited, ContextOf(*mesh)->searchQueue->capacity);
  EXPECT_LT(visited, int(ReferenceWalk(*mesh, 0).size()));
  // SearchEnd reports the failed walk by returning false.
  EXPECT_FALSE(mesh->SearchEnd());
  ASSERT_TRUE(mesh->SearchBegin(0));
  // SearchBegin clears the failure flag, and the new walk runs to its end.
  EXPECT_FALSE(WalkFailed(ContextOf(*mesh)));
  while (mesh->SearchNext() >= 0) {
  }
  EXPECT_TRUE(mesh->SearchEnd());
}

TEST(TriangleWalk, WalkWithoutATableIsMarkedFailed) {
  auto mesh = mesh_fixtures::MakeGrid(30);
  ASSERT_TRUE(mesh->SearchBegin(0));
  // The table is not built until the first SearchNext, and this scope makes that build fail.
  FailLargeAllocations fail(1000 * sizeof(int32_t));
  // The start triangle is still returned, but no neighbours can be found without the table.
  EXPECT_EQ(mesh->SearchNext(), 0);
  EXPECT_EQ(mesh->SearchNext(), -1);
  EXPECT_TRUE(WalkFailed(ContextOf(*mesh)));
  EXPECT_FALSE(mesh->SearchEnd());
}

TEST(TriangleWalk, StartOutsideTheTrianglesIsRefused) {
  auto mesh = mesh_fixtures::MakeGrid(1);
  // A 1-cell grid has triangles 0 and 1 only, so 2 and -1 are out of range, and a mesh with no
  // triangles refuses every start.
  EXPECT_FALSE(mesh->SearchBegin(2));
  EXPECT_FALSE(mesh->SearchBegin(-1));
  TriangleMesh empty;
  EXPECT_FALSE(empty.SearchBegin(0));
}

}  // namespace

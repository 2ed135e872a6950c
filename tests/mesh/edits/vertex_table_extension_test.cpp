// Hole filling carries the vertex-to-triangle table over its appends instead
// of rebuilding it per hole; the lists must read as after a rebuild.
#include <gtest/gtest.h>

#include <vector>

#include "mesh/edits/hole_triangulation.h"
#include "mesh/triangle_mesh_context.h"
#include "support/mesh_shapes.h"

namespace {

std::vector<std::vector<int>> AllLists(TriangleMesh* mesh) {
  int n = 0;
  mesh->GetVertexBuffer(&n);
  std::vector<std::vector<int>> lists(n);
  for (int v = 0; v < n; ++v) {
    int count = 0;
    const int* fan = mesh->GetTriangles(v, &count);
    lists[v].assign(fan, fan + count);
  }
  return lists;
}

std::vector<std::vector<int>> RebuiltLists(TriangleMesh* mesh) {
  mesh->InternalControl(7, nullptr);  // stale: the next query rebuilds
  return AllLists(mesh);
}

std::vector<int> Iota(int from, int to) {
  std::vector<int> loop;
  for (int v = from; v < to; ++v) loop.push_back(v);
  return loop;
}

// A 40-gon in a band, with spare vertex capacity so that the points a fill
// inserts fit without growing the arrays.
std::unique_ptr<TriangleMesh> BandWithRoom(int spare = 4000) {
  auto mesh = test_support::MakeMesh(test_support::PolygonAnnulus(40, 10, 20));
  std::vector<Point3f> room(spare, Point3f{0, 0, 0});
  int n = 0;
  mesh->GetVertexBuffer(&n);
  mesh->AddPoints(room.data(), spare);
  mesh->SetVertexNumber(n);
  return mesh;
}

TEST(VertexTableCarry, FilledHoleListsReadAsAfterARebuild) {
  // The table has home blocks for the whole capacity (4,000 spare) or only
  // for the vertices in use and some room (a million spare).
  for (int spare : {4000, 1000000}) {
    auto mesh = BandWithRoom(spare);
    AllLists(mesh.get());  // the table is current
    ASSERT_GT(MeshRecord(mesh->GetContext())->vertexTrianglesUsed, 0);
    std::vector<int> loop = Iota(0, 40);
    std::reverse(loop.begin(), loop.end());                          // the inner border runs clockwise
    ASSERT_GT(FillHoleLoop(mesh.get(), loop.data(), 40, true), 38);  // with inserted points
    EXPECT_GT(MeshRecord(mesh->GetContext())->vertexTrianglesUsed, 0) << spare;  // carried, not stale
    const std::vector<std::vector<int>> carried = AllLists(mesh.get());
    EXPECT_EQ(carried, RebuiltLists(mesh.get())) << spare;
  }
}

TEST(VertexTableCarry, GivenUpHoleLeavesACurrentTable) {
  auto mesh = BandWithRoom();
  const std::vector<std::vector<int>> before = AllLists(mesh.get());
  std::vector<int> loop = Iota(0, 40);
  HoleFillLimits tight = DefaultHoleFillLimits(40);
  tight.splitDepth = 2;
  EXPECT_EQ(TriangulateHoleLoop(mesh.get(), loop.data(), 40, true, tight).triangles, 0);
  EXPECT_GT(MeshRecord(mesh->GetContext())->vertexTrianglesUsed, 0);
  EXPECT_EQ(AllLists(mesh.get()), before);
  EXPECT_EQ(RebuiltLists(mesh.get()), before);
}

// Four vertices get trunc(4 x 1.2) = 4 blocks: no overflow block. With six
// triangles already on vertices 0, 1 and 2, any new triangle on them runs
// the table out of room, which must leave it stale for a rebuild rather
// than wrong.
TEST(VertexTableCarry, TableWithoutRoomIsRebuilt) {
  auto mesh = test_support::MakeMesh(
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, std::vector<Index3i>(6, {0, 1, 2})});
  AllLists(mesh.get());
  std::vector<int> loop = {0, 1, 3, 2};
  ASSERT_EQ(FillHoleLoop(mesh.get(), loop.data(), 4, false), 2);
  EXPECT_EQ(MeshRecord(mesh->GetContext())->vertexTrianglesUsed, 0);
  const std::vector<std::vector<int>> lists = AllLists(mesh.get());
  EXPECT_EQ(lists, RebuiltLists(mesh.get()));
  // The patch reaches vertex 0 whichever diagonal it takes (it avoids 1-2,
  // an edge the mesh has already).
  EXPECT_GT(lists[0].size(), 6u);
}

}  // namespace

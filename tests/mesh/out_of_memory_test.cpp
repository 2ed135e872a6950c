/*
 * Each test builds a grid and then holds a FailLargeAllocations object. While that object lives,
 * allocations larger than kSmall fail. The test checks each call's result and that counts and
 * pointers from before are unchanged.
 */
#include <gtest/gtest.h>

#include "mesh_fixtures.h"
#include "support/allocation_failure.h"
#include "support/view_state_guard.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/view_state.h"

// When memory runs short every operation answers its failure result and
// leaves the mesh usable; nothing throws.
namespace {

using mesh_fixtures::ContextOf;

constexpr size_t kSmall = 64;  // bytes; every array of the meshes below needs more

TEST(OutOfMemory, NewBuffersAnswerNullAndKeepTheOldArrays) {
  auto mesh = mesh_fixtures::MakeGrid(10);
  Point3f* vertices = mesh->GetVertexBuffer(nullptr);
  FailLargeAllocations fail(kSmall);
  EXPECT_EQ(mesh->NewVertexBuffer(1000), nullptr);
  EXPECT_EQ(mesh->NewTriangleBuffer(1000), nullptr);
  EXPECT_EQ(mesh->NewNormalBuffer(), nullptr);
  EXPECT_EQ(mesh->NewColorBuffer(), nullptr);
  EXPECT_EQ(mesh->NewTexcoordBuffer(), nullptr);
  EXPECT_EQ(mesh->GetVertexBuffer(nullptr), vertices);
  // A 10 x 10 grid has 11 x 11 = 121 vertices and 200 triangles, and the failed calls leave both
  // counts as they were.
  EXPECT_EQ(ContextOf(*mesh)->vertexCount, 121);
  EXPECT_EQ(ContextOf(*mesh)->triangleCount, 200);
}

TEST(OutOfMemory, ComputedArraysAnswerNull) {
  auto mesh = mesh_fixtures::MakeGrid(10);
  FailLargeAllocations fail(kSmall);
  EXPECT_EQ(mesh->GenerateNormal(), nullptr);
  EXPECT_EQ(mesh->LabelBoundaryVertex(), nullptr);
  EXPECT_EQ(GenerateNormal(mesh.get()), nullptr);
  EXPECT_EQ(CalculateNormal(mesh->GetVertexBuffer(nullptr), 121, mesh->GetTriangleBuffer(nullptr), 200),
            nullptr);
  EXPECT_EQ(mesh->GetNormalBuffer(), nullptr);
}

TEST(OutOfMemory, GrowthAndQueriesReportFailure) {
  auto mesh = mesh_fixtures::MakeGrid(10);
  Index3i t{0, 1, 2};
  FailLargeAllocations fail(kSmall);
  EXPECT_EQ(mesh->AddTriangles(&t, 1), -1);
  EXPECT_EQ(ContextOf(*mesh)->triangleCount, 200);
  // For these codes, InternalControl returns 1 when its allocation fails.
  EXPECT_EQ(mesh->InternalControl(2, nullptr), 1u);
  EXPECT_EQ(mesh->InternalControl(4, nullptr), 1u);
  EXPECT_EQ(mesh->InternalControl(5, nullptr), 1u);
  int n = -1;
  EXPECT_EQ(mesh->GetTrianglesOnTriangle(5, &n), nullptr);
  // On failure the count is reset to 0, not left at -1.
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(mesh->SearchBegin(0));
  EXPECT_FALSE(mesh->DeletePoints(nullptr, 0));
  EXPECT_FALSE(mesh->DeleteTriangles(nullptr, 0));
  EXPECT_EQ(mesh->RemoveIsolatedPoints(), 0);
}

TEST(OutOfMemory, QueriesWorkAgainOnceMemoryIsBack) {
  auto mesh = mesh_fixtures::MakeGrid(10);
  {
    FailLargeAllocations fail(kSmall);
    EXPECT_EQ(mesh_fixtures::ListNeighborPoints(*mesh, 12).size(), 0u);
  }
  // Vertex 12 sits at row 1, column 1 of the 11-wide grid, so it is interior and shows its six
  // neighbours once allocation works again.
  EXPECT_EQ(mesh_fixtures::ListNeighborPoints(*mesh, 12).size(), 6u);
}

TEST(OutOfMemory, PickingAnswersNoHit) {
  ViewStateGuard guard;
  auto mesh = mesh_fixtures::MakeGrid(40);
  TriangleMesh* meshes[] = {mesh.get()};
  int m = 5, t = 5, e = 5;
  iWidth = 200;
  iHeight = 200;
  // The same pick succeeds first, so the later miss comes only from the failed allocation; the
  // mesh and triangle outputs become -1.
  ASSERT_TRUE(SelectTriangle(105, 95, meshes, 1, &m, &t, &e));
  FailLargeAllocations fail(kSmall);
  EXPECT_FALSE(SelectTriangle(105, 95, meshes, 1, &m, &t, &e));
  EXPECT_EQ(m, -1);
  EXPECT_EQ(t, -1);
}

TEST(OutOfMemory, MeshHandleHoldsOnlyItsRecordPointer) {
  // Checked at compile time: TriangleMesh holds one pointer and nothing else.
  static_assert(sizeof(TriangleMesh) == sizeof(void*), "a mesh is a handle to its record");
  SUCCEED();
}

}  // namespace

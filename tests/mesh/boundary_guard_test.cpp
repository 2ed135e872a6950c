// An exception inside an exported mesh operation (memory running short) stops
// at the library's boundary: the operation gives its failure result and
// prints one line naming what failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mesh/edits/abnormal_triangles.h"
#include "mesh/mesh_rebuild.h"
#include "mesh_fixtures.h"
#include "support/allocation_failure.h"
#include "tarvel3d/mesh_edits.h"
#include "tarvel3d/mesh_files.h"

namespace {

using ::testing::HasSubstr;

// Every allocation throws (or returns null) while the switch is on.
constexpr std::size_t kEveryAllocation = 1;
constexpr unsigned kStampRequest = 1;  // InternalControl code

struct GuardCase {
  const char* line;                             // the line printed
  std::function<bool(TriangleMesh*&)> failsOn;  // runs the operation, true on its failure result
};

TEST(BoundaryGuard, ThrownAllocationGivesTheFailureResultAndOneLine) {
  const GuardCase cases[] = {
      {"MarkAbnormalTriangles failed: std::bad_alloc",
       [](TriangleMesh*& m) {
         std::vector<char> marks(200, 0);
         ThrowOnLargeAllocations fail(kEveryAllocation);
         return KZE_SelectAbnormalTriangles(m, marks.data()) == -1;
       }},
      {"OnEditDelTriangles failed: std::bad_alloc",
       [](TriangleMesh*& m) {
         std::vector<char> selection(200, 1);
         char* selections[] = {selection.data()};
         ThrowOnLargeAllocations fail(kEveryAllocation);
         return !OnEditDelTriangles(&m, 0, selections);
       }},
      {"KZE_ObjectFillHole failed: std::bad_alloc",
       [](TriangleMesh*& m) {
         ThrowOnLargeAllocations fail(kEveryAllocation);
         return !KZE_ObjectFillHole(m, 100);
       }},
      {"KZE_AverageMesh failed: std::bad_alloc",
       [](TriangleMesh*& m) {
         float shift = 0;
         ThrowOnLargeAllocations fail(kEveryAllocation);
         return !KZE_AverageMesh(m, &shift, nullptr);
       }},
      {"HC_Laplacian_SmoothMesh failed: std::bad_alloc",
       [](TriangleMesh*& m) {
         float shift = 0;
         ThrowOnLargeAllocations fail(kEveryAllocation);
         return !HC_Laplacian_SmoothMesh(m, 1, 0.0f, 0.5f, &shift);
       }},
      {"RebuildMeshContext failed: std::bad_alloc",
       [](TriangleMesh*& m) {
         ThrowOnLargeAllocations fail(kEveryAllocation);
         return !RebuildMeshContext(&m);
       }},
      {"ImportFile failed: std::bad_alloc",
       [](TriangleMesh*&) {
         ThrowOnLargeAllocations fail(kEveryAllocation);
         return ImportFile("unread.obj", nullptr) == nullptr;
       }},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.line);
    auto mesh = mesh_fixtures::MakeGrid(10);
    // The adjacency table, labels, normals and marks exist already, so that
    // the first allocation the operation makes is one that throws.
    mesh->LabelBoundaryVertex();
    mesh->GenerateNormal();
    mesh->InternalControl(kStampRequest, nullptr);
    TriangleMesh* handle = mesh.get();
    ::testing::internal::CaptureStdout();
    const bool failed = c.failsOn(handle);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(failed);
    EXPECT_EQ(out, std::string(c.line) + "\n");
    // The handle is the caller's still: no edit replaced it half-way.
    EXPECT_EQ(handle, mesh.get());
  }
}

TEST(BoundaryGuard, RebuildThatThrowsLeavesTheMeshAsItWas) {
  auto mesh = mesh_fixtures::MakeGrid(10);
  TriangleMesh* handle = mesh.get();
  ::testing::internal::CaptureStdout();
  {
    ThrowOnLargeAllocations fail(kEveryAllocation);
    EXPECT_FALSE(RebuildMeshContext(&handle));
  }
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("RebuildMeshContext failed"));
  int vertices = 0, triangles = 0;
  mesh->GetVertexBuffer(&vertices);
  mesh->GetTriangleBuffer(&triangles);
  EXPECT_EQ(vertices, 121);
  EXPECT_EQ(triangles, 200);
  EXPECT_EQ(mesh_fixtures::ListTriangles(*mesh, 0), std::vector<int>({0, 1}));
}

}  // namespace

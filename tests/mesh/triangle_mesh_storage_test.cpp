/*
 * Tests the triangle mesh's storage layer by reading the context record that ContextOf exposes.
 * The tests cover growth of the vertex, triangle and per-vertex arrays, the vertex-to-triangle
 * table kept in blocks of seven ints, the 16-bit mark stamps, the InternalControl codes, the ring
 * queue used by walks, and deep copy and clear of the context. Each test builds a mesh with
 * FullVertexMesh, MakeMesh or MakeGrid, or constructs a TriangleMesh directly, acts through the
 * public methods and then checks context fields. FailLargeAllocations is scoped around just the
 * calls whose allocation the test makes fail, so later calls in the same test can allocate again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mesh_fixtures.h"
#include "support/allocation_failure.h"

namespace {

using mesh_fixtures::ContextOf;
using mesh_fixtures::ListNeighborPoints;
using mesh_fixtures::ListTriangles;
using mesh_fixtures::ListTrianglesOnTriangle;
using mesh_fixtures::ToVector;
using test_support::MakeMesh;

// Builds n distinct points whose x is i + offset, so points added later can be told apart from the
// mesh's own by x alone.
std::vector<Point3f> Points(int n, float offset = 0.0f) {
  std::vector<Point3f> points(n);
  for (int i = 0; i < n; ++i) points[i] = {i + offset, 2.0f * i, -1.0f * i};
  return points;
}

// A mesh whose vertex arrays hold exactly `count` entries, all in use.
std::unique_ptr<TriangleMesh> FullVertexMesh(int count) {
  auto mesh = std::make_unique<TriangleMesh>();
  // NewVertexBuffer sets both capacity and count to `count`, so the mesh starts full and the next
  // AddPoints must grow.
  Point3f* v = mesh->NewVertexBuffer(count);
  for (int i = 0; i < count; ++i) v[i] = {float(i), 0.0f, 0.0f};
  return mesh;
}

TEST(TriangleMeshStorage, NewMeshHasEmptyArraysAndResultBuffersOf1000) {
  TriangleMesh mesh;
  TriangleMeshContext* c = ContextOf(mesh);
  EXPECT_EQ(c->vertexCount, 0);
  EXPECT_EQ(c->triangleCount, 0);
  EXPECT_EQ(c->vertices, nullptr);
  EXPECT_EQ(c->triangles, nullptr);
  EXPECT_EQ(c->markStamp, -1);
  EXPECT_EQ(c->vertexTrianglesUsed, 0);
  EXPECT_NE(c->resultBuffer, nullptr);
  EXPECT_NE(c->innerBuffer, nullptr);
  // Both result buffers start with 1000 entries even though the mesh holds nothing.
  EXPECT_EQ(c->resultCapacity, 1000);
  EXPECT_EQ(c->innerCapacity, 1000);
  EXPECT_EQ(mesh.GetNormalBuffer(), nullptr);
  EXPECT_EQ(mesh.GetColorBuffer(), nullptr);
  EXPECT_EQ(mesh.GetTexcoordBuffer(), nullptr);
  EXPECT_EQ(mesh.GetBoundaryBuffer(), nullptr);
}

// One AddPoints growth case: the number of points added to a full 10-vertex mesh and the capacity
// expected afterwards.
struct GrowthCase {
  int added;
  int expectedCapacity;
};

class AddPointsGrowth : public testing::TestWithParam<GrowthCase> {};

TEST_P(AddPointsGrowth, DoublesOrJumpsToTheNeededSizeAndKeepsContent) {
  auto mesh = FullVertexMesh(10);
  const auto added = Points(GetParam().added, 100.0f);
  // AddPoints returns the index of the first new point, here the old count of 10.
  EXPECT_EQ(mesh->AddPoints(const_cast<Point3f*>(added.data()), GetParam().added), 10);
  TriangleMeshContext* c = ContextOf(*mesh);
  EXPECT_EQ(c->vertexCapacity, GetParam().expectedCapacity);
  EXPECT_EQ(c->vertexCount, 10 + GetParam().added);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(c->vertices[i].x, float(i));
  for (int i = 0; i < GetParam().added; ++i) EXPECT_EQ(c->vertices[10 + i].x, added[i].x);
}

// Capacity becomes the larger of twice the old capacity and the count needed: 10+1 and 10+10 both
// fit in 20, but 10+25 needs 35, which exceeds 20.
INSTANTIATE_TEST_SUITE_P(Capacities, AddPointsGrowth,
                         testing::Values(GrowthCase{1, 20}, GrowthCase{10, 20}, GrowthCase{25, 35}));

TEST(TriangleMeshStorage, AddPointsGrowsOnlyTheArraysThatExist) {
  auto mesh = FullVertexMesh(4);
  Point3f* normals = mesh->NewNormalBuffer();
  for (int i = 0; i < 4; ++i) normals[i] = {0.0f, 0.0f, float(i)};
  auto more = Points(3);
  mesh->AddPoints(more.data(), 3);
  TriangleMeshContext* c = ContextOf(*mesh);
  // Four plus three points need 7, and doubling 4 gives 8.
  EXPECT_EQ(c->vertexCapacity, 8);
  ASSERT_NE(c->normals, nullptr);
  // The normals array is reallocated to the new capacity, and its first four entries keep their
  // values.
  EXPECT_NE(c->normals, normals);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c->normals[i].z, float(i));
  // Per-vertex arrays that were never created stay null instead of being allocated by the growth.
  EXPECT_EQ(c->colors, nullptr);
  EXPECT_EQ(c->texcoords, nullptr);
  EXPECT_EQ(c->boundaryLabels, nullptr);
}

TEST(TriangleMeshStorage, AddingNothingKeepsArraysButForgetsTableAndStamp) {
  auto mesh = MakeMesh({Points(3), {{0, 1, 2}}});
  int n = 0;
  // Querying triangles builds the vertex-to-triangle table, so vertexTrianglesUsed becomes
  // nonzero.
  mesh->GetTriangles(0, &n);
  // Code 1 hands out a mark stamp, which moves markStamp off -1.
  ASSERT_TRUE(mesh->InternalControl(1, nullptr) == 0);
  TriangleMeshContext* c = ContextOf(*mesh);
  ASSERT_NE(c->vertexTrianglesUsed, 0);
  ASSERT_NE(c->markStamp, -1);
  Point3f* vertices = c->vertices;
  // Adding zero points reallocates nothing and returns the current count, but it still marks the
  // table stale and resets the stamp to -1.
  EXPECT_EQ(mesh->AddPoints(nullptr, 0), 3);
  EXPECT_EQ(c->vertices, vertices);
  EXPECT_EQ(c->vertexTrianglesUsed, 0);
  EXPECT_EQ(c->markStamp, -1);
}

TEST(TriangleMeshStorage, AddTrianglesGrowsTheTriangleArray) {
  TriangleMesh mesh;
  auto points = Points(3);
  mesh.AddPoints(points.data(), 3);
  Index3i t{0, 1, 2};
  // Triangle capacity starts at 0, so growth goes 0 to 1 (the need), then 1 to 2 (doubling equals
  // the need), then 2 to 7 (the need of 7 beats doubling to 4). Each call returns the index of its
  // first triangle.
  EXPECT_EQ(mesh.AddTriangles(&t, 1), 0);
  EXPECT_EQ(ContextOf(mesh)->triangleCapacity, 1);
  EXPECT_EQ(mesh.AddTriangles(&t, 1), 1);
  EXPECT_EQ(ContextOf(mesh)->triangleCapacity, 2);
  std::vector<Index3i> five(5, t);
  EXPECT_EQ(mesh.AddTriangles(five.data(), 5), 2);
  EXPECT_EQ(ContextOf(mesh)->triangleCapacity, 7);
  EXPECT_EQ(ContextOf(mesh)->triangleCount, 7);
}

TEST(TriangleMeshStorage, FailedGrowthLeavesTheMeshAsItWasAndReportsMinusOne) {
  auto mesh = FullVertexMesh(1000);
  auto more = Points(10);
  {
    // Doubling the full 1000-vertex array needs 2000 points, which this scope does not allow.
    FailLargeAllocations fail(1000 * sizeof(Point3f));
    EXPECT_EQ(mesh->AddPoints(more.data(), 10), -1);
  }
  TriangleMeshContext* c = ContextOf(*mesh);
  // On failure, count, capacity and content stay as they were before the call.
  EXPECT_EQ(c->vertexCount, 1000);
  EXPECT_EQ(c->vertexCapacity, 1000);
  EXPECT_EQ(c->vertices[999].x, 999.0f);
}

TEST(TriangleMeshStorage, BufferAccessorsWriteCountsOnlyThroughNonNullPointers) {
  auto mesh = MakeMesh({Points(3), {{0, 1, 2}}});
  // A null count pointer is allowed: only the buffer is returned.
  EXPECT_EQ(mesh->GetVertexBuffer(nullptr), ContextOf(*mesh)->vertices);
  EXPECT_EQ(mesh->GetTriangleBuffer(nullptr), ContextOf(*mesh)->triangles);
  // Starts at -7 so the test can tell that the count was written.
  int n = -7;
  mesh->GetVertexBuffer(&n);
  EXPECT_EQ(n, 3);
  mesh->GetTriangleBuffer(&n);
  EXPECT_EQ(n, 1);
}

TEST(TriangleMeshStorage, NewVertexBufferDropsEveryOtherPerVertexArray) {
  auto mesh = FullVertexMesh(5);
  ASSERT_NE(mesh->NewNormalBuffer(), nullptr);
  ASSERT_NE(mesh->NewColorBuffer(), nullptr);
  ASSERT_NE(mesh->NewTexcoordBuffer(), nullptr);
  // Replacing the vertex buffer frees normals, colors and texcoords, because their sizes followed
  // the old capacity, and it resets the stamp.
  Point3f* fresh = mesh->NewVertexBuffer(7);
  TriangleMeshContext* c = ContextOf(*mesh);
  EXPECT_EQ(fresh, c->vertices);
  EXPECT_EQ(c->vertexCapacity, 7);
  EXPECT_EQ(c->vertexCount, 7);
  EXPECT_EQ(c->normals, nullptr);
  EXPECT_EQ(c->colors, nullptr);
  EXPECT_EQ(c->texcoords, nullptr);
  EXPECT_EQ(c->markStamp, -1);
}

TEST(TriangleMeshStorage, PerVertexBuffersNeedVertexCapacity) {
  TriangleMesh mesh;
  // With a vertex capacity of zero there is nothing to size a per-vertex array by, so each creator
  // returns null.
  EXPECT_EQ(mesh.NewNormalBuffer(), nullptr);
  EXPECT_EQ(mesh.NewColorBuffer(), nullptr);
  EXPECT_EQ(mesh.NewTexcoordBuffer(), nullptr);
  // The triangle buffer needs no vertices, and its count is set to the requested size.
  Index3i* tris = mesh.NewTriangleBuffer(4);
  EXPECT_EQ(tris, ContextOf(mesh)->triangles);
  EXPECT_EQ(ContextOf(mesh)->triangleCapacity, 4);
  EXPECT_EQ(ContextOf(mesh)->triangleCount, 4);
}

TEST(TriangleMeshStorage, CountsAreHeldWithinTheCapacities) {
  auto mesh = FullVertexMesh(5);
  mesh->SetVertexNumber(3);
  EXPECT_EQ(ContextOf(*mesh)->vertexCount, 3);
  // A count above the capacity of 5 is clamped to 5.
  mesh->SetVertexNumber(50);
  EXPECT_EQ(ContextOf(*mesh)->vertexCount, 5);
  // The triangle capacity is 0, so a count of 2 is clamped to 0.
  mesh->SetTriangleNumber(2);
  EXPECT_EQ(ContextOf(*mesh)->triangleCount, 0);
}

TEST(TriangleMeshStorage, SetContexAdoptsARecordWithoutReleasingTheOldOne) {
  TriangleMesh mesh;
  // Keeps the original record so it can be put back and still be owned by the mesh when it is
  // destroyed.
  void* old = mesh.GetContext();
  TriangleMeshContext* other = CreateMeshContext();
  EXPECT_TRUE(mesh.SetContex(other));
  EXPECT_EQ(mesh.GetContext(), other);
  EXPECT_TRUE(mesh.SetContex(old));
  // SetContex does not release the record it replaces, so the test must destroy the other record
  // itself.
  DestroyMeshContext(other);
}

// Vertex-to-triangle table sizes and overflow rebuilds.

// A mesh of vertexCapacity 10 in which vertices 0 .. heavy-1 each lie in
// `perVertex` triangles (triangles over the heavy vertices and vertex 9).
std::unique_ptr<TriangleMesh> HeavyVertices(int heavy, int perVertex) {
  // Vertex capacity 10, so the table's primary area is 10 blocks of 7 ints, 70 in all.
  auto mesh = FullVertexMesh(10);
  std::vector<Index3i> tris;
  for (int v = 0; v < heavy; ++v)
    for (int k = 0; k < perVertex; ++k) tris.push_back({v, 8, 9});
  mesh->AddTriangles(tris.data(), static_cast<int>(tris.size()));
  return mesh;
}

TEST(VertexTriangleTable, FirstBuildHasOneAndAFifthBlocksPerVertex) {
  auto mesh = HeavyVertices(1, 6);
  ASSERT_EQ(mesh->InternalControl(6, nullptr), 0u);
  TriangleMeshContext* c = ContextOf(*mesh);
  // The first build allots 1.2 blocks per vertex of capacity: 10 * 1.2 = 12 blocks of 7 ints,
  // which gives 84.
  EXPECT_EQ(c->vertexTrianglesSize, 84);
  // Vertices 8 and 9 lie in all six triangles: no overflow block either.
  EXPECT_EQ(c->vertexTrianglesUsed, 70);
}

// Vertex 0 lies in seven triangles, but its primary block holds six triangle indices plus a link.
TEST(VertexTriangleTable, SeventhTriangleGoesToTheFirstSlotOfAnOverflowBlock) {
  auto mesh = FullVertexMesh(10);
  std::vector<Index3i> tris;
  for (int k = 0; k < 7; ++k) tris.push_back({0, 1 + k, 2 + k});
  mesh->AddTriangles(tris.data(), 7);
  const auto list = ListTriangles(*mesh, 0);
  EXPECT_EQ(list, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  TriangleMeshContext* c = ContextOf(*mesh);
  // The seventh slot of vertex 0's block links to the first overflow block, which starts just past
  // the 70-int primary area.
  EXPECT_EQ(c->vertexTriangles[6], 70);
  // The overflow block holds triangle 6 and is ended by -1.
  EXPECT_EQ(c->vertexTriangles[70], 6);
  EXPECT_EQ(c->vertexTriangles[71], -1);
  // The 70 primary ints plus one overflow block of 7 give 77.
  EXPECT_EQ(c->vertexTrianglesUsed, 77);
}

TEST(VertexTriangleTable, OverflowRestartsWithTheFactorTimesOnePointTwo) {
  // Vertices 8 and 9 need one overflow block each, heavy vertices more.
  struct Case {
    int heavy;
    int perVertex;
    int size;
  };
  // For heavy 0 there are no triangles and the first size of 84 stays. With 1 x 7 or 1 x 12,
  // vertices 0, 8 and 9 each take one overflow block, so 70 + 21 = 91 exceeds 84 and the rebuild
  // uses 1.2 * 1.2 * 10 = 14 blocks, which is 98. With 2 x 4, only vertices 8 and 9 overflow, so
  // 70 + 14 = 84 still fits.
  for (const Case& k : {Case{0, 7, 84}, Case{1, 7, 98}, Case{1, 12, 98}, Case{2, 4, 84}}) {
    auto mesh = HeavyVertices(k.heavy, k.perVertex);
    ASSERT_EQ(mesh->InternalControl(6, nullptr), 0u);
    EXPECT_EQ(ContextOf(*mesh)->vertexTrianglesSize, k.size) << k.heavy << " x " << k.perVertex;
  }
}

TEST(VertexTriangleTable, ThreeCrowdedVerticesOverflowTwelveBlocksAndFitInFourteen) {
  auto mesh = FullVertexMesh(10);
  std::vector<Index3i> tris(9, Index3i{0, 1, 2});
  // Vertices 0, 1 and 2 each lie in nine triangles and take one overflow block each: 13 blocks
  // exceed the 12 allotted, so the table is rebuilt with 14.
  mesh->AddTriangles(tris.data(), 9);
  const auto list = ListTriangles(*mesh, 2);
  EXPECT_EQ(list, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ContextOf(*mesh)->vertexTrianglesSize, 98);
  EXPECT_EQ(ContextOf(*mesh)->vertexTrianglesUsed, 91);
}

TEST(VertexTriangleTable, TriangleNamingAVertexTwiceIsListedTwice) {
  auto mesh = MakeMesh({Points(3), {{0, 0, 1}, {0, 1, 2}}});
  // Triangle 0 names vertex 0 twice, so it is entered twice in vertex 0's list.
  EXPECT_EQ(ListTriangles(*mesh, 0), (std::vector<int>{0, 0, 1}));
}

TEST(VertexTriangleTable, IsRebuiltAfterEveryChangeOfTheTriangles) {
  auto mesh = MakeMesh({Points(4), {{0, 1, 2}}});
  int n = 0;
  // Builds the table while vertex 3 lies in no triangle.
  mesh->GetTriangles(3, &n);
  EXPECT_EQ(n, 0);
  Index3i t{1, 2, 3};
  mesh->AddTriangles(&t, 1);
  // Adding a triangle drops the table instead of patching it, and the next query rebuilds it.
  EXPECT_EQ(ContextOf(*mesh)->vertexTrianglesUsed, 0);
  EXPECT_EQ(ListTriangles(*mesh, 3), std::vector<int>{1});
}

TEST(VertexTriangleTable, FailedBuildReportsOneAndQueriesAnswerNothing) {
  // A 30 x 30 grid needs a table far larger than the 1000 ints this scope allows.
  auto mesh = mesh_fixtures::MakeGrid(30);
  FailLargeAllocations fail(1000 * sizeof(int32_t));
  // Code 6 builds the table and reports the failure as 1.
  EXPECT_EQ(mesh->InternalControl(6, nullptr), 1u);
  EXPECT_EQ(ContextOf(*mesh)->vertexTrianglesUsed, 0);
  int n = -1;
  // With no table, queries return null or -1 and set the count to 0 instead of reading stale
  // entries.
  EXPECT_EQ(mesh->GetTriangles(40, &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mesh->GetNeighborTriangle(0, 1), -1);
  EXPECT_EQ(mesh->LabelBoundaryVertex(), nullptr);
}

TEST(VertexTriangleTable, IndicesOutsideTheArraysAreNotEntered) {
  // Triangles 1 and 2 each have one corner outside the vertex array. That corner is skipped, and
  // the triangle is still entered for its valid corners.
  auto mesh = MakeMesh({Points(3), {{0, 1, 2}, {0, 1, 1000000}, {-5, 1, 2}}});
  EXPECT_EQ(ListTriangles(*mesh, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(ListTriangles(*mesh, 1), (std::vector<int>{0, 1, 2}));
}

// The grid of MakeGrid(n) in arrays with far more room than it uses, as the
// scan's extraction leaves its mesh.
std::unique_ptr<TriangleMesh> GridWithSpareRoom(int n, int vertexCapacity, int triangleCapacity) {
  auto grid = mesh_fixtures::MakeGrid(n);
  int vertexCount = 0, triangleCount = 0;
  const Point3f* points = grid->GetVertexBuffer(&vertexCount);
  const Index3i* tris = grid->GetTriangleBuffer(&triangleCount);
  auto mesh = std::make_unique<TriangleMesh>();
  // The buffers are created at the large capacities, filled only up to the grid's sizes, and then
  // the counts are cut back to those sizes.
  std::copy(points, points + vertexCount, mesh->NewVertexBuffer(vertexCapacity));
  std::copy(tris, tris + triangleCount, mesh->NewTriangleBuffer(triangleCapacity));
  mesh->SetVertexNumber(vertexCount);
  mesh->SetTriangleNumber(triangleCount);
  return mesh;
}

TEST(VertexTriangleTable, SpareCapacityAnswersAsTheCompactMeshWithTablesSizedByUse) {
  auto compact = mesh_fixtures::MakeGrid(20);
  auto roomy = GridWithSpareRoom(20, 4000000, 10000000);
  // A grid of n has (n+1)^2 vertices and 2n^2 triangles, here 441 and 800.
  for (int v = 0; v < 21 * 21; ++v) {
    ASSERT_EQ(ListTriangles(*roomy, v), ListTriangles(*compact, v)) << v;
    ASSERT_EQ(ListNeighborPoints(*roomy, v), ListNeighborPoints(*compact, v)) << v;
  }
  for (int t = 0; t < 2 * 20 * 20; ++t) {
    ASSERT_EQ(ListTrianglesOnTriangle(*roomy, t), ListTrianglesOnTriangle(*compact, t)) << t;
  }
  // Vertex 3999999 is inside the vertex capacity but is used by no triangle, so its list is empty.
  EXPECT_TRUE(ListTriangles(*roomy, 3999999).empty());
  // Filling tables for the whole capacity would write some 150 MB here.
  EXPECT_LT(ContextOf(*roomy)->vertexTrianglesSize, 100000);
  EXPECT_LT(ContextOf(*roomy)->markCount, 100000);
}

TEST(VertexTriangleTable, VertexBeyondTheCountButInsideTheArraysIsListed) {
  // Vertex capacity is a million, but the count is then cut to 3.
  auto mesh = FullVertexMesh(1000000);
  mesh->SetVertexNumber(3);
  // Corner 50000 lies past the count but inside the arrays, so the table still enters it.
  Index3i tri{0, 1, 50000};
  mesh->AddTriangles(&tri, 1);
  EXPECT_EQ(ListTriangles(*mesh, 50000), std::vector<int>{0});
  EXPECT_EQ(ListNeighborPoints(*mesh, 0), (std::vector<int>{1, 50000}));
  EXPECT_TRUE(ListTriangles(*mesh, 999999).empty());
  // Seven ints for each of the million vertices would be 7,000,000, and the table must stay below
  // that.
  EXPECT_LT(ContextOf(*mesh)->vertexTrianglesSize, 7 * 1000000);
}

// Mark stamps.

TEST(MarkStamps, WrapAroundClearsTheMarksOnceEvery65535Passes) {
  auto mesh = FullVertexMesh(4);
  TriangleMeshContext* c = ContextOf(*mesh);
  // The first request allocates one 16-bit mark per vertex of capacity and hands out stamp 1.
  ASSERT_EQ(mesh->InternalControl(1, nullptr), 0u);
  EXPECT_EQ(c->markStamp, 1);
  EXPECT_EQ(c->markCount, 4);
  // The stamp rises by one on each request, and 32767 is the last positive value.
  for (int i = 0; i < 32766; ++i) mesh->InternalControl(1, nullptr);
  EXPECT_EQ(c->markStamp, 32767);
  mesh->InternalControl(1, nullptr);
  // Stamp 32767 wraps to -32768 without clearing.
  EXPECT_EQ(c->markStamp, -32768);
  // A mark set at stamp -32768 must survive every stamp up to -1.
  c->marks[2] = 77;
  for (int i = 0; i < 32767; ++i) mesh->InternalControl(1, nullptr);
  EXPECT_EQ(c->markStamp, -1);
  EXPECT_EQ(c->marks[2], 77);  // 65,535 passes without a clearing
  // The step after -1 would be 0. The marks are cleared instead and the stamp restarts at 1, so
  // stamp 0 is never handed out.
  mesh->InternalControl(1, nullptr);
  EXPECT_EQ(c->markStamp, 1);
  EXPECT_EQ(c->marks[2], 0);
}

TEST(MarkStamps, CoverTheLargerOfTheTwoCapacities) {
  auto mesh = FullVertexMesh(3);
  std::vector<Index3i> tris(20, Index3i{0, 1, 2});
  mesh->AddTriangles(tris.data(), 20);
  mesh->InternalControl(1, nullptr);
  // Vertex capacity 3 and triangle capacity 20: the mark array is sized by the larger one.
  EXPECT_EQ(ContextOf(*mesh)->markCount, 20);
}

TEST(MarkStamps, FailedRequestReportsOneAndRetriesLater) {
  auto mesh = FullVertexMesh(5000);
  {
    // The mark array for 5000 vertices cannot be allocated in this scope.
    FailLargeAllocations fail(5000 * sizeof(int16_t));
    EXPECT_EQ(mesh->InternalControl(1, nullptr), 1u);
    int list[] = {1};
    // DeletePoints needs marks, so it fails and leaves the vertices untouched.
    EXPECT_FALSE(mesh->DeletePoints(list, 1));
    EXPECT_EQ(ContextOf(*mesh)->vertexCount, 5000);
  }
  // The failed request left no half-made state, so the retry succeeds and starts at stamp 1.
  EXPECT_EQ(mesh->InternalControl(1, nullptr), 0u);
  EXPECT_EQ(ContextOf(*mesh)->markStamp, 1);
}

// InternalControl growth codes.

TEST(InternalControl, GrowthCodesTakeTwiceTheSizeOrTheMinimumGiven) {
  auto mesh = FullVertexMesh(10);
  TriangleMeshContext* c = ContextOf(*mesh);
  c->resultBuffer[999] = 42;
  // Code 2 doubles the result buffer from 1000 to 2000 and keeps its content.
  EXPECT_EQ(mesh->InternalControl(2, nullptr), 0u);
  EXPECT_EQ(c->resultCapacity, 2000);
  EXPECT_EQ(c->resultBuffer[999], 42);
  int32_t minimum = 5000;
  // With a minimum given, the new capacity is the larger of twice the old size and the minimum:
  // max(2000, 5000) = 5000.
  EXPECT_EQ(mesh->InternalControl(3, &minimum), 0u);
  EXPECT_EQ(c->innerCapacity, 5000);
  // Code 5 grows the vertex arrays to max(20, 5000) and keeps the count and coordinates.
  EXPECT_EQ(mesh->InternalControl(5, &minimum), 0u);
  EXPECT_EQ(c->vertexCapacity, 5000);
  EXPECT_EQ(c->vertexCount, 10);
  EXPECT_EQ(c->vertices[9].x, 9.0f);
  // Code 4 with no minimum doubles the triangle capacity of 0, which stays 0.
  EXPECT_EQ(mesh->InternalControl(4, nullptr), 0u);
  EXPECT_EQ(c->triangleCapacity, 0);
  minimum = 3;
  EXPECT_EQ(mesh->InternalControl(4, &minimum), 0u);
  EXPECT_EQ(c->triangleCapacity, 3);
  // Unknown codes are ignored and report success.
  EXPECT_EQ(mesh->InternalControl(99, nullptr), 0u);
}

TEST(InternalControl, CodeSevenMarksTheTableStale) {
  auto mesh = MakeMesh({Points(3), {{0, 1, 2}}});
  ASSERT_EQ(mesh->InternalControl(6, nullptr), 0u);
  EXPECT_NE(ContextOf(*mesh)->vertexTrianglesUsed, 0);
  EXPECT_EQ(mesh->InternalControl(7, nullptr), 0u);
  EXPECT_EQ(ContextOf(*mesh)->vertexTrianglesUsed, 0);
}

// Walk queue.

TEST(TriangleQueuePush, FullRingUnrollsIntoTwiceTheRoomInQueueOrder) {
  // A ring of 4 slots, with head and tail placed mid-ring so that pushes wrap.
  TriangleQueue* queue = CreateTriangleQueue(4);
  ASSERT_NE(queue, nullptr);
  queue->head = 2;
  queue->tail = 2;
  // Three pushes move the tail from 2 through 3 and 0 to 1. One more push would make tail equal
  // head, which reads as empty.
  for (int x : {10, 11, 12}) ASSERT_TRUE(PushTriangle(queue, x));
  EXPECT_EQ(queue->tail, 1);
  // The fourth push finds the ring full. It doubles the ring to 8 slots and copies the items to
  // the front in queue order.
  ASSERT_TRUE(PushTriangle(queue, 13));
  EXPECT_EQ(queue->capacity, 8);
  EXPECT_EQ(queue->head, 0);
  EXPECT_EQ(queue->tail, 4);
  EXPECT_EQ(ToVector(queue->items, 4), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(queue->failed, 0);
  // DestroyTriangleQueue takes the pointer by reference and nulls it.
  DestroyTriangleQueue(queue);
  EXPECT_EQ(queue, nullptr);
}

TEST(TriangleQueuePush, FailedGrowthUndoesThePushInsteadOfLookingEmpty) {
  TriangleQueue* queue = CreateTriangleQueue(4);
  queue->head = 2;
  queue->tail = 2;
  for (int x : {10, 11, 12}) ASSERT_TRUE(PushTriangle(queue, x));
  {
    // The growth allocation fails in this scope.
    FailLargeAllocations fail(1);
    EXPECT_FALSE(PushTriangle(queue, 13));
  }
  // The failure is recorded on the queue, and the tail is left at 1 instead of advancing onto the
  // head.
  EXPECT_EQ(queue->failed, 1);
  EXPECT_EQ(queue->capacity, 4);
  EXPECT_EQ(queue->head, 2);
  EXPECT_EQ(queue->tail, 1);
  EXPECT_NE(queue->head, queue->tail);
  DestroyTriangleQueue(queue);
}

// Copy and clear.

TEST(MeshContextCopy, IsDeepAndKeepsAbsentArraysAbsent) {
  auto mesh = mesh_fixtures::MakeGrid(3);
  mesh->GenerateNormal();
  int n = 0;
  // Builds the table, and SearchBegin then creates a search queue, so the copy also has to
  // deep-copy the table and the queue.
  mesh->GetTriangles(5, &n);
  ASSERT_TRUE(mesh->SearchBegin(0));
  TriangleMeshContext* source = ContextOf(*mesh);
  TriangleMesh copy;
  TriangleMeshContext* target = ContextOf(copy);
  ASSERT_TRUE(CopyMeshContext(target, source));
  EXPECT_EQ(target->colors, nullptr);
  EXPECT_EQ(target->texcoords, nullptr);
  ASSERT_NE(target->normals, nullptr);
  EXPECT_NE(target->normals, source->normals);
  EXPECT_NE(target->vertices, source->vertices);
  EXPECT_NE(target->searchQueue, source->searchQueue);
  EXPECT_NE(target->searchQueue->items, source->searchQueue->items);
  // The copied queue keeps its position in the walk, not just its items.
  EXPECT_EQ(target->searchQueue->tail, source->searchQueue->tail);
  EXPECT_EQ(target->vertexCount, source->vertexCount);
  EXPECT_EQ(target->vertexTrianglesUsed, source->vertexTrianglesUsed);
  EXPECT_EQ(target->markStamp, source->markStamp);
  // Writing into the copy must not change the source.
  target->vertices[0].x = 99.0f;
  EXPECT_EQ(source->vertices[0].x, 0.0f);
  // The copy walks on its own.
  EXPECT_EQ(copy.SearchNext(), 0);
  EXPECT_EQ(mesh->SearchNext(), 0);
  mesh->SearchEnd();
  copy.SearchEnd();
}

TEST(MeshContextCopy, ShortMemoryLeavesAClearedTargetThatStillWorks) {
  auto mesh = mesh_fixtures::MakeGrid(20);
  TriangleMesh copy;
  {
    // The grid's 441 points exceed the 400 that can be allocated here, so the copy fails partway.
    FailLargeAllocations fail(400 * sizeof(Point3f));
    EXPECT_FALSE(CopyMeshContext(ContextOf(copy), ContextOf(*mesh)));
  }
  EXPECT_EQ(ContextOf(copy)->vertexCount, 0);
  auto points = Points(3);
  Index3i t{0, 1, 2};
  // The cleared target still grows from empty and builds its table normally.
  copy.AddPoints(points.data(), 3);
  copy.AddTriangles(&t, 1);
  EXPECT_EQ(ListNeighborPoints(copy, 0), (std::vector<int>{1, 2}));
}

TEST(MeshContextClear, ReleasesEverythingAndZeroes) {
  auto mesh = mesh_fixtures::MakeGrid(3);
  mesh->GenerateNormal();
  // Creates the boundary labels, so the clear must also release them.
  mesh->LabelBoundaryVertex();
  ASSERT_TRUE(mesh->SearchBegin(0));
  TriangleMeshContext* c = ContextOf(*mesh);
  ClearMeshContext(c);
  EXPECT_EQ(c->vertexCount, 0);
  EXPECT_EQ(c->vertexCapacity, 0);
  EXPECT_EQ(c->resultCapacity, 0);
  // Clearing sets the stamp to 0, unlike the -1 of a new mesh.
  EXPECT_EQ(c->markStamp, 0);
  EXPECT_EQ(c->vertices, nullptr);
  EXPECT_EQ(c->normals, nullptr);
  EXPECT_EQ(c->resultBuffer, nullptr);
  EXPECT_EQ(c->searchQueue, nullptr);
  EXPECT_EQ(c->visitedBits, nullptr);
  EXPECT_FALSE(c->innerQuery);
}

}  // namespace

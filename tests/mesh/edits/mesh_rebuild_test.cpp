/*
 * Exercises mesh compaction and triangle deletion. RebuildMeshContext trims a mesh in place, and
 * DeleteSelectedTriangles removes flagged triangles from one slot of a mesh array.
 * OnEditDelTriangles always puts a new mesh in the slot but leaves a registered lent mesh alive.
 * ResetSelectLabel replaces a slot's selection array with a zeroed one. Results are read back
 * through Contents and each mesh's TriangleMeshContext.
 */
#include "mesh/mesh_rebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mesh/lent_meshes.h"
#include "mesh/triangle_mesh_context.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

// Reaches the internal context to check capacities and bookkeeping that the public accessors do
// not expose.
TriangleMeshContext* Context(TriangleMesh* mesh) {
  return static_cast<TriangleMeshContext*>(mesh->GetContext());
}

// Octahedron: closed, 6 vertices, 8 triangles.
MeshData Octahedron() {
  return {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
          {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
}

TEST(RebuildMeshContext, CompactsKeepingGeometryColoursHandleAndRecord) {
  const MeshData data = Octahedron();
  auto mesh = MakeMesh(data);
  Point3f extra[3] = {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}};
  // Adding three points and then setting the count to 6 leaves capacity 9 for 6 used vertices, so
  // the rebuild has something to trim.
  mesh->AddPoints(extra, 3);  // capacity now exceeds the count
  mesh->SetVertexNumber(6);
  ColorRGB* colors = mesh->NewColorBuffer();
  for (int v = 0; v < 6; ++v) colors[v] = {uint8_t(v), uint8_t(10 + v), uint8_t(20 + v)};
  ASSERT_NE(mesh->NewTexcoordBuffer(), nullptr);
  ASSERT_NE(mesh->LabelBoundaryVertex(), nullptr);
  TriangleMeshContext* before = Context(mesh.get());
  TriangleMesh* handle = mesh.get();

  // The mesh is passed through a slot, and the rebuild must leave both the slot pointer and the
  // context object unchanged, compacting in place.
  TriangleMesh* slot = mesh.get();
  ASSERT_TRUE(RebuildMeshContext(&slot));
  EXPECT_EQ(slot, handle);
  EXPECT_EQ(Context(mesh.get()), before);

  const TriangleMeshContext* c = Context(mesh.get());
  // Capacities now equal the counts (6 vertices, 8 triangles). The vertex-triangle table is empty
  // with markStamp at -1, texture coordinates and boundary labels are dropped, and colours
  // survive.
  EXPECT_EQ(c->vertexCount, 6);
  EXPECT_EQ(c->vertexCapacity, 6);
  EXPECT_EQ(c->triangleCapacity, 8);
  EXPECT_EQ(c->vertexTrianglesUsed, 0);
  EXPECT_EQ(c->markStamp, -1);
  EXPECT_EQ(mesh->GetTexcoordBuffer(), nullptr);
  EXPECT_EQ(mesh->GetBoundaryBuffer(), nullptr);
  const MeshData after = Contents(mesh.get());
  EXPECT_EQ(0, std::memcmp(after.vertices.data(), data.vertices.data(), sizeof(Point3f) * 6));
  EXPECT_EQ(0, std::memcmp(after.triangles.data(), data.triangles.data(), sizeof(Index3i) * 8));
  ASSERT_NE(mesh->GetColorBuffer(), nullptr);
  for (int v = 0; v < 6; ++v) EXPECT_EQ(mesh->GetColorBuffer()[v].g, 10 + v);
  // Fresh unit normals: the octahedron's vertex normals point along the vertices.
  const Point3f* normals = mesh->GetNormalBuffer();
  ASSERT_NE(normals, nullptr);
  for (int v = 0; v < 6; ++v) {
    EXPECT_NEAR(normals[v].x, data.vertices[v].x, 1e-6);
    EXPECT_NEAR(normals[v].y, data.vertices[v].y, 1e-6);
    EXPECT_NEAR(normals[v].z, data.vertices[v].z, 1e-6);
  }
  // Still a working mesh: queries rebuild the table.
  int count = 0;
  // Vertex 4 is the apex (0, 0, 1), shared by four triangles.
  mesh->GetTriangles(4, &count);
  EXPECT_EQ(count, 4);
}

// An empty mesh (no vertices, or vertices but no triangles) is compacted
// like any other, not refused.
TEST(RebuildMeshContext, EmptyMeshesAreASuccess) {
  TriangleMesh empty;
  TriangleMesh* slot = &empty;
  EXPECT_TRUE(RebuildMeshContext(&slot));
  EXPECT_EQ(Context(&empty)->vertexCount, 0);

  auto pointsOnly = MakeMesh({{{1, 2, 3}, {4, 5, 6}}, {}});
  pointsOnly->NewColorBuffer();
  slot = pointsOnly.get();
  EXPECT_TRUE(RebuildMeshContext(&slot));
  const MeshData after = Contents(pointsOnly.get());
  ASSERT_EQ(after.vertices.size(), 2u);
  EXPECT_EQ(after.vertices[1].y, 5.0f);
  EXPECT_TRUE(after.triangles.empty());
}

TEST(RebuildMeshContext, NullIsRefused) {
  EXPECT_FALSE(RebuildMeshContext(nullptr));
  TriangleMesh* none = nullptr;
  EXPECT_FALSE(RebuildMeshContext(&none));
}

// The square (0,1,2),(0,2,3) plus a far triangle (4,5,6).
MeshData SquareAndTriangle() {
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
          {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}};
}

// Only slot 1 is touched; slot 0 stays null. Selection {0, 1, 1} deletes triangles 1 and 2,
// leaving (0, 1, 2). Vertices 3 to 6 go, so capacity shrinks to 3. Normals are generated, and the
// caller's selection array is unchanged.
TEST(DeleteSelectedTriangles, DeletesSelectedDropsLoneVerticesAndKeepsSelection) {
  TriangleMesh* meshes[2] = {nullptr, MakeMesh(SquareAndTriangle()).release()};
  std::vector<char> selection = {0, 1, 1};
  char* selections[2] = {nullptr, selection.data()};
  DeleteSelectedTriangles(meshes, 1, selections);
  const MeshData after = Contents(meshes[1]);
  ASSERT_EQ(after.triangles.size(), 1u);
  EXPECT_EQ(after.triangles[0].a, 0);
  EXPECT_EQ(after.triangles[0].b, 1);
  EXPECT_EQ(after.triangles[0].c, 2);
  EXPECT_EQ(after.vertices.size(), 3u);  // vertices 3..6 lost their triangles
  EXPECT_EQ(Context(meshes[1])->vertexCapacity, 3);
  EXPECT_NE(meshes[1]->GetNormalBuffer(), nullptr);
  EXPECT_EQ(selection, (std::vector<char>{0, 1, 1}));
  delete meshes[1];
}

TEST(DeleteSelectedTriangles, NullSelectionOrNothingSelectedChangesNothing) {
  auto mesh = MakeMesh(SquareAndTriangle());
  TriangleMesh* meshes[1] = {mesh.get()};
  char* noSelection[1] = {nullptr};
  DeleteSelectedTriangles(meshes, 0, noSelection);
  std::vector<char> none(3, 0);
  char* emptySelection[1] = {none.data()};
  DeleteSelectedTriangles(meshes, 0, emptySelection);
  // A null selection table, a null entry and an all-zero selection all leave the mesh as it was,
  // without even a normal buffer.
  DeleteSelectedTriangles(meshes, 0, nullptr);
  EXPECT_EQ(meshes[0], mesh.get());
  EXPECT_EQ(Contents(mesh.get()).triangles.size(), 3u);
  EXPECT_EQ(Context(mesh.get())->vertexCount, 7);
  EXPECT_EQ(mesh->GetNormalBuffer(), nullptr);  // not even renormalised
}

// Even with nothing selected, the slot receives a new mesh with the same 7 vertices and 3
// triangles, and the old one is destroyed. The test then owns the slot's mesh and deletes it at
// the end.
TEST(OnEditDelTriangles, AlwaysHandsTheSlotAFreshCopy) {
  TriangleMesh* original = MakeMesh(SquareAndTriangle()).release();
  TriangleMesh* meshes[1] = {original};
  std::vector<char> none(3, 0);
  char* selections[1] = {none.data()};
  ASSERT_TRUE(OnEditDelTriangles(meshes, 0, selections));
  EXPECT_NE(meshes[0], original);  // the old handle is destroyed
  const MeshData copy = Contents(meshes[0]);
  EXPECT_EQ(copy.triangles.size(), 3u);
  EXPECT_EQ(copy.vertices.size(), 7u);

  std::vector<char> first = {1, 0, 0};
  selections[0] = first.data();
  ASSERT_TRUE(OnEditDelTriangles(meshes, 0, selections));
  const MeshData after = Contents(meshes[0]);
  EXPECT_EQ(after.triangles.size(), 2u);
  EXPECT_EQ(after.vertices.size(), 6u);  // vertex 1 served only the deleted triangle
  delete meshes[0];
}

TEST(OnEditDelTriangles, LeavesALentMeshToItsOwner) {
  auto lent = MakeMesh(SquareAndTriangle());
  // A registered lent mesh belongs to its caller, so the edit must not destroy it. It is
  // unregistered before it is freed at the end of the scope.
  ASSERT_TRUE(RegisterLentMesh(lent.get()));
  TriangleMesh* meshes[1] = {lent.get()};
  std::vector<char> first = {1, 0, 0};
  char* selections[1] = {first.data()};
  ASSERT_TRUE(OnEditDelTriangles(meshes, 0, selections));
  EXPECT_NE(meshes[0], lent.get());
  // The lent mesh is still alive (the sanitiser build would catch a use after
  // free here) and the slot holds an independent copy.
  int lentTriangles = 0;
  lent->GetTriangleBuffer(&lentTriangles);
  EXPECT_EQ(Contents(meshes[0]).triangles.size(), static_cast<size_t>(lentTriangles));
  UnregisterLentMesh(lent.get());
  delete meshes[0];
}

TEST(OnEditDelTriangles, NullArgumentsAreRefused) {
  TriangleMesh* empty[1] = {nullptr};
  char* selections[1] = {nullptr};
  EXPECT_FALSE(OnEditDelTriangles(nullptr, 0, selections));
  EXPECT_FALSE(OnEditDelTriangles(empty, 0, selections));
}

// Each call replaces the slot's array with a new zeroed one of one byte per triangle (3 here) and
// returns it. The final arrays are released with delete[].
TEST(ResetSelectLabel, GivesTheSlotAZeroedArrayPerTriangle) {
  auto mesh = MakeMesh(SquareAndTriangle());
  TriangleMesh* meshes[2] = {mesh.get(), nullptr};
  unsigned char* selections[2] = {nullptr, nullptr};
  unsigned char* fresh = ResetSelectLabel(meshes, 0, selections);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(selections[0], fresh);
  EXPECT_EQ(std::vector<unsigned char>(fresh, fresh + 3), std::vector<unsigned char>(3, 0));
  fresh[1] = 1;
  // The old array is released (the sanitiser build would catch a leak or a
  // double release).
  unsigned char* again = ResetSelectLabel(meshes, 0, selections);
  EXPECT_EQ(selections[0], again);
  EXPECT_EQ(again[1], 0);
  // An empty slot gets an empty array.
  EXPECT_NE(ResetSelectLabel(meshes, 1, selections), nullptr);
  EXPECT_EQ(ResetSelectLabel(nullptr, 0, selections), nullptr);
  delete[] selections[0];
  delete[] selections[1];
}

}  // namespace

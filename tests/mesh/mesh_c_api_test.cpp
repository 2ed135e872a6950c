/*
 * Tests the free C-style functions that take a TriangleMesh handle. With a null mesh, each one
 * returns null or false and leaves its output count alone. With a real mesh, each returns the same
 * pointers as the member calls. The tests also cover the per-element component getters and
 * setters, the colour byte order, CalculateNormal against GenerateNormal, and the search for the
 * lowest vertex.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mesh_fixtures.h"
#include "tarvel3d/mesh_api.h"

namespace {

using test_support::MakeMesh;

TEST(MeshCApi, NullMeshAnswersNullAndWritesNothing) {
  // 123 is a sentinel: the null-mesh calls must not write the count.
  int count = 123;
  EXPECT_EQ(GetVertexBuffer(nullptr, &count), nullptr);
  EXPECT_EQ(GetTriangleBuffer(nullptr, &count), nullptr);
  EXPECT_EQ(GetTriangles(nullptr, 0, &count), nullptr);
  EXPECT_EQ(count, 123);
  EXPECT_EQ(GetNormalBuffer(nullptr), nullptr);
  EXPECT_EQ(GetColorBuffer(nullptr), nullptr);
  EXPECT_EQ(GetTexcoordBuffer(nullptr), nullptr);
  EXPECT_EQ(GenerateNormal(nullptr), nullptr);
  EXPECT_FALSE(ReleaseTriMeshModel(nullptr));
}

TEST(MeshCApi, ForwardsToTheMeshMembers) {
  auto mesh = mesh_fixtures::MakeGrid(2);
  int count = -1;
  // A null count pointer is accepted.
  EXPECT_EQ(GetVertexBuffer(mesh.get(), nullptr), mesh->GetVertexBuffer(nullptr));
  EXPECT_EQ(GetVertexBuffer(mesh.get(), &count), mesh->GetVertexBuffer(nullptr));
  // A 2 x 2 grid has 3 x 3 = 9 vertices and 2 x 4 = 8 triangles.
  EXPECT_EQ(count, 9);
  EXPECT_EQ(GetTriangleBuffer(mesh.get(), &count), mesh->GetTriangleBuffer(nullptr));
  EXPECT_EQ(count, 8);
  EXPECT_EQ(GetNormalBuffer(mesh.get()), nullptr);
  // No normals exist until GenerateNormal runs; after it, the getter returns the same array.
  Point3f* normals = GenerateNormal(mesh.get());
  EXPECT_EQ(GetNormalBuffer(mesh.get()), normals);
  EXPECT_EQ(GetColorBuffer(mesh.get()), nullptr);
  EXPECT_EQ(GetColorBuffer(mesh.get()), mesh->GetColorBuffer());
  ColorRGB* colors = mesh->NewColorBuffer();
  EXPECT_EQ(GetColorBuffer(mesh.get()), colors);
  Point2f* uv = mesh->NewTexcoordBuffer();
  EXPECT_EQ(GetTexcoordBuffer(mesh.get()), uv);
  // Vertex 4 is the grid centre, and its list is compared with the copy from the member query.
  int* list = GetTriangles(mesh.get(), 4, &count);
  EXPECT_EQ(std::vector<int>(list, list + count), mesh_fixtures::ListTriangles(*mesh, 4));
}

TEST(MeshCApi, ReleaseDestroysTheMesh) {
  auto mesh = mesh_fixtures::MakeGrid(3);
  mesh->GenerateNormal();
  ASSERT_TRUE(mesh->SearchBegin(0));
  // release() hands ownership to ReleaseTriMeshModel so the unique_ptr does not delete the mesh
  // again. Normals and a started search are set up first.
  EXPECT_TRUE(ReleaseTriMeshModel(mesh.release()));
}

TEST(MeshCApi, ComponentAccessorsReadAndWriteOneElement) {
  Point3f points[3] = {};
  SetPoint3fComp(points, 1, 1.5f, -2.0f, 3.25f);
  float x = 0, y = 0, z = 0;
  GetPoint3fComp(points, 1, &x, &y, &z);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2.0f);
  EXPECT_EQ(z, 3.25f);
  EXPECT_EQ(points[0].x, 0.0f);
  EXPECT_EQ(points[2].z, 0.0f);
  Index3i tris[2] = {{1, 2, 3}, {4, 5, 6}};
  int a = 0, b = 0, c = 0;
  GetIndex3iComp(tris, 1, &a, &b, &c);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 6);
}

// ColorRGB keeps its bytes as blue, green, red, while the getters and setters take red, green,
// blue. Stored bytes 10, 20, 30 therefore come out as 30, 20, 10.
TEST(MeshCApi, ColoursArePresentedRedGreenBlueButStoredBlueGreenRed) {
  unsigned char bytes[6] = {10, 20, 30, 40, 50, 60};
  ColorRGB* colors = reinterpret_cast<ColorRGB*>(bytes);
  unsigned char c0 = 0, c1 = 0, c2 = 0;
  GetColorRGBComp(colors, 0, &c0, &c1, &c2);
  EXPECT_EQ(c0, 30);
  EXPECT_EQ(c1, 20);
  EXPECT_EQ(c2, 10);
  GetColorRGBComp(colors, 1, &c0, &c1, &c2);
  EXPECT_EQ(c0, 60);
  EXPECT_EQ(c2, 40);
  unsigned char written[6] = {};
  SetColorRGBComp(reinterpret_cast<ColorRGB*>(written), 0, 30, 20, 10);
  SetColorRGBComp(reinterpret_cast<ColorRGB*>(written), 1, 60, 50, 40);
  EXPECT_EQ(std::vector<unsigned char>(written, written + 6), std::vector<unsigned char>(bytes, bytes + 6));
}

TEST(MeshCApi, CalculateNormalMatchesGenerateNormalExactly) {
  auto mesh = mesh_fixtures::MakeRandomMesh(50, 120, 9);
  int n = 0, m = 0;
  Point3f* points = mesh->GetVertexBuffer(&n);
  Index3i* tris = mesh->GetTriangleBuffer(&m);
  // The caller owns the result, a float array with three floats per vertex, and its values must
  // equal GenerateNormal's bit for bit.
  std::unique_ptr<float[]> computed(CalculateNormal(points, n, tris, m));
  ASSERT_NE(computed, nullptr);
  const Point3f* generated = mesh->GenerateNormal();
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(computed[3 * i], generated[i].x);
    EXPECT_EQ(computed[3 * i + 1], generated[i].y);
    EXPECT_EQ(computed[3 * i + 2], generated[i].z);
  }
}

TEST(MeshCApi, CalculateNormalWithoutTrianglesGivesTheDefaultNormal) {
  Point3f points[2] = {{0, 0, 0}, {1, 1, 1}};
  std::unique_ptr<float[]> normals(CalculateNormal(points, 2, nullptr, 0));
  ASSERT_NE(normals, nullptr);
  // A vertex in no triangle gets (1, 0, 0), and zero vertices give null.
  EXPECT_EQ(std::vector<float>(normals.get(), normals.get() + 6), (std::vector<float>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(CalculateNormal(points, 0, nullptr, 0), nullptr);
}

TEST(MeshCApi, LowestVertexIsTheFirstWithTheSmallestZ) {
  // Vertices 1 and 2 tie at z = -2, and the first, (1, 1, -2), is the one reported.
  auto mesh = MakeMesh({{{0, 0, 5}, {1, 1, -2}, {2, 2, -2}}, {}});
  float x = 9, y = 9, z = 9;
  getObjectHeightMinPosition(mesh.get(), &x, &y, &z);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(z, -2.0f);
}

TEST(MeshCApi, LowestVertexOfAnEmptyOrNullMeshLeavesTheOutputsUntouched) {
  TriangleMesh empty;
  float x = 7, y = 8, z = 9;
  getObjectHeightMinPosition(&empty, &x, &y, &z);
  getObjectHeightMinPosition(nullptr, &x, &y, &z);
  EXPECT_EQ(x, 7.0f);
  EXPECT_EQ(y, 8.0f);
  EXPECT_EQ(z, 9.0f);
}

}  // namespace

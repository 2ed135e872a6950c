/*
 * Checks that TransformObject bakes a slot's pose into its mesh and then resets the pose. It also
 * checks that ulvoApplyTransformMesh moves vertices by subtracting the centre, scaling, rotating,
 * then adding the centre and the translation, while turning the normals or generating them. Each
 * test traces one or two vertices through these steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/mesh_shapes.h"
#include "support/view_state_guard.h"
#include "tarvel3d/view_state.h"

namespace {

using test_support::MakeMesh;

class SlotTransform : public testing::Test {
 protected:
  ViewStateGuard guard;
};

// (2, 1, 1) minus the centre is (1, 0, 0), doubled to (2, 0, 0), plus the centre gives (3, 1, 1);
// afterwards Scale is back to 1 while Center keeps its value.
TEST_F(SlotTransform, ScaleAboutTheCentreMovesTheVertexAndResetsThePose) {
  auto mesh = MakeMesh({{{2, 1, 1}}, {}});
  TriangleMesh* meshes[kMeshSlots] = {};
  meshes[3] = mesh.get();
  for (int i = 0; i < 3; ++i) {
    Scale[3][i] = 2.0f;
    Center[3][i] = 1.0f;
  }
  EXPECT_TRUE(TransformObject(meshes, 3));
  const Point3f& v = mesh->GetVertexBuffer(nullptr)[0];
  EXPECT_EQ(v.x, 3.0f);
  EXPECT_EQ(v.y, 1.0f);
  EXPECT_EQ(v.z, 1.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Scale[3][i], 1.0f);
    EXPECT_EQ(Center[3][i], 1.0f);
  }
}

// Roate[0] is tripled, so the expected vertices hold only if it is normalised before use: (1, 0,
// 0) turns to (0, 1, 0) and adds Trans to give (10, 1, -1), while (0, 2, 0) turns to (-2, 0, 0)
// and ends at x 8.
TEST_F(SlotTransform, RotationIsNormalisedFirstAndNormalsTurnWithoutRenormalising) {
  auto mesh = MakeMesh({{{1, 0, 0}, {0, 2, 0}}, {}});
  Point3f* normals = mesh->NewNormalBuffer();
  normals[0] = {2, 0, 0};
  normals[1] = {0, 0, 1};
  TriangleMesh* meshes[kMeshSlots] = {mesh.get()};
  GetRotMatrix(Roate[0], 0, 0, 1, 90);
  for (double& v : Roate[0]) v *= 3;  // drift the application may have let in
  Trans[0][0] = 10.0f;
  Trans[0][2] = -1.0f;
  EXPECT_TRUE(TransformObject(meshes, 0));
  const Point3f* v = mesh->GetVertexBuffer(nullptr);
  EXPECT_NEAR(v[0].x, 10.0f, 1e-6);
  EXPECT_NEAR(v[0].y, 1.0f, 1e-6);
  EXPECT_NEAR(v[0].z, -1.0f, 1e-6);
  EXPECT_NEAR(v[1].x, 8.0f, 1e-6);
  EXPECT_NEAR(v[1].y, 0.0f, 1e-6);
  // The normal of length 2 keeps its length after the turn, so normals are rotated but not
  // rescaled.
  EXPECT_NEAR(normals[0].x, 0.0f, 1e-6);
  EXPECT_NEAR(normals[0].y, 2.0f, 1e-6);
  EXPECT_NEAR(normals[1].z, 1.0f, 1e-6);
  // Entries 0, 4 and 8 form the diagonal, so the rotation is reset to the exact identity.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(Roate[0][k], k % 4 == 0 ? 1.0 : 0.0);
  EXPECT_EQ(Trans[0][0], 0.0f);
  EXPECT_EQ(Trans[0][2], 0.0f);
}

// A null slot, a null array and slot kMeshSlots are each refused, and the pose is left as it was.
TEST_F(SlotTransform, MissingMeshIsRefused) {
  TriangleMesh* meshes[kMeshSlots] = {};
  Trans[2][0] = 5.0f;
  EXPECT_FALSE(TransformObject(meshes, 2));
  EXPECT_FALSE(TransformObject(nullptr, 0));
  EXPECT_FALSE(TransformObject(meshes, kMeshSlots));
  EXPECT_EQ(Trans[2][0], 5.0f);
}

TEST(ApplyTransformMesh, MovesVerticesAboutTheCentreAndRotatesNormals) {
  auto mesh = MakeMesh({{{3, 1, 1}}, {}});
  mesh->NewNormalBuffer()[0] = {1, 0, 0};
  double R[9];
  GetRotMatrix(R, 0, 0, 1, 90);
  const float T[3] = {0, 0, 5}, centre[3] = {1, 1, 1}, scale[3] = {0.5f, 1, 1};
  EXPECT_TRUE(ulvoApplyTransformMesh(mesh.get(), R, T, centre, scale));
  // (3,1,1) - centre = (2,0,0); scaled (1,0,0); turned (0,1,0); + centre + T.
  const Point3f& v = mesh->GetVertexBuffer(nullptr)[0];
  EXPECT_NEAR(v.x, 1.0f, 1e-6);
  EXPECT_NEAR(v.y, 2.0f, 1e-6);
  EXPECT_NEAR(v.z, 6.0f, 1e-6);
  const Point3f& n = mesh->GetNormalBuffer()[0];
  EXPECT_NEAR(n.x, 0.0f, 1e-6);
  EXPECT_NEAR(n.y, 1.0f, 1e-6);
}

// Normals are built from the moved vertices of the 2 by 2 grid, and all nine face -y.
TEST(ApplyTransformMesh, GeneratesMissingNormalsFromTheMovedVertices) {
  auto mesh = test_support::MakeMesh(test_support::Grid(2, 2));  // faces +z
  double R[9];
  GetRotMatrix(R, 1, 0, 0, 90);  // +z turns to -y
  const float T[3] = {0, 0, 0}, centre[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
  EXPECT_TRUE(ulvoApplyTransformMesh(mesh.get(), R, T, centre, scale));
  const Point3f* n = mesh->GetNormalBuffer();
  ASSERT_NE(n, nullptr);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(n[i].x, 0.0f, 1e-6);
    EXPECT_NEAR(n[i].y, -1.0f, 1e-6);
    EXPECT_NEAR(n[i].z, 0.0f, 1e-6);
  }
  // An empty mesh succeeds and gets no normal buffer; a null mesh fails.
  TriangleMesh empty;
  EXPECT_TRUE(ulvoApplyTransformMesh(&empty, R, T, centre, scale));
  EXPECT_EQ(empty.GetNormalBuffer(), nullptr);
  EXPECT_FALSE(ulvoApplyTransformMesh(nullptr, R, T, centre, scale));
}

}  // namespace

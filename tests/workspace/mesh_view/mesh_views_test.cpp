// View set-up of the mesh slots when meshes arrive.
#include "workspace/mesh_views.h"

#include <gtest/gtest.h>

#include <string>

#include "mesh_view_fixture.h"
#include "tarvel3d.h"

namespace {

using test_support::MeshData;

class MeshViews : public MeshViewTest {};

// A triangle wholly at negative x, no colours.
MeshData NegativeTriangle(float shift) {
  return {{{-30 + shift, -4, 1}, {-10 + shift, 6, 3}, {-20 + shift, 2, 5}}, {{0, 1, 2}}};
}

TEST_F(MeshViews, NewMeshGetsItsBoxCentreNeutralPoseAndTheViewOfSlotZero) {
  Roate[0][1] = 0.5;
  Scale[0][2] = 3;
  Trans[0][0] = 7;
  BasePointNum[0] = 4;
  testing::internal::CaptureStdout();
  Load(0, NegativeTriangle(0));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, " pObj[0] has no color buffer!\n");
  // The maxima start at the lowest float, so negative x keeps its centre.
  EXPECT_FLOAT_EQ(Pivot[0][0], -20);
  EXPECT_FLOAT_EQ(Pivot[0][1], 1);
  EXPECT_FLOAT_EQ(Pivot[0][2], 3);
  EXPECT_EQ(Center[0][0], Pivot[0][0]);
  EXPECT_EQ(Vx1, -30);
  EXPECT_EQ(Vx2, -10);
  EXPECT_EQ(Vy1, -4);
  EXPECT_EQ(Vy2, 6);
  EXPECT_EQ(Vz1, -5000);
  EXPECT_EQ(Vz2, 5000);
  EXPECT_EQ(ScaleObj, 0.8);
  EXPECT_EQ(Roate[0][1], 0);
  EXPECT_EQ(Roate[0][8], 1);
  EXPECT_EQ(Scale[0][2], 1);
  EXPECT_EQ(Trans[0][0], 0);
  EXPECT_EQ(BasePointNum[0], 0);
  EXPECT_TRUE(IsLighting);
  ASSERT_NE(SelTriLabel[0], nullptr);
  EXPECT_EQ(SelTriLabel[0][0], 0);
  EXPECT_NE(GetNormalBuffer(pObj[0]), nullptr);

  // A second slot keeps its own pivot, takes slot 0's centre and leaves the
  // view box and zoom alone.
  ScaleObj = 2;
  Load(1, NegativeTriangle(100));
  EXPECT_FLOAT_EQ(Pivot[1][0], 80);
  EXPECT_EQ(Center[1][0], Center[0][0]);
  EXPECT_EQ(Vx1, -30);
  EXPECT_EQ(ScaleObj, 2);
}

TEST_F(MeshViews, ResetAllMeshViewsSetsUpEveryFilledSlot) {
  Load(0, NegativeTriangle(0));
  Load(2, NegativeTriangle(50));
  Trans[2][1] = 9;
  Pivot[0][0] = 0;
  ScaleObj = 3;
  ResetAllMeshViews();
  EXPECT_FLOAT_EQ(Pivot[0][0], -20);
  EXPECT_FLOAT_EQ(Pivot[2][0], 30);
  EXPECT_EQ(Center[2][0], Center[0][0]);
  EXPECT_EQ(Trans[2][1], 0);
  EXPECT_EQ(ScaleObj, 0.8);
}

}  // namespace

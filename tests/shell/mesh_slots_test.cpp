/*
 * Checks that DeleteAllMeshes frees the filled pObj slots, sets them to null, zeroes MeshNum and
 * prints one "Delete mesh" line per freed mesh, and that an empty count prints nothing. It also
 * checks the fixed start values that InitLightParameters writes.
 */
#include <gtest/gtest.h>

#include "shell_services.h"
#include "tarvel3d.h"

namespace {

TEST(DeleteAllMeshes, ReleasesTheCountedSlotsLoggingEach) {
  pObj[0] = new TriangleMesh();
  pObj[1] = new TriangleMesh();
  MeshNum = 2;
  testing::internal::CaptureStdout();
  DeleteAllMeshes();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(MeshNum, 0);
  EXPECT_EQ(pObj[0], nullptr);
  EXPECT_EQ(pObj[1], nullptr);
  size_t lines = 0;
  // Each search starts one character past the last match, so every line is counted once; two
  // meshes must give exactly two lines.
  for (size_t at = log.find("Delete mesh ! adress = 0x"); at != std::string::npos;
       at = log.find("Delete mesh ! adress = 0x", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u) << log;
}

// A reference mesh loaded alone sits in slot 1 and counts as one mesh.
TEST(DeleteAllMeshes, ReleasesAFilledSlotBeyondTheCount) {
  // Slot 0 is empty while the count is 1, so the mesh in slot 1 lies beyond the counted slots and
  // must still be freed.
  pObj[0] = nullptr;
  pObj[1] = new TriangleMesh();
  MeshNum = 1;
  testing::internal::CaptureStdout();
  DeleteAllMeshes();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pObj[1], nullptr);
  EXPECT_EQ(MeshNum, 0);
  EXPECT_NE(log.find("Delete mesh ! adress = 0x"), std::string::npos) << log;
}

TEST(DeleteAllMeshes, WithNoMeshesChangesNothing) {
  MeshNum = 0;
  testing::internal::CaptureStdout();
  DeleteAllMeshes();
  // With a count of zero, no slot is visited and no line is printed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(MeshNum, 0);
}

TEST(LightParameters, StartValuesAreTheFixedLight) {
  LightParameters light;
  InitLightParameters(&light);
  const float expected[24] = {0.01f, 0.01f, 0.01f, 1, 1, 1, 1,  1, 1,   1, 1, 1,
                              0,     0,     1000,  0, 0, 0, -1, 0, 180, 1, 0, 0};
  const float* actual = &light.ambient[0];
  // Reading the struct as a flat array from ambient covers every field only if it is exactly 24
  // floats with no padding; this assert keeps that true.
  static_assert(sizeof(LightParameters) == 24 * sizeof(float), "24 floats");
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(actual[i], expected[i]) << i;
  }
}

}  // namespace

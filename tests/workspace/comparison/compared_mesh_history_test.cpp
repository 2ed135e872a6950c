// The compared mesh that the comparison's loader puts into slot 0 starts a
// history of its own, as an opened file does: a step back never shows the
// states of the mesh it replaced.
#include <gtest/gtest.h>

#include "support/mesh_shapes.h"
#include "workspace/comparison/comparison_loader_fixture.h"
#include "workspace/comparison_loading.h"
#include "workspace/edit_commands.h"
#include "workspace/mesh_history_steps.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDelete = 10;

class ComparedMeshHistory : public ComparisonLoaderTest {
 protected:
  // Two edits of the mesh in slot 0 (canUndo on), then saved.
  void EditTwiceAndSave() {
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    for (int t : {0, 1}) {
      renderBuffers[0].selected[t] = 1;
      ExecuteEditCommand(kDelete);
    }
    ASSERT_EQ(historyIndex, 2);
    isMeshSaved = true;
  }
};

TEST_F(ComparedMeshHistory, AComparedMeshInSlotZeroStartsANewHistory) {
  const std::string compared = PlyFile("compared.ply", test_support::Grid(4, 4));
  const std::string reference = PlyFile("reference.ply", test_support::Grid(3, 3));
  test_support::WriteFile(Work() / "refused.ply", "not a mesh");
  LoadSlot0(test_support::Grid(6, 6));  // a scan
  currentPage = 4;
  CapturedStdout out;
  EditTwiceAndSave();

  // Meshes that do not come into slot 0 leave its history as it is.
  Answer({"IDOK", reference, "IDOK"});
  LoadReferenceMesh(&comparison);
  ASSERT_EQ(pObj[1], comparison.getRefMesh());
  Answer({"IDOK", (Work() / "refused.ply").string(), "IDOK"});
  LoadComparedMesh(&comparison);
  ASSERT_EQ(comparison.getCompMesh(), nullptr);
  EXPECT_EQ(historyIndex, 2);
  EXPECT_EQ(historyCount, 2);
  EXPECT_TRUE(canUndo);

  Answer({"IDOK", compared, "IDOK"});
  LoadComparedMesh(&comparison);
  ASSERT_EQ(pObj[0], comparison.getCompMesh());
  EXPECT_EQ(historyIndex, 0);
  EXPECT_EQ(historyCount, 0);
  EXPECT_FALSE(canUndo);
  for (int n : {0, 1}) EXPECT_FALSE(fs::exists(SnapshotPath(n))) << n;

  // Its first edit is its history's first snapshot.
  FreeRenderBuffer(&renderBuffers[0]);
  EditTwiceAndSave();
  const std::string output = out.Take();
  EXPECT_NE(output.find("History file : " + SnapshotPath(0) + "\n", output.find("Compared mesh file : ")),
            std::string::npos)
      << output;
}

}  // namespace

// The menu offers Import in every phase, but a mesh comes in only before the
// comparison holds both: later the user is told why nothing happens and
// what to do, and the comparison keeps its pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comparison/comparison_fixtures.h"
#include "shell/comparison_menu.h"
#include "workspace/comparison/comparison_workflow.h"
#include "workspace/comparison_commands.h"

namespace {

using comparison_workflow::Box;
using comparison_workflow::ComparisonWorkflow;

const Box kResetFirst{"MeshComparison",
                      "Both meshes are loaded: a mesh can be imported only before the comparison starts. "
                      "Choose Reset first, then import the compared and the reference mesh again."};

TEST_F(ComparisonWorkflow, ImportOnceBothAreLoadedSaysToResetFirstAndKeepsThePair) {
  Load(comparison_test::Plane(4, 10, 0), comparison_test::Plane(4, 10, 1));
  void* const compared = comparison.getCompMesh();
  void* const reference = comparison.getRefMesh();
  const std::string file = PlyFile("other.ply", comparison_test::Plane(2, 10, 1));
  for (const int phase : {1, 3, 4, 5, 6}) {
    for (const unsigned id : {kComparisonImportCompared, kComparisonImportReference}) {
      SCOPED_TRACE("phase " + std::to_string(phase) + ", item " + std::to_string(id));
      comparisonPhase = phase;
      currentPage = 4;
      boxes.clear();
      files = {file};
      testing::internal::CaptureStdout();
      ASSERT_TRUE(RunComparisonCommand(id));
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(boxes, std::vector<Box>{kResetFirst});
      EXPECT_EQ(out, kResetFirst.text + "\n");
      EXPECT_EQ(files.size(), 1u) << "no dialog";
      EXPECT_EQ(comparison.getCompMesh(), compared);
      EXPECT_EQ(comparison.getRefMesh(), reference);
      EXPECT_EQ(pObj[0], compared);
      EXPECT_EQ(pObj[1], reference);
      EXPECT_EQ(comparisonPhase, phase);
      EXPECT_EQ(currentPage, 4);
    }
  }
}

}  // namespace

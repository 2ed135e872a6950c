// An edit of the compared mesh is the user's work however it was made: the
// brush smooths the mesh the comparison lends to slot 0 in place, and the
// steps that drop that mesh ask first, as they do for a scan or an edited
// copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "comparison/comparison_fixtures.h"
#include "shell/brush_smoothing.h"
#include "shell/comparison_menu.h"
#include "shell/mesh_history.h"
#include "shell/shell_services.h"
#include "shell/smooth_slider.h"
#include "shell/unsaved_mesh_question.h"
#include "workspace/comparison/comparison_workflow.h"
#include "workspace/comparison_commands.h"
#include "workspace/workspace_install.h"

namespace {

using comparison_workflow::Box;
using comparison_workflow::kUnsavedQuestion;
using test_support::MeshData;

// Two averaging passes of the brush.
constexpr int kTwoPassKnobOffset = 15;

bool SameVertices(const MeshData& a, const MeshData& b) {
  return std::equal(
      a.vertices.begin(), a.vertices.end(), b.vertices.begin(), b.vertices.end(),
      [](const Point3f& p, const Point3f& q) { return p.x == q.x && p.y == q.y && p.z == q.z; });
}

class ComparedMeshEdit : public comparison_workflow::ComparisonWorkflow {
 protected:
  void SetUp() override {
    ComparisonWorkflow::SetUp();
    std::snprintf(configFolder, sizeof(configFolder), "%s", folder.Path("Config_files").c_str());
    std::filesystem::create_directories(std::filesystem::path(configFolder) / "tmp");
    InstallWorkspaceOperations();
  }

  // The compared mesh (a bumpy surface the brush visibly smooths) through
  // its loader, and the reference too when asked: phase 1 then.
  void LoadThroughTheMenu(bool withReference) {
    files = {PlyFile("compared.ply", comparison_test::BumpySurface(8, 10))};
    if (withReference) files.push_back(PlyFile("reference.ply", comparison_test::Plane(8, 10, 0)));
    ASSERT_TRUE(RunComparisonCommand(kComparisonImportCompared));
    if (withReference) {
      ASSERT_TRUE(RunComparisonCommand(kComparisonImportReference));
    }
    ASSERT_EQ(pObj[0], comparison.getCompMesh());
    ASSERT_TRUE(isMeshSaved.load()) << "the compared file as loaded";
    ASSERT_EQ(comparisonPhase, withReference ? 1 : 0);
    MeshNum = withReference ? 2 : 1;
    boxes.clear();
  }

  // A brush stroke over the whole compared mesh, released: a history
  // snapshot, then the vertices smoothed where they are.
  void SmoothWithTheBrush() {
    const int triangles = renderBuffers[0].triangleCount;
    ASSERT_GT(triangles, 0);
    std::memset(renderBuffers[0].selected, 1, static_cast<size_t>(triangles));
    smoothSlider.knobOffset = kTwoPassKnobOffset;
    const MeshData before = test_support::Contents(pObj[0]);
    const int snapshots = historyIndex;
    SmoothBrushedArea();
    ASSERT_EQ(pObj[0], comparison.getCompMesh()) << "smoothed in place";
    ASSERT_EQ(historyIndex, snapshots + 1);
    ASSERT_FALSE(SameVertices(test_support::Contents(pObj[0]), before)) << "the brush moved nothing";
    // The home button and the window's close ask on this flag alone.
    ASSERT_FALSE(isMeshSaved.load());
  }
};

TEST_F(ComparedMeshEdit, ResetAsksBeforeDroppingABrushEditAndCancelKeepsIt) {
  const Box resetBox{"MeshComparison", "Reset work phase."};
  for (const int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    Empty();
    LoadThroughTheMenu(true);
    SmoothWithTheBrush();
    void* const compared = comparison.getCompMesh();
    const MeshData smoothed = test_support::Contents(pObj[0]);
    answers = {answer};
    ASSERT_TRUE(RunComparisonCommand(kComparisonReset));
    if (answer == IDCANCEL) {
      EXPECT_EQ(boxes, std::vector<Box>{kUnsavedQuestion});
      EXPECT_EQ(comparison.getCompMesh(), compared);
      ASSERT_EQ(pObj[0], compared);
      EXPECT_EQ(pObj[1], comparison.getRefMesh());
      EXPECT_TRUE(SameVertices(test_support::Contents(pObj[0]), smoothed));
      EXPECT_EQ(comparisonPhase, 1);
      EXPECT_EQ(currentPage, 4);
    } else {
      EXPECT_EQ(boxes, (std::vector<Box>{kUnsavedQuestion, resetBox}));
      EXPECT_EQ(comparison.getCompMesh(), nullptr);
      EXPECT_EQ(pObj[0], nullptr);
      EXPECT_EQ(comparisonPhase, 0);
    }
  }
}

// A new compared file replaces slot 0's mesh: after a brush edit the
// question comes before the dialog, and Cancel keeps the edit.
TEST_F(ComparedMeshEdit, ImportingAgainOverABrushEditAsksFirst) {
  LoadThroughTheMenu(false);
  SmoothWithTheBrush();
  void* const compared = comparison.getCompMesh();
  files = {PlyFile("other.ply", comparison_test::Plane(2, 10, 1))};
  answers = {IDCANCEL};
  ASSERT_TRUE(RunComparisonCommand(kComparisonImportCompared));
  EXPECT_EQ(boxes, std::vector<Box>{kUnsavedQuestion});
  EXPECT_EQ(files.size(), 1u) << "no dialog";
  EXPECT_EQ(comparison.getCompMesh(), compared);
  EXPECT_EQ(pObj[0], compared);
  EXPECT_FALSE(isMeshSaved.load());
}

// The edit flag follows slot 0, whatever mesh it shows; the reference mesh
// in slot 1 is never edited, so it is its file as loaded.
TEST_F(ComparedMeshEdit, OnlySlotZeroCarriesTheEditOfALentMesh) {
  Load(comparison_test::Plane(4, 10, 0), comparison_test::Plane(4, 10, 1));
  const struct {
    bool saved;
    bool slot0, slot1;
  } cases[] = {{false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    isMeshSaved = c.saved;
    EXPECT_EQ(SlotHoldsUnsavedMesh(0), c.slot0) << c.saved;
    EXPECT_EQ(SlotHoldsUnsavedMesh(1), c.slot1) << c.saved;
  }
  ReleaseSlotMesh(0);
  isMeshSaved = false;
  EXPECT_FALSE(SlotHoldsUnsavedMesh(0)) << "an empty slot";
}

}  // namespace

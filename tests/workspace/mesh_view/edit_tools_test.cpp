// The measure label on the window, leaving a tool, panning.
#include "workspace/edit_tools.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "mesh_view_fixture.h"
#include "shell/app_config.h"
#include "shell/drawing_2d.h"
#include "shell/input_state.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "workspace/measure_tool.h"
#include "workspace/render_buffer.h"

namespace {

using Rgb = std::array<int, 3>;

// Counts only pixels that are exactly pure blue; anti-aliased or shaded blue does not count.
class MeasureTool : public MeshViewTest {
 protected:
  // Blue pixels in the window rectangle [x0, x1) x [y0, y1), origin top left.
  static int BluePixels(int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += Pixel({x, y}) == Rgb{0, 0, 255};
    return count;
  }
};

TEST_F(MeasureTool, LabelIsDrawnInBlueAboveARightwardLineAndNotForZeroLength) {
  // The text box matches the window size, so the rectangles below can be given in window pixels.
  orthoBoxes["text"] = {0, kWidth, 0, kHeight, -1, 1};
  Draw();
  DrawMeasureLabel(70, 200, 270, 200, 0.8);  // "250.0 mm" from (170, 190)
  // The band from y 160 to 200 lies just above the line drawn at y 200, where the label is
  // expected.
  EXPECT_GT(BluePixels(160, 160, 300, 200), 50);
  // Nothing blue from y 205 down shows the label stays above the line, not below it.
  EXPECT_EQ(BluePixels(0, 205, kWidth, kHeight), 0);
  Shot("label");
  Draw();
  // Start and end are the same point, so the length is zero and no label appears.
  DrawMeasureLabel(70, 200, 70, 200, 0.8);
  EXPECT_EQ(BluePixels(0, 0, kWidth, kHeight), 0);
}

class EditTools : public MeshViewTest {};

TEST_F(EditTools, ExitEditToolResetsTheToolAndClearsSlotZeroSelection) {
  Load(0, test_support::Grid(4, 4));
  Load(1, test_support::Grid(2, 2));
  std::fill_n(renderBuffers[0].selected, renderBuffers[0].triangleCount, 1);
  std::fill_n(renderBuffers[1].selected, renderBuffers[1].triangleCount, 1);
  const bool surface = Editor.CheckSurface;
  struct Case {
    int editMode;
    std::map<std::string, bool> saved;
    bool surfaceAfter;
    bool savedCleared;
  };
  // In mode 0 a non-empty saved map ends with CheckSurface false and the map cleared, even when it
  // names only CheckLine. Mode 5 keeps both. An empty map leaves CheckSurface true.
  for (const Case& c :
       {Case{0, {{"CheckSurface", false}}, false, true}, Case{0, {{"CheckLine", true}}, false, true},
        Case{5, {{"CheckSurface", false}}, true, false}, Case{0, {}, true, true}}) {
    Editor.CheckSurface = true;
    savedDisplayFlags = c.saved;
    editMode = c.editMode;
    activeTool = 16;
    panMode = true;
    seltri_scale = true;
    ExitEditTool();
    EXPECT_EQ(Editor.CheckSurface, c.surfaceAfter) << c.editMode;
    EXPECT_EQ(savedDisplayFlags.empty(), c.savedCleared) << c.editMode;
    EXPECT_EQ(editMode, 0);
    EXPECT_EQ(activeTool, -1);
    EXPECT_FALSE(panMode);
    EXPECT_FALSE(seltri_scale);
  }
  // After the four calls only slot 0's selection is cleared; slot 1 keeps every triangle selected.
  EXPECT_EQ(
      std::count(renderBuffers[0].selected, renderBuffers[0].selected + renderBuffers[0].triangleCount, 1),
      0);
  EXPECT_EQ(
      std::count(renderBuffers[1].selected, renderBuffers[1].selected + renderBuffers[1].triangleCount, 1),
      renderBuffers[1].triangleCount);
  // Restores the shared globals so later tests start from the fixture's state.
  savedDisplayFlags.clear();
  Editor.CheckSurface = surface;
}

TEST_F(EditTools, ExitEditToolWithoutSlotZeroLeavesOtherSlotsAlone) {
  Load(1, test_support::Grid(2, 2));  // a reference mesh loaded alone
  // Only slot 1 holds a mesh, yet the count is one.
  MeshNum = 1;
  renderBuffers[1].selected[0] = 1;
  ExitEditTool();
  EXPECT_EQ(renderBuffers[1].selected[0], 1);
}

TEST_F(EditTools, PanMovesOncePerLoadedMesh) {
  for (int meshes : {0, 1, 2}) {
    MeshNum = meshes;
    CameraTrans[0] = 10;
    CameraTrans[1] = 20;
    PanView(3, 4);
    // The pan is applied once per loaded mesh: with two meshes x goes 10 - 6 = 4 and y goes 20 + 8
    // = 28.
    EXPECT_EQ(CameraTrans[0], 10 - 3 * meshes);
    EXPECT_EQ(CameraTrans[1], 20 + 4 * meshes);
  }
}

}  // namespace

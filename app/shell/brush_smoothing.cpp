#include "brush_smoothing.h"

#include <string>

#include "editor_settings.h"
#include "gui_page_maps.h"
#include "input_state.h"
#include "slot_selection.h"
#include "smooth_slider.h"
#include "tarvel3d.h"
#include "workspace_calls.h"

namespace {

// The edit page's image whose hover flag tells that the mouse is on the
// Smooth slider's bar.
const std::string kSliderBarImage = "scroll_bar.png";

constexpr double kPassesPerKnobPixel = 0.1;

}  // namespace

void BrushAt(int x, int y) {
  if (ReadFlag(editHover, kSliderBarImage)) return;
  const unsigned char value = altDown ? 0 : 1;
  CallWorkspace(workspaceOperations.brushSelect, x, y, static_cast<double>(Editor.PenSize), &SelectNode,
                &SelectTri, false, value);
}

int SmoothingPasses(int knobOffset) {
  int passes = 0;
  while (passes < knobOffset * kPassesPerKnobPixel) ++passes;
  return passes;
}

void SmoothBrushedArea() {
  TriangleMesh* mesh = pObj[0];
  const std::vector<char> mask = SelectedVertexMask(0);
  if (!mask.empty()) {
    CallWorkspace(workspaceOperations.recordMeshHistory, mesh);
    bool moved = false;
    for (int pass = SmoothingPasses(smoothSlider.knobOffset); pass > 0; --pass) {
      float meanShift = 0.0f;
      moved = KZE_AverageMesh(mesh, &meanShift, mask.data()) || moved;
    }
    // Normals and the display are needed once, after the last pass.
    if (moved) {
      GenerateNormal(mesh);
      CallWorkspace(workspaceOperations.rebuildSlotDisplay, 0, nullptr);
    }
  }
  ClearSlotSelection(0);
}

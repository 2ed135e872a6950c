#include "brush_smoothing.h"

#include <iostream>
#include <new>
#include <string>

#include "brush_texts.h"
#include "editor_settings.h"
#include "gui_page_maps.h"
#include "input_state.h"
#include "platform/dialogs.h"
#include "slot_selection.h"
#include "smooth_slider.h"
#include "tarvel3d.h"
#include "workspace_calls.h"

namespace {

// The edit page's image whose hover flag tells that the mouse is on the
// Smooth slider's bar.
const std::string kSliderBarImage = "scroll_bar.png";

constexpr double kPassesPerKnobPixel = 0.1;

// Set when a step of the stroke found no memory and marked less than it
// covered: the release smooths nothing then and says why.
bool strokeShortOfMemory = false;

}  // namespace

void BrushAt(int x, int y) {
  if (ReadFlag(editHover, kSliderBarImage)) return;
  const unsigned char value = altDown ? 0 : 1;
  try {
    CallWorkspace(workspaceOperations.brushSelect, x, y, static_cast<double>(Editor.PenSize), &SelectNode,
                  &SelectTri, false, value);
  } catch (const std::bad_alloc&) {
    strokeShortOfMemory = true;
  }
}

int SmoothingPasses(int knobOffset) {
  int passes = 0;
  while (passes < knobOffset * kPassesPerKnobPixel) ++passes;
  return passes;
}

namespace {

// The snapshot and the passes over the marked vertices; false when a pass
// could not run (the library found no memory for it). The passes before it
// stay: each leaves a whole mesh.
bool SmoothMarkedVertices() {
  TriangleMesh* mesh = pObj[0];
  const std::vector<char> mask = SelectedVertexMask(0);
  if (mask.empty()) return true;
  CallWorkspace(workspaceOperations.recordMeshHistory, mesh);
  bool moved = false;
  bool done = true;
  for (int pass = SmoothingPasses(smoothSlider.knobOffset); pass > 0 && done; --pass) {
    float meanShift = 0.0f;
    // The mask marks vertices, so the mesh has some: false is a failure.
    done = KZE_AverageMesh(mesh, &meanShift, mask.data());
    moved = moved || done;
  }
  // Normals and the display are needed once, after the last pass.
  if (moved) {
    GenerateNormal(mesh);
    CallWorkspace(workspaceOperations.rebuildSlotDisplay, 0, nullptr);
  }
  return done;
}

}  // namespace

void SmoothBrushedArea() {
  // On a large mesh the area's mask or a pass may find no memory. The
  // release of a stroke must not end the program then: the stroke stops,
  // and the user is told.
  bool done = false;
  try {
    done = !strokeShortOfMemory && SmoothMarkedVertices();
  } catch (const std::bad_alloc&) {
    done = false;
  }
  strokeShortOfMemory = false;
  if (!done) {
    std::cout << kSmoothingOutOfMemoryLog << std::endl;
    platform::MessageBox(std::string(kSmoothingOutOfMemoryText), std::string(kSmoothingCaption),
                         MB_OK | MB_ICONWARNING);
  }
  ClearSlotSelection(0);
}

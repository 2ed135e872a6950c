// Leaving the edit tools; panning.
#include "workspace/edit_tools.h"

#include <algorithm>

#include "platform/win32_constants.h"
#include "shell/app_config.h"
#include "shell/editor_settings.h"
#include "shell/input_state.h"
#include "shell/startup.h"
#include "tarvel3d.h"
#include "workspace/render_buffer.h"

void ExitEditTool() {
  // The saved surface flag comes back only when the mode was 0; a flag missing from the saved set
  // turns CheckSurface off.
  if (editMode == 0 && !savedDisplayFlags.empty()) {
    const auto saved = savedDisplayFlags.find("CheckSurface");
    Editor.CheckSurface = saved != savedDisplayFlags.end() && saved->second;
    savedDisplayFlags.clear();
  }
  seltri_scale = false;
  SetCursorResource(IDC_ARROW);
  activeTool = -1;
  editMode = 0;
  panMode = false;
  // MeshNum counts filled slots, which need not start at slot 0.
  if (MeshNum > 0 && pObj[0] != nullptr) {
    int triangles = 0;
    GetTriangleBuffer(pObj[0], &triangles);
    RenderBuffer& rb = renderBuffers[0];
    // Clears only as many entries as both the mesh and the render buffer have triangles.
    std::fill_n(rb.selected, std::min(triangles, rb.triangleCount), 0);
  }
}

void PanView(float dx, float dy) {
  // The drag is applied once per loaded mesh: with MeshNum 2, dx 3 moves CameraTrans[0] by -6, and
  // with no meshes the view stays put.
  for (int k = 0; k < MeshNum; ++k) {
    CameraTrans[0] -= dx;
    CameraTrans[1] += dy;
  }
}

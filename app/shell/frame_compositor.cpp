// One frame of the window, put together in a fixed order: the guide and
// index pages, the scan rule and the mesh hand-off, the 3D view and the edit
// toolbar, the camera preview, the scanning pages and the page buttons, the
// remind dialog, the tool overlays. Main thread, OpenGL context current.
#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "platform/dialogs.h"
#include "shell/camera_preview.h"
#include "shell/drawing_2d.h"
#include "shell/editor_settings.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/main_loop.h"
#include "shell/mesh_slots.h"
#include "shell/page_buttons.h"
#include "shell/page_drawing.h"
#include "shell/page_texts.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/ui_text_table.h"
#include "shell/view_presets.h"
#include "shell/workspace_operations.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/view_state.h"

namespace {

constexpr int kEditPage = 4;
constexpr unsigned char kToolBlue[3] = {0, 0, 255};
// Units of the axis gizmo's box right of its origin at least (about 145
// pixels): the labels stand 105 units out and are some 30 pixels wide.
constexpr double kGizmoRightExtent = 160.0;

// While a scan runs the view stays empty. A mesh that the scanner thread
// finished for an earlier scan (it finishes an aborted scan after retry)
// would otherwise wait in finishedScanMesh until the next scan's mesh
// overwrote it; it is the scanner's own and never lent, so it goes here.
void ApplyScanRule() {
  MeshNum = 0;
  hasNewMesh = false;
  if (TriangleMesh* stale = finishedScanMesh.exchange(nullptr)) {
    ReleaseTriMeshModel(stale);
  }
}

// Tells the user that a mesh could not be shown, and why.
void TellMeshNotShown(const std::string& why) {
  platform::MessageBox(kMeshNotShownText + platform::FromUtf8(std::string(1, '\n') + why),
                       ErrorCaption(Editor.LanguageIndex), MB_OK);
}

// A finished scan's mesh takes slot 0, with a history of its own, only once
// its display is built: one that cannot be drawn is told and released, and
// the slot, its display and its history stay as they were. Whether it took
// the slot.
bool TakeScanMesh(TriangleMesh* mesh) {
  const WorkspaceOperations& ops = workspaceOperations;
  std::string why;
  if (ops.buildSlotDisplay != nullptr && !ops.buildSlotDisplay(0, mesh, &why)) {
    ReleaseTriMeshModel(mesh);
    TellMeshNotShown(why);
    return false;
  }
  ReleaseSlotMesh(0);
  pObj[0] = mesh;
  ClearMeshHistoryFiles();
  return true;
}

// Takes a finished scan's mesh into slot 0, then counts every filled slot
// and rebuilds its render buffer and view; earlier view changes are
// dropped. A slot whose mesh cannot be drawn (one an offline scan put
// there, say) is told, emptied and not counted.
void HandOffMeshes() {
  MeshNum = 0;
  bool dropped = false;
  // The scan's mesh comes with its display just built.
  bool scanMeshTaken = false;
  if (TriangleMesh* mesh = finishedScanMesh.exchange(nullptr, std::memory_order_acquire)) {
    scanMeshTaken = TakeScanMesh(mesh);
    dropped = !scanMeshTaken;
  }
  const WorkspaceOperations& ops = workspaceOperations;
  // The displays first: the views are set up from the slots that stay.
  for (int i = 0; i < kMeshSlots; ++i) {
    if (pObj[i] == nullptr) continue;
    std::string why;
    const bool displayBuilt = i == 0 && scanMeshTaken && ops.buildSlotDisplay != nullptr;
    if (!displayBuilt && ops.rebuildSlotDisplay != nullptr && !ops.rebuildSlotDisplay(i, &why)) {
      ReleaseSlotMesh(i);
      TellMeshNotShown(why);
      dropped = true;
      continue;
    }
    MeshNum += 1;
    slotVisible[i] = true;
  }
  if (ops.resetAllMeshViews != nullptr) ops.resetAllMeshViews();
  SetDefaultViewPose(Editor.ViewMode, CameraTrans, lightVector, CameraRotate);
  // The scan set the flag for the mesh it finished; with slot 0 empty after
  // a mesh went, nothing is left unsaved there.
  if (dropped && pObj[0] == nullptr) isMeshSaved = true;
}

void DrawMeshView(int W, int H) {
  const WorkspaceOperations& ops = workspaceOperations;
  if (ops.drawAxisGizmo == nullptr || ops.renderMeshes == nullptr) return;
  const double w = W, h = H;
  OrthoBox& axis = orthoBoxes["axis_object"];
  // The gizmo's origin sits a tenth of the width from the right edge. Below
  // a width of 1600 that leaves no room for a label 105 units out along an
  // axis pointing right, so a narrow window shifts the box, scale unchanged.
  const double right = std::max(w - 0.9 * w, kGizmoRightExtent);
  axis = {-w - (right - (w - 0.9 * w)), right, -175.0, h, -10000.0, 10000.0};
  ops.drawAxisGizmo(CameraRotate, axis);
  // Only meshes the tools and the save button see: after a scan that gave
  // no mesh, MeshNum is 0 while the old render buffers are still filled.
  if (MeshNum <= 0) return;
  const float tx = CameraTrans[0], ty = CameraTrans[1];
  const double tz = CameraTrans[2], z = ScaleObj;
  OrthoBox& view = orthoBoxes["default"];
  view = {static_cast<float>(-(W / 2)) + tx,
          static_cast<float>(W / 2) + tx,
          static_cast<float>(-(H / 2)) + ty,
          static_cast<float>(H / 2) + ty,
          tz + Vz1,
          tz + Vz2};
  view.left /= z;
  view.right /= z;
  view.bottom /= z;
  view.top /= z;
  ops.renderMeshes(view, 0, kMeshSlots, slotVisible);
}

// The split and measure tools' marks; window positions (origin top left)
// are drawn at (x, H - y - 1).
void DrawToolOverlays(int H) {
  const bool split = editMode == kEditModeSplit && MeshNum > 0;
  const WorkspaceOperations& ops = workspaceOperations;
  if ((!split && editMode != kEditModeMeasure) || ops.drawCrossMarker == nullptr) return;
  ops.drawCrossMarker(dragPosition.x, static_cast<float>(H) - dragPosition.y - 1.0f, 10, kToolBlue[0],
                      kToolBlue[1], kToolBlue[2]);
  const float startY = static_cast<float>(H - dragStart.y - 1);
  const float endY = static_cast<float>(H - dragEnd.y - 1);
  if (split) {
    if (clickPending) {
      ops.drawSelectionRect(dragStart.x, startY, dragEnd.x, endY, kToolBlue[0], kToolBlue[1], kToolBlue[2]);
    }
    return;
  }
  ops.drawMeasureLine(dragStart.x, startY, dragEnd.x, endY, kToolBlue[0], kToolBlue[1], kToolBlue[2]);
  ops.drawMeasureLabel(dragStart.x, dragStart.y, dragEnd.x, dragEnd.y, ScaleObj);
}

}  // namespace

void RenderFrame() {
  const int W = iWidth, H = iHeight;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  orthoBoxes["image"] = {0.0, static_cast<double>(W), 0.0, static_cast<double>(H), -15000.0, 15000.0};

  if (!Editor.DoNotRemindMe) DrawUserGuidePage();
  DrawIndexPage();

  if (isScanning) ApplyScanRule();
  if (hasNewMesh.exchange(false, std::memory_order_acquire)) HandOffMeshes();

  if (!isScanning && currentPage == kEditPage) DrawMeshView(W, H);
  DrawEditToolbar();

  if (isCameraReady) DrawCameraPreview();
  DrawScanPages();
  ProcessPageButtons();

  if (scanDevice.frameWidth == 1280 && Editor.RemindScan) DrawRemindScanDialog();
  DrawToolOverlays(H);
  // The 2D drawings leave their commands queued; one flush hands the whole
  // frame to the driver.
  glFlush();
}

/*
 * Fills the shell's table of workspace operations with this program's functions, some directly and
 * some through small lambdas that bind the workspace's globals (pObj, renderBuffers, MeshNum) or
 * read the scanner cells at call time. The shell reaches the workspace only through this table, so
 * every entry it uses must be set before it starts. The function only assigns; none of the
 * functions or lambdas runs here.
 */
#include "workspace/workspace_install.h"

#include "shell/scan_cells.h"
#include "shell/workspace_operations.h"
#include "tarvel3d/view_state.h"
#include "workspace/brush_selection.h"
#include "workspace/comparison_commands.h"
#include "workspace/edit_commands.h"
#include "workspace/edit_tools.h"
#include "workspace/image_rotation.h"
#include "workspace/measure_tool.h"
#include "workspace/mesh_drawing.h"
#include "workspace/mesh_history_steps.h"
#include "workspace/mesh_views.h"
#include "workspace/offline_scan.h"
#include "workspace/render_buffer.h"
#include "workspace/scan_device.h"
#include "workspace/view_overlays.h"

void InstallWorkspaceOperations() {
  WorkspaceOperations& ops = workspaceOperations;
  ops.releaseSlotDisplay = &ReleaseSlotDisplay;

  ops.runOfflineScan = &RunOfflineScan;
  ops.startScannerThread = &StartScannerThread;
  ops.switchSizeMode = &SwitchSizeMode;
  ops.switchResolution = &SwitchResolution;
  ops.stopScanning = &StopScanning;

  ops.executeEditCommand = &ExecuteEditCommand;
  ops.redoEditStep = &RedoEditStep;
  ops.recordMeshHistory = &RecordMeshHistory;
  ops.exitEditTool = &ExitEditTool;
  ops.brushSelect = [](int x, int y, double radius, int* node, int* triangle, bool throughAll,
                       unsigned char value) {
    // The meshes, render buffers and mesh count are taken when the brush is used, so the shell
    // passes only the position, radius, outputs and mode.
    return BrushSelect(x, y, radius, pObj, renderBuffers, MeshNum, node, triangle, throughAll, value);
  };
  ops.selectTrianglesInRect = &SelectTrianglesInRect;
  ops.panView = &PanView;
  // Hands out the slot's render buffer's selected member and writes its triangle count; the slot
  // is used as an index as given.
  ops.slotSelection = [](int slot, int* triangleCount) {
    *triangleCount = renderBuffers[slot].triangleCount;
    return renderBuffers[slot].selected;
  };
  ops.rebuildSlotDisplay = [](int slot, std::string* why) {
    return BuildRenderBuffer(pObj[slot], &renderBuffers[slot], why);
  };
  ops.runComparisonCommand = [](unsigned id) { RunComparisonCommand(id); };
  ops.pickComparisonAnchor = &PickComparisonAnchor;
  ops.cameraReady = [] { return isCameraReady.load(); };
  // The window's close handling asks the scanner thread to park and waits
  // for it (bounded) before the device goes.
  ops.requestScannerStop = [] { scannerSuspendRequested = true; };
  // True when the thread never started, has ended, or is parked; the window's close handling waits
  // until any of these holds.
  ops.scannerStopped = [] { return !scannerThreadStarted || !scannerThreadAlive || scannerThreadParked; };

  ops.resetAllMeshViews = &ResetAllMeshViews;
  ops.buildSlotDisplay = &BuildSlotDisplay;
  ops.renderMeshes = [](const OrthoBox& box, int channel, int count, const bool* visible) {
    RenderMeshes(renderBuffers, box, channel, count, visible);
  };
  ops.drawAxisGizmo = [](const double rotation[9], const OrthoBox& box) {
    // The nine doubles are read in place as a RotationMatrix.
    DrawAxisGizmo(*reinterpret_cast<const RotationMatrix*>(rotation), box);
  };
  ops.drawCrossMarker = &DrawCrossMarker;
  ops.drawSelectionRect = &DrawSelectionRect;
  ops.drawMeasureLine = &DrawMeasureLine;
  ops.drawMeasureLabel = &DrawMeasureLabel;
  ops.rotateImageFit = &RotateImageFit;
  ops.rotateImageInPlace = &RotateImageInPlace;
  ops.uploadTexture = &UploadTexture;
}

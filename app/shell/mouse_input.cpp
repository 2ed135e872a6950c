#include "mouse_input.h"

#include "brush_smoothing.h"
#include "comparison_menu.h"
#include "comparison_state.h"
#include "gui_resources.h"
#include "gui_state_thread.h"
#include "input_state.h"
#include "slot_selection.h"
#include "startup.h"
#include "tarvel3d.h"
#include "workspace_calls.h"

namespace {

// The comparison phase in which a click picks an anchor point.
constexpr int kAnchorPickingPhase = 3;

PixelPoint MousePoint(LPARAM lParam) {
  const auto bits = static_cast<std::uintptr_t>(lParam);
  return PixelPoint{static_cast<int>(LOWORD(bits)), static_cast<int>(HIWORD(bits))};
}

PointF AsPointF(PixelPoint p) { return PointF{static_cast<float>(p.x), static_cast<float>(p.y)}; }

bool IsToolMode(int mode) {
  return mode == kEditModeBrush || mode == kEditModeSplit || mode == kEditModeMeasure;
}

// Ctrl and Alt add to or take from the selection; a plain stroke starts anew.
void ClearSelectionUnlessModified() {
  if (!ctrlDown && !altDown) ClearSlotSelection(0);
}

void StartToolStroke(PixelPoint p) {
  switch (editMode) {
    case kEditModeBrush:
      ClearSelectionUnlessModified();
      BrushAt(p.x, p.y);
      break;
    case kEditModeSplit:
      ClearSelectionUnlessModified();
      dragStart = dragEnd = p;
      break;
    case kEditModeMeasure:
      SetCursorResource(IDC_ARROW);
      dragStart = dragEnd = p;
      break;
    default:
      break;
  }
}

// The release's end of the click: no page button acts on it any more, and
// the remind box's tick may toggle again.
void EndClick() {
  clickPending.store(false);
  remindCheckLatch = false;
}

void DragView(PixelPoint p) {
  const float dx = static_cast<float>(p.x) - dragPosition.x;
  const float dy = static_cast<float>(p.y) - dragPosition.y;
  if (panMode) {
    CallWorkspace(workspaceOperations.panView, dx, dy);
  } else if (dx != 0.0f || dy != 0.0f) {
    RotateObj(CameraRotate, dx, dy, 0.0f);
  }
}

}  // namespace

void OnLeftButtonDown(WPARAM, LPARAM lParam) {
  const PixelPoint p = MousePoint(lParam);
  dragPosition = AsPointF(p);
  mousePosition.store(dragPosition);
  PublishPress();
  pressAwaitingFrame = true;
  releaseAwaitingFrame = false;
  dragStart = p;
  if (MeshNum > 0) StartToolStroke(p);
  if (!IsToolMode(editMode)) editMode = kEditModeViewDrag;
  leftDown = true;
}

void OnMouseMove(WPARAM, LPARAM lParam) {
  const PixelPoint p = MousePoint(lParam);
  mousePosition.store(AsPointF(p));
  if (editMode == kEditModeViewDrag) {
    DragView(p);
  } else if (editMode == kEditModeBrush && leftDown && MeshNum > 0) {
    // The brush follows one move behind: it marks where the mouse was.
    BrushAt(static_cast<int>(dragPosition.x), static_cast<int>(dragPosition.y));
  } else if ((editMode == kEditModeSplit || editMode == kEditModeMeasure) && leftDown) {
    dragEnd = p;
  }
  dragPosition = AsPointF(p);
}

void OnLeftButtonUp(WPARAM, LPARAM lParam) {
  const PixelPoint p = MousePoint(lParam);
  // Before clickPending is cleared: only a click without drag picks.
  if (comparisonPhase.load() == kAnchorPickingPhase && clickPending.load() && p.x == dragStart.x &&
      p.y == dragStart.y) {
    CallWorkspace(workspaceOperations.pickComparisonAnchor, p.x, p.y);
  }
  releasePoint = p;
  leftDown = false;
  if (pressAwaitingFrame) {
    releaseAwaitingFrame = true;
  } else {
    EndClick();
  }
  if (editMode == kEditModeViewDrag) {
    editMode = kEditModeAfterDrag;
  } else if (editMode == kEditModeBrush && MeshNum > 0) {
    SmoothBrushedArea();
  } else if (editMode == kEditModeSplit && MeshNum > 0) {
    dragEnd = releasePoint;
    ClearSelectionUnlessModified();
    CallWorkspace(workspaceOperations.selectTrianglesInRect, dragStart, releasePoint);
  }
}

void FinishPressFrame() {
  pressAwaitingFrame = false;
  if (releaseAwaitingFrame) {
    releaseAwaitingFrame = false;
    EndClick();
  }
}

void OnRightButtonUp(WPARAM, LPARAM) { ShowMeshComparisonMenu(comparisonPhase.load(), &comparison); }

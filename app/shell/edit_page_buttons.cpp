// The edit page's fixed buttons: home, save, the tool buttons of the
// toolbar, undo and redo. The popups are in edit_popup_buttons.cpp.
#include "app_config.h"
#include "editor_settings.h"
#include "fixed_hover.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "input_state.h"
#include "mesh_history.h"
#include "page_button_blocks.h"
#include "tarvel3d.h"
#include "unsaved_mesh_question.h"

namespace {

constexpr float kToolRingRadius = 27;
constexpr WPARAM kRedoKey = 'Y';

// The unsaved-mesh question; a saved mesh leaves without one.
bool ConfirmLeavingUnsavedMesh() { return isMeshSaved || AskToLeaveUnsavedMesh(); }

// Back to the index page once the slots, the comparison and the history
// files are cleared; false when the user cancels. The slots are emptied
// before the comparison's reset, which would otherwise ask about the mesh
// the user has just agreed to leave.
bool GoHome() {
  clickPending = false;
  Act("ResetPopupButtons", pageActions.resetPopupButtons);
  if (Ask("isCameraReady", pageActions.isCameraReady, false)) Act("StopScanning", pageActions.stopScanning);
  if (!ConfirmLeavingUnsavedMesh()) return false;
  Act("DeleteAllMeshes", pageActions.deleteAllMeshes);
  SendCommand(kResetComparisonCommand);
  Act("SetCursorResource", pageActions.setCursorResource, unsigned{IDC_ARROW});
  Act("setScanning", pageActions.setScanning, false);
  Act("ClearMeshHistoryFiles", pageActions.clearMeshHistoryFiles);
  currentPage = 1;
  return true;
}

struct ToolButton {
  const char* image;
  const char* hoverImage;
  const char* pushedImage;
  const wchar_t* label;
  int labelWeight, labelBelow;
  int tool;  // editMode and activeTool of the tool
  unsigned command;
  QuadRect hoverQuad, pushedQuad;  // y relative to t
};

// Split and measure: a click on the active tool's button only leaves it;
// otherwise the popups close, the current tool is left and this one starts.
void ProcessToolButton(const ToolButton& b, int t) {
  if (!ReadFlag(editHover, b.image)) return;
  if (!clickPending) {
    const QuadRect quad = FromT(b.hoverQuad, t);
    if (editMode == b.tool) {
      Act("drawImageWithCursor", pageActions.drawImageWithCursor, TextureOf(editTextures, b.pushedImage),
          quad, kToolbarDepth, 1, kToolRingRadius);
    } else {
      DrawButtonImage(TextureOf(editTextures, b.hoverImage), quad, kToolbarDepth);
    }
    DrawEditTooltip(b.label, b.labelWeight, b.labelBelow);
    return;
  }
  clickPending = false;
  if (activeTool == b.tool) {
    SendCommand(kLeaveToolCommand);
    return;
  }
  Act("ResetPopupButtons", pageActions.resetPopupButtons);
  SendCommand(kLeaveToolCommand);
  DrawButtonImage(TextureOf(editTextures, b.pushedImage), FromT(b.pushedQuad, t), kToolbarDepth);
  SendCommand(b.command);
}

struct PopupButton {
  const char* image;
  const char* hoverImage;
  const wchar_t* label;
  int labelBelow;
  QuadRect hoverQuad;     // y relative to t
  const char* others[2];  // the popups it closes
};

// View and Display: the current tool is left, the popup toggles, the others
// close.
void ProcessPopupButton(const PopupButton& b, int t) {
  if (!ReadFlag(editHover, b.image)) return;
  if (!clickPending) {
    DrawButtonImage(TextureOf(editTextures, b.hoverImage), FromT(b.hoverQuad, t), kToolbarDepth);
    DrawEditTooltip(b.label, 500, b.labelBelow);
    return;
  }
  SendCommand(kLeaveToolCommand);
  clickPending = false;
  WriteFlag(editPopupOpen, b.image, !ReadFlag(editPopupOpen, b.image));
  for (const char* other : b.others) WriteFlag(editPopupOpen, other, false);
}

void ProcessStepButtons() {
  const int W = iWidth, H = iHeight;
  const bool onUndo = ReadFlag(editHover, "prev_step.png");
  if (onUndo && historyIndex > 0 && canUndo)
    DrawButtonImage(TextureOf(editTextures, "prev_step_hover.png"), {W - 204, H - 11, W - 156, H - 59},
                    kToolbarDepth);
  // The click needs no canUndo: the hover look alone follows it.
  if (onUndo && clickPending && historyIndex > 0) {
    clickPending = false;
    DrawButtonImage(TextureOf(editTextures, "prev_step_push.png"), {W - 203, H - 12, W - 157, H - 58},
                    kToolbarFrontDepth);
    SendCommand(kUndoCommand);
  }
  const bool redoable = ReadFlag(editHover, "next_step.png") && historyIndex <= historyCount - 1;
  if (redoable)
    DrawButtonImage(TextureOf(editTextures, "next_step_hover.png"), {W - 104, H - 11, W - 56, H - 59},
                    kToolbarDepth);
  if (redoable && clickPending) {
    clickPending = false;
    DrawButtonImage(TextureOf(editTextures, "next_step_push.png"), {W - 103, H - 12, W - 57, H - 58},
                    kToolbarFrontDepth);
    // Redo is the window procedure's Ctrl+Y.
    const std::pair<UINT, WPARAM> keys[] = {
        {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, kRedoKey}, {WM_KEYUP, kRedoKey}, {WM_KEYUP, VK_CONTROL}};
    for (const auto& [message, key] : keys)
      Act("sendMessage", pageActions.sendMessage, message, key, LPARAM{0});
  }
}

}  // namespace

// `below` puts a label's baseline 35 pixels under its button's centre,
// where the top of its letters lies on the hover and pushed images (52 to
// 54 pixels across); this many pixels lower they stand clear under them,
// with a pixel to spare.
constexpr int kTooltipClearance = 6;

void DrawEditTooltip(const wchar_t* label, int weight, int below) {
  const auto text = toolbarLabels.find(label);
  if (text == toolbarLabels.end()) return;
  const float y = static_cast<float>(iHeight / 2 - iHeight / 4 + below + kTooltipClearance);
  Act("drawText", pageActions.drawText, text->second, 20, weight, 100.0f, y, -4998.0f);
}

bool ProcessEditPageButtons() {
  const int H = iHeight, t = iHeight / 2 + iHeight / 4;
  if (fixedHover.home && !clickPending)
    DrawButtonImage(fixedTextures.homeHover, {92, H - 7, 148, H - 63}, kToolbarDepth);
  if (fixedHover.home && clickPending && !GoHome()) return false;

  if (fixedHover.save && !clickPending)
    DrawButtonImage(fixedTextures.save[1], {192, H - 7, 248, H - 63}, kToolbarDepth);
  if (fixedHover.save && clickPending) {
    clickPending = false;
    DrawButtonImage(fixedTextures.save[2], {192, H - 7, 248, H - 63}, kToolbarDepth);
    SendCommand(kExportCommand);
  }

  ProcessToolButton({"split.png",
                     "split_hover.png",
                     "split_push.png",
                     L"Split",
                     700,
                     35,
                     kEditModeSplit,
                     kSplitToolCommand,
                     {93, 27, 147, -27},
                     {94, 26, 146, -26}},
                    t);
  ProcessToolButton({"measure.png",
                     "measure_hover.png",
                     "measure_push.png",
                     L"Measure",
                     500,
                     134,
                     kEditModeMeasure,
                     kMeasureToolCommand,
                     {94, -73, 146, -125},
                     {94, -73, 146, -125}},
                    t);
  ProcessPopupButton({"view_button.png",
                      "view_hover_button.png",
                      L"View",
                      233,
                      {94, -172, 146, -224},
                      {"display.png", "smooth.png"}},
                     t);
  ProcessPopupButton({"display.png",
                      "display_hover.png",
                      L"Display",
                      332,
                      {94, -271, 146, -323},
                      {"view_button.png", "smooth.png"}},
                     t);
  ProcessEditPopupButtons();
  ProcessStepButtons();
  return true;
}

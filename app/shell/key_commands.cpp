#include "key_commands.h"

#include <algorithm>
#include <map>

#include "command_ids.h"
#include "gui_resources.h"
#include "input_state.h"
#include "scan_cells.h"
#include "startup.h"
#include "tarvel3d.h"
#include "workspace_calls.h"

namespace {

using Action = void (*)();

constexpr int kEditPage = 4;

void Execute(int command) { CallWorkspace(workspaceOperations.executeEditCommand, command); }

// The edit keys change the mesh the user sees, so they act only where it is
// shown: on the edit page while no scan runs. A scan that a retry finished
// behind the set-up page is not to be edited unseen.
bool MeshShown() { return currentPage == kEditPage && !isScanning.load(); }

void ExecuteOnShownMesh(int command) {
  if (MeshShown()) Execute(command);
}

// Every release while a device is open is one frame, also while the
// scanner thread is writing one. Without a device there is no frame to
// count them against; the next device records one.
void RequestFrameRecording() {
  if (CallWorkspace(workspaceOperations.cameraReady)) {
    recordFrameRequested.fetch_add(1);
  } else {
    unsigned none = 0;
    recordFrameRequested.compare_exchange_strong(none, 1);
  }
}

// Shift and the Up arrow turn view drags into pans until Shift goes up.
void EnterPanMode() {
  panMode = true;
  SetCursorResource(IDC_SIZEALL);
}

// The Up arrow first puts slot 1's centre on slot 0's, so both pan as one.
void EnterPanModeWithSharedCentre() {
  std::copy(Center[0], Center[0] + 3, Center[1]);
  EnterPanMode();
}

void FillHoles() { ExecuteOnShownMesh(kEditFillHoles); }

void FillHolesWithCtrl() {
  if (ctrlDown) ExecuteOnShownMesh(kEditFillHoles);
}

void SplitWithCtrl() {
  if (ctrlDown) ExecuteOnShownMesh(kEditSplit);
}

// The next-step button sends Ctrl down, Y down, Y up, Ctrl up: one redo.
void RedoWithCtrl() {
  if (ctrlDown && MeshShown()) CallWorkspace(workspaceOperations.redoEditStep);
}

const std::map<WPARAM, Action> kKeyDownActions = {
    {VK_SHIFT, &EnterPanMode},
    {VK_UP, &EnterPanModeWithSharedCentre},
    {VK_CONTROL, [] { ctrlDown = true; }},
    {VK_MENU, [] { altDown = true; }},
    {VK_DELETE, [] { ExecuteOnShownMesh(kEditDeleteSelected); }},
    {'F', &FillHoles},
    {VK_NUMPAD6, &FillHoles},
    {'G', &FillHolesWithCtrl},
    {'B', &SplitWithCtrl},
    {'Y', &RedoWithCtrl},
};

const std::map<WPARAM, Action> kKeyUpActions = {
    {VK_SHIFT,
     [] {
       panMode = false;
       SetCursorResource(IDC_ARROW);
       editMode = kEditModeNone;
     }},
    {VK_CONTROL,
     [] {
       ctrlDown = false;
       altDown = false;
     }},
    {VK_MENU, [] { altDown = false; }},
    // On the release, so a held key with auto-repeat records one frame.
    {'S', RequestFrameRecording},
};

// Leaving a tool forgets the split and measure drag even without a mesh.
void EndTool() {
  dragStart = PixelPoint{};
  dragEnd = PixelPoint{};
  if (MeshNum > 0) CallWorkspace(workspaceOperations.exitEditTool);
}

void MeasureWithMesh() {
  if (MeshNum > 0) Execute(kEditMeasure);
}

const std::map<unsigned, Action> kCommandActions = {
    {kCommandSmoothBrush, [] { Execute(kEditSmoothBrush); }},
    {kCommandOpen, [] { Execute(kEditImport); }},
    {kCommandPreviousStep, [] { Execute(kEditUndo); }},
    {kCommandEndTool, &EndTool},
    {kCommandSplit, [] { Execute(kEditSplit); }},
    {kCommandSave, [] { Execute(kEditExport); }},
    {kCommandMeasure, &MeasureWithMesh},
};

void Run(const std::map<WPARAM, Action>& actions, WPARAM key) {
  const auto action = actions.find(key);
  if (action != actions.end()) action->second();
}

}  // namespace

void OnKeyDown(WPARAM key, LPARAM) { Run(kKeyDownActions, key); }

void OnKeyUp(WPARAM key, LPARAM) { Run(kKeyUpActions, key); }

void OnCommand(WPARAM wParam, LPARAM) {
  const unsigned id = LOWORD(wParam);
  if (id >= kFirstComparisonCommand && id <= kLastComparisonCommand) {
    CallWorkspace(workspaceOperations.runComparisonCommand, id);
    return;
  }
  const auto action = kCommandActions.find(id);
  if (action != kCommandActions.end()) action->second();
}

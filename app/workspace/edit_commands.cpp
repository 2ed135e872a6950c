#include "workspace/edit_commands.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <utility>

#include "platform/dialogs.h"
#include "shell/input_state.h"
#include "shell/startup.h"
#include "shell/string_resources.h"
#include "tarvel3d.h"
#include "workspace/edit_texts.h"
#include "workspace/mesh_export.h"
#include "workspace/mesh_history_steps.h"
#include "workspace/mesh_import.h"
#include "workspace/render_buffer.h"

namespace {

// Fill holes closes every boundary loop up to this many vertices (the
// Editor.FillHoleSize setting is not used here).
constexpr int kFillHoleLoopVertices = 100000;
constexpr int kNoticeCaptionId = 205;
constexpr int kFillHoleTooSmallId = 302;

bool Slot0HasMesh() { return MeshNum != 0 && pObj[0] != nullptr; }

// The rebuild reuses the buffer's arrays (freeing them first would cost the
// fresh pages again).
void RebuildSlot0Display() { BuildRenderBuffer(pObj[0], &renderBuffers[0]); }

void StepBack() {
  if (Slot0HasMesh()) StepBackInHistory();
}

void StartSmoothBrush() {
  if (!Slot0HasMesh()) return;
  RenderBuffer& buffer = renderBuffers[0];
  if (buffer.selected != nullptr) {
    std::fill(buffer.selected, buffer.selected + buffer.triangleCount, 0);
  }
  activeTool = 5;
}

void DeleteSelection() {
  if (!Slot0HasMesh()) return;
  RecordMeshHistory(pObj[0]);
  // The render buffer's selection is the one byte per triangle the library
  // reads.
  char* selection[1] = {reinterpret_cast<char*>(renderBuffers[0].selected)};
  OnEditDelTriangles(pObj, 0, selection);
  RebuildSlot0Display();
  SetCursorResource(IDC_ARROW);
}

std::pair<int, int> VertexAndTriangleCounts(TriangleMesh* mesh) {
  std::pair<int, int> counts;
  GetVertexBuffer(mesh, &counts.first);
  GetTriangleBuffer(mesh, &counts.second);
  return counts;
}

void FillHoles() {
  if (!Slot0HasMesh()) return;
  const HistoryMark before = MarkHistory();
  RecordMeshHistory(pObj[0]);
  const std::pair<int, int> counts = VertexAndTriangleCounts(pObj[0]);
  const int outcome = KZE_FillHoles(pObj[0], kFillHoleLoopVertices);
  if (outcome != kFillHoleFilled) {
    // A fill that adds nothing, or that memory ran short for, leaves the
    // mesh as it was, and a step back to the same mesh would be no step.
    // The counts guard against a fill that failed part-way anyway, which
    // keeps its step.
    if (VertexAndTriangleCounts(pObj[0]) == counts) WithdrawMeshHistory(before);
  }
  if (outcome == kFillHoleOutOfMemory) {
    std::cout << edit_texts::kFillOutOfMemoryLog << std::endl;
    platform::MessageBox(edit_texts::kFillOutOfMemory, edit_texts::kFillCaption, MB_OK | MB_ICONWARNING);
  } else if (outcome != kFillHoleFilled) {
    platform::MessageBox(LoadStringResource(kFillHoleTooSmallId), LoadStringResource(kNoticeCaptionId),
                         MB_OK);
  }
  ResetSelectLabel(pObj, 0, SelTriLabel);
  RebuildSlot0Display();
}

void StartSplitTool() { activeTool = 16; }
void StartMeasureTool() { activeTool = 17; }

const std::map<int, void (*)()> kCommands = {
    {0, &ImportMeshFile},   {1, &ExportMesh}, {2, &StepBack},        {5, &StartSmoothBrush},
    {10, &DeleteSelection}, {13, &FillHoles}, {16, &StartSplitTool}, {17, &StartMeasureTool},
};

}  // namespace

void ExecuteEditCommand(int command) {
  if (command == -1 && editMode >= 5 && editMode <= 9) {
    return;
  }
  activeTool = -1;
  editMode = command;
  const auto found = kCommands.find(command);
  if (found != kCommands.end()) {
    found->second();
  }
}

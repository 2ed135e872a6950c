/*
 * Turns a mesh slot's per-triangle selection bytes, lent by the workspace, into a per-vertex mask,
 * and clears them. SelectionCount caps the byte count at the mesh's triangle count, and
 * SelectedVertexMask marks the corners of each nonzero byte.
 */
#include "slot_selection.h"

#include <algorithm>
#include <cstring>

#include "tarvel3d.h"
#include "workspace_calls.h"

namespace {

// The selection bytes that belong to triangles of pObj[slot]: a buffer
// built from another mesh never lets the mask read past either.
int SelectionCount(int slot, unsigned char** selection) {
  int bufferCount = 0;
  *selection = CallWorkspace(workspaceOperations.slotSelection, slot, &bufferCount);
  if (*selection == nullptr || pObj[slot] == nullptr) return 0;
  int triangleCount = 0;
  GetTriangleBuffer(pObj[slot], &triangleCount);
  // Example: 500 selection bytes on a 320-triangle mesh give 320; a negative count on either side
  // gives 0.
  return std::max(0, std::min(bufferCount, triangleCount));
}

}  // namespace

void ClearSlotSelection(int slot) {
  int count = 0;
  unsigned char* selection = CallWorkspace(workspaceOperations.slotSelection, slot, &count);
  // Uses the raw buffer count, so the bytes are zeroed even when pObj[slot] is null.
  if (selection != nullptr && count > 0) std::memset(selection, 0, static_cast<size_t>(count));
}

std::vector<char> SelectedVertexMask(int slot) {
  unsigned char* selection = nullptr;
  const int count = SelectionCount(slot, &selection);
  if (count == 0) return {};
  int vertexCount = 0;
  int triangleCount = 0;
  GetVertexBuffer(pObj[slot], &vertexCount);
  const Index3i* triangles = GetTriangleBuffer(pObj[slot], &triangleCount);
  std::vector<char> mask(static_cast<size_t>(vertexCount), 0);
  bool any = false;
  for (int t = 0; t < count; ++t) {
    if (selection[t] == 0) continue;
    for (int corner : {triangles[t].a, triangles[t].b, triangles[t].c}) {
      // Corner indices outside the vertex buffer are skipped.
      if (corner >= 0 && corner < vertexCount) {
        mask[static_cast<size_t>(corner)] = 1;
        any = true;
      }
    }
  }
  // Marked triangles with no valid corner count as no selection.
  if (!any) mask.clear();
  return mask;
}

// The mesh slots of the 3D view.
#include "shell/mesh_slots.h"

#include <iostream>

#include "shell/comparison_state.h"
#include "shell/shell_services.h"
#include "shell/workspace_operations.h"
#include "tarvel3d.h"

bool slotVisible[kMeshSlots] = {};

bool IsLentMesh(const TriangleMesh* mesh) {
  // The comparison hands its meshes out as void*; the pointers it returns are
  // the ones the slots were given, so they compare as they are.
  const void* pointer = mesh;
  return mesh != nullptr && (pointer == comparison.getCompMesh() || pointer == comparison.getRefMesh());
}

void ReleaseSlotMesh(int slot) {
  if (slot < 0 || slot >= kMeshSlots) {
    return;
  }
  if (pObj[slot] != nullptr && !IsLentMesh(pObj[slot])) {
    ReleaseTriMeshModel(pObj[slot]);
  }
  pObj[slot] = nullptr;
}

void DeleteAllMeshes() {
  for (int k = 0; k < kMeshSlots; ++k) {
    if (k >= MeshNum && pObj[k] == nullptr) continue;
    std::cout << "Delete mesh ! adress = " << static_cast<const void*>(pObj[k]) << std::endl;
    if (workspaceOperations.releaseSlotDisplay != nullptr) {
      workspaceOperations.releaseSlotDisplay(k);
    }
    ReleaseSlotMesh(k);
  }
  MeshNum = 0;
}

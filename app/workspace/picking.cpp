// Picking in the 3D view.
#include "workspace/picking.h"

#include "tarvel3d.h"

bool PickTriangle(int x, int y, TriangleMesh** meshes, const bool* visible, int count, int* mesh,
                  int* triangle, int* edge) {
  // The library's picking over the taking slots alone, the others left
  // empty: one projection and one hit test for the whole view. The count
  // ends at the last taking slot, the last one tested.
  TriangleMesh* taking[kMeshSlots] = {};
  int takingCount = 0;
  for (int k = 0; k < count && k < kMeshSlots; ++k) {
    if (meshes[k] != nullptr && visible[k]) {
      taking[k] = meshes[k];
      takingCount = k + 1;
    }
  }
  int nearestEdge = 0;
  const bool hit = SelectTriangle(x, y, taking, takingCount, mesh, triangle, &nearestEdge);
  if (hit && edge != nullptr) {
    *edge = nearestEdge;
  }
  return hit;
}

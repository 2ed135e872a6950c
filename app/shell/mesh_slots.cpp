// The mesh slots of the 3D view.
#include <iostream>

#include "shell_services.h"
#include "tarvel3d.h"

void DeleteAllMeshes() {
  for (int k = 0; k < MeshNum && k < kMeshSlots; ++k) {
    std::cout << "Delete mesh ! adress = " << static_cast<const void*>(pObj[k]) << std::endl;
    if (pObj[k] != nullptr) {
      ReleaseTriMeshModel(pObj[k]);
      pObj[k] = nullptr;
    }
  }
  MeshNum = 0;
}

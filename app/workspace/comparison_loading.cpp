#include "workspace/comparison_loading.h"

#include <chrono>
#include <iostream>

#include "tarvel3d/mesh_api.h"

bool IsSameCloud(ulvo::MeshComparison* comparison) {
  auto* compared = static_cast<TriangleMesh*>(comparison->getCompMesh());
  auto* reference = static_cast<TriangleMesh*>(comparison->getRefMesh());
  // The menu offers the command only with both meshes, but a missing one
  // must not be read.
  if (compared == nullptr || reference == nullptr) {
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  int comparedCount = 0;
  int referenceCount = 0;
  const Point3f* a = GetVertexBuffer(compared, &comparedCount);
  const Point3f* b = GetVertexBuffer(reference, &referenceCount);
  bool same = comparedCount == referenceCount;
  for (int i = 0; same && i < comparedCount; ++i) {
    same = a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z;
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::cout << "IsSameCloud() time cost = " << static_cast<float>(elapsed / 1000) << " seconds" << std::endl;
  return same;
}

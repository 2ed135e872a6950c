/*
 * Makes a mesh's triangle, vertex and optional colour arrays in that order, records both counts
 * and then copies the caller's vectors in. When an allocation fails, it returns which array failed
 * and leaves any arrays made before it in place.
 */
#include "mesh/files/mesh_store.h"

#include <cstring>

namespace meshio {

StoreResult StoreMeshArrays(TriangleMesh* mesh, const std::vector<Point3f>& vertices,
                            const std::vector<Index3i>& triangles, const std::vector<ColorRGB>* colors) {
  const int nV = static_cast<int>(vertices.size());
  const int nT = static_cast<int>(triangles.size());
  Index3i* tris = mesh->NewTriangleBuffer(nT);
  if (tris == nullptr) return StoreResult::kNoTriangleArray;
  Point3f* points = mesh->NewVertexBuffer(nV);
  if (points == nullptr) return StoreResult::kNoVertexArray;
  ColorRGB* colours = nullptr;
  // colors must hold at least as many entries as vertices, because nV colours are copied from it.
  if (colors != nullptr) {
    colours = mesh->NewColorBuffer();
    if (colours == nullptr) return StoreResult::kNoColorArray;
  }
  mesh->SetVertexNumber(nV);
  mesh->SetTriangleNumber(nT);
  if (nT > 0) std::memcpy(tris, triangles.data(), triangles.size() * sizeof(Index3i));
  if (nV > 0) std::memcpy(points, vertices.data(), vertices.size() * sizeof(Point3f));
  if (colours != nullptr && nV > 0) std::memcpy(colours, colors->data(), vertices.size() * sizeof(ColorRGB));
  return StoreResult::kStored;
}

}  // namespace meshio

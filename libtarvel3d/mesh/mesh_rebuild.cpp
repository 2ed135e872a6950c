#include "mesh/mesh_rebuild.h"

#include <algorithm>
#include <memory>

#include "guarded_call.h"
#include "mesh/triangle_mesh_context.h"

namespace {

// Builds the compacted copy of source, or null when memory runs out.
std::unique_ptr<TriangleMesh> MakeCompactCopy(TriangleMesh* source) {
  int vertexCount = 0;
  int triangleCount = 0;
  const Point3f* vertices = source->GetVertexBuffer(&vertexCount);
  const Index3i* triangles = source->GetTriangleBuffer(&triangleCount);
  const ColorRGB* colors = source->GetColorBuffer();
  auto fresh = std::make_unique<TriangleMesh>();
  Point3f* newVertices = fresh->NewVertexBuffer(vertexCount);
  Index3i* newTriangles = fresh->NewTriangleBuffer(triangleCount);
  // An empty array is a valid result for an empty mesh, not a failure.
  if ((newVertices == nullptr && vertexCount > 0) || (newTriangles == nullptr && triangleCount > 0)) {
    return nullptr;
  }
  ColorRGB* newColors = nullptr;
  if (colors != nullptr && vertexCount > 0) {
    newColors = fresh->NewColorBuffer();
    if (newColors == nullptr) return nullptr;
  }
  std::copy(vertices, vertices + vertexCount, newVertices);
  std::copy(triangles, triangles + triangleCount, newTriangles);
  if (newColors != nullptr) std::copy(colors, colors + vertexCount, newColors);
  fresh->SetVertexNumber(vertexCount);
  fresh->SetTriangleNumber(triangleCount);
  // The copy takes the mesh's place: one without its normals is no copy.
  if (fresh->GenerateNormal() == nullptr && vertexCount > 0) return nullptr;
  return fresh;
}

}  // namespace

bool RebuildMeshContext(TriangleMesh** mesh) {
  if (mesh == nullptr || *mesh == nullptr) return false;
  return ulvo::GuardedCall("RebuildMeshContext", false, [&] {
    std::unique_ptr<TriangleMesh> fresh = MakeCompactCopy(*mesh);
    if (!fresh) return false;
    // The fresh record's arrays move into the mesh's own record, so the handle
    // and the record stay the same without a second copy; the emptied fresh
    // record then releases nothing.
    auto* own = static_cast<TriangleMeshContext*>((*mesh)->GetContext());
    auto* moved = static_cast<TriangleMeshContext*>(fresh->GetContext());
    ClearMeshContext(own);
    *own = *moved;
    *moved = TriangleMeshContext{};
    return true;
  });
}

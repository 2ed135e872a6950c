// Scenes from any mesh libtarvel3d can read.
#include <algorithm>

#include "scene_mesh.h"
#include "tarvel3d/triangle_mesh.h"

namespace turntable {

bool SceneMeshFromTriangleMesh(TriangleMesh* mesh, SceneMesh* out) {
  if (mesh == nullptr) return false;
  int vertexCount = 0, triangleCount = 0;
  const Point3f* vertices = mesh->GetVertexBuffer(&vertexCount);
  const Index3i* triangles = mesh->GetTriangleBuffer(&triangleCount);
  // Null buffers or non-positive counts reject the mesh, leaving out as it was.
  if (vertices == nullptr || triangles == nullptr || vertexCount <= 0 || triangleCount <= 0) return false;
  for (int t = 0; t < triangleCount; ++t) {
    // Every index is checked before anything is copied, so a bad mesh leaves out untouched and
    // users of the result can index vertices without checks.
    for (int32_t v : {triangles[t].a, triangles[t].b, triangles[t].c}) {
      if (v < 0 || v >= vertexCount) return false;
    }
  }
  SceneMesh m;
  m.vertices.assign(vertices, vertices + vertexCount);
  m.triangles.assign(triangles, triangles + triangleCount);
  // Reads vertexCount colours from the buffer; without one, colours stays empty.
  if (const ColorRGB* colours = mesh->GetColorBuffer()) m.colours.assign(colours, colours + vertexCount);
  Point3f lo, hi;
  BoundingBox(m, &lo, &hi);
  // Shifts by the box centre: x spanning 10 to 50 becomes -20 to 20.
  for (Point3f& v : m.vertices) {
    v.x -= (lo.x + hi.x) / 2;
    v.y -= (lo.y + hi.y) / 2;
    v.z -= (lo.z + hi.z) / 2;
  }
  *out = std::move(m);
  return true;
}

}  // namespace turntable

/*
 * Computes unit vertex normals as the sum of the face normals of each vertex's triangles, scaled
 * to length one; GenerateNormal makes the record's normals array on first need and recomputes all
 * of it on every call.
 */
#include <cmath>

#include "mesh/triangle_mesh_context.h"
#include "mesh/vertex_normals.h"
#include "tarvel3d/triangle_mesh.h"

void ComputeVertexNormals(const Point3f* points, int n, const Index3i* triangles, int m, Point3f* normals) {
  for (int i = 0; i < n; ++i) normals[i] = Point3f{0.0f, 0.0f, 0.0f};
  for (int t = 0; t < m; ++t) {
    const Index3i& tri = triangles[t];
    // A triangle with a corner outside the first n vertices adds nothing, so a bad index cannot
    // write past normals.
    if (!IsMeshIndex(tri.a, n) || !IsMeshIndex(tri.b, n) || !IsMeshIndex(tri.c, n)) continue;
    // Its length is twice the area, which weights the sum by area.
    const Point3f n = FaceNormal(points[tri.a], points[tri.b], points[tri.c]);
    for (int32_t v : {tri.a, tri.b, tri.c}) {
      normals[v].x += n.x;
      normals[v].y += n.y;
      normals[v].z += n.z;
    }
  }
  for (int i = 0; i < n; ++i) {
    Point3f& p = normals[i];
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (length != 0.0f) {
      p.x /= length;
      p.y /= length;
      p.z /= length;
    } else {
      // A vertex in no triangle, or whose face normals cancel out, gets the unit x axis instead of
      // a division by zero.
      p = Point3f{1.0f, 0.0f, 0.0f};
    }
  }
}

Point3f* TriangleMesh::GenerateNormal() {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return nullptr;
  if (c->normals == nullptr) {
    if (c->vertexCount == 0) return nullptr;
    // Sized to vertexCapacity, not vertexCount, like every other per-vertex array of the record.
    c->normals = AllocateMeshArray<Point3f>(c->vertexCapacity);
    if (c->normals == nullptr) return nullptr;
  }
  ComputeVertexNormals(c->vertices, c->vertexCount, c->triangles, c->triangleCount, c->normals);
  return c->normals;
}

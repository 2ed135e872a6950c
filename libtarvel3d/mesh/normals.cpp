#include <cmath>

#include "mesh/triangle_mesh_context.h"
#include "mesh/vertex_normals.h"
#include "tarvel3d/triangle_mesh.h"

void ComputeVertexNormals(const Point3f* points, int n, const Index3i* triangles, int m, Point3f* normals) {
  for (int i = 0; i < n; ++i) normals[i] = Point3f{0.0f, 0.0f, 0.0f};
  for (int t = 0; t < m; ++t) {
    const Index3i& tri = triangles[t];
    if (!IsMeshIndex(tri.a, n) || !IsMeshIndex(tri.b, n) || !IsMeshIndex(tri.c, n)) continue;
    const Point3f& pa = points[tri.a];
    const Point3f& pb = points[tri.b];
    const Point3f& pc = points[tri.c];
    // Single-precision cross product: its length is twice the area, which
    // weights the sum by area.
    const float e1x = pb.x - pa.x, e1y = pb.y - pa.y, e1z = pb.z - pa.z;
    const float e2x = pc.x - pa.x, e2y = pc.y - pa.y, e2z = pc.z - pa.z;
    const float nx = e1y * e2z - e1z * e2y;
    const float ny = e1z * e2x - e1x * e2z;
    const float nz = e1x * e2y - e1y * e2x;
    for (int32_t v : {tri.a, tri.b, tri.c}) {
      normals[v].x += nx;
      normals[v].y += ny;
      normals[v].z += nz;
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
      p = Point3f{1.0f, 0.0f, 0.0f};
    }
  }
}

Point3f* TriangleMesh::GenerateNormal() {
  TriangleMeshContext* c = MeshRecord(context);
  if (c == nullptr) return nullptr;
  if (c->normals == nullptr) {
    if (c->vertexCount == 0) return nullptr;
    c->normals = AllocateMeshArray<Point3f>(c->vertexCapacity);
    if (c->normals == nullptr) return nullptr;
  }
  ComputeVertexNormals(c->vertices, c->vertexCount, c->triangles, c->triangleCount, c->normals);
  return c->normals;
}

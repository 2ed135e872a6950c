/*
 * C-style entry points over TriangleMesh. The buffer and query functions forward to the mesh's own
 * methods and return null for a null mesh. The component getters and setters read or write one
 * record of such a buffer, at an index that the caller keeps within the buffer's count.
 * ReleaseTriMeshModel deletes only meshes that the comparison has not lent. CalculateNormal works
 * on caller-supplied arrays without any mesh.
 */
#include <cstddef>
#include <limits>
#include <new>

#include "mesh/lent_meshes.h"
#include "mesh/vertex_normals.h"
#include "tarvel3d/mesh_api.h"

Point3f* GetVertexBuffer(TriangleMesh* mesh, int* count) {
  return mesh != nullptr ? mesh->GetVertexBuffer(count) : nullptr;
}

Index3i* GetTriangleBuffer(TriangleMesh* mesh, int* count) {
  return mesh != nullptr ? mesh->GetTriangleBuffer(count) : nullptr;
}

Point3f* GetNormalBuffer(TriangleMesh* mesh) { return mesh != nullptr ? mesh->GetNormalBuffer() : nullptr; }

ColorRGB* GetColorBuffer(TriangleMesh* mesh) { return mesh != nullptr ? mesh->GetColorBuffer() : nullptr; }

Point2f* GetTexcoordBuffer(TriangleMesh* mesh) {
  return mesh != nullptr ? mesh->GetTexcoordBuffer() : nullptr;
}

int* GetTriangles(TriangleMesh* mesh, int vertex, int* count) {
  return mesh != nullptr ? mesh->GetTriangles(vertex, count) : nullptr;
}

Point3f* GenerateNormal(TriangleMesh* mesh) { return mesh != nullptr ? mesh->GenerateNormal() : nullptr; }

bool ReleaseTriMeshModel(TriangleMesh* mesh) {
  // A mesh the comparison lends stays with the comparison, which destroys it.
  if (mesh == nullptr || IsLentMesh(mesh)) return false;
  // True means the mesh is gone; false means nothing was deleted.
  delete mesh;
  return true;
}

// Neither buf nor i is checked.
void GetPoint3fComp(Point3f* buf, int i, float* x, float* y, float* z) {
  *x = buf[i].x;
  *y = buf[i].y;
  *z = buf[i].z;
}

void SetPoint3fComp(Point3f* buf, int i, float x, float y, float z) { buf[i] = Point3f{x, y, z}; }

void GetIndex3iComp(Index3i* buf, int i, int* a, int* b, int* c) {
  *a = buf[i].a;
  *b = buf[i].b;
  *c = buf[i].c;
}

void GetColorRGBComp(ColorRGB* buf, int i, unsigned char* c0, unsigned char* c1, unsigned char* c2) {
  *c0 = buf[i].r;
  *c1 = buf[i].g;
  *c2 = buf[i].b;
}

void SetColorRGBComp(ColorRGB* buf, int i, unsigned char c0, unsigned char c1, unsigned char c2) {
  buf[i].r = c0;
  buf[i].g = c1;
  buf[i].b = c2;
}

// n must be positive, and triangles may be null only when m is 0. Returns 3·n floats, with vertex
// i's normal at 3i to 3i+2, or null on bad input or when memory runs out.
float* CalculateNormal(Point3f* points, int n, Index3i* triangles, int m) {
  if (n <= 0 || points == nullptr || m < 0 || (m > 0 && triangles == nullptr)) return nullptr;
  // Handed to the caller, who releases it with delete[].
  float* normals = new (std::nothrow) float[3 * static_cast<size_t>(n)];
  if (normals == nullptr) return nullptr;
  // The float array is handed to ComputeVertexNormals as Point3f records, so the two layouts must
  // match.
  static_assert(sizeof(Point3f) == 3 * sizeof(float), "normals are written as Point3f records");
  ComputeVertexNormals(points, n, triangles, m, reinterpret_cast<Point3f*>(normals));
  return normals;
}

void getObjectHeightMinPosition(TriangleMesh* mesh, float* x, float* y, float* z) {
  int count = 0;
  // x, y and z are left untouched when there is no mesh or it has no vertex.
  const Point3f* v = GetVertexBuffer(mesh, &count);
  // An empty mesh has no lowest vertex; reading vertex 0 would read nothing.
  if (v == nullptr || count <= 0) return;
  // Only a strictly smaller z replaces the best, so ties keep the lowest index; when no z is below
  // float max (all NaN, say), vertex 0 is reported.
  float lowest = std::numeric_limits<float>::max();
  int best = 0;
  for (int i = 0; i < count; ++i) {
    if (v[i].z < lowest) {
      lowest = v[i].z;
      best = i;
    }
  }
  *x = v[best].x;
  *y = v[best].y;
  *z = v[best].z;
}

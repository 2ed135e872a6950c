#include <cstring>

#include "mesh/triangle_mesh_context.h"
#include "tarvel3d/triangle_mesh.h"

namespace {

// True when some edge from v is used by one entry of v's triangle list only.
bool HasSingleEdge(const TriangleMeshContext* c, int32_t v, const int32_t* list, int32_t n) {
  // Fewer than three triangles cannot close a fan around v.
  if (n < 3) return true;
  for (int32_t i = 0; i < n; ++i) {
    const Index3i& t = c->triangles[list[i]];
    for (int32_t w : {t.a, t.b, t.c}) {
      if (w == v) continue;
      bool shared = false;
      for (int32_t j = 0; j < n && !shared; ++j)
        shared = j != i && TriangleHasCorner(c->triangles[list[j]], w);
      if (!shared) return true;
    }
  }
  return false;
}

}  // namespace

unsigned char* TriangleMesh::LabelBoundaryVertex() {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return nullptr;
  if (c->boundaryLabels == nullptr) {
    if (c->vertexCount == 0) return nullptr;
    c->boundaryLabels = AllocateMeshArray<uint8_t>(c->vertexCapacity);
    if (c->boundaryLabels == nullptr) return nullptr;
  }
  if (!EnsureVertexTriangleTable(c)) return nullptr;
  std::memset(c->boundaryLabels, 0, static_cast<size_t>(c->vertexCount));
  // The lists go to innerBuffer so a caller's result in resultBuffer survives.
  for (int32_t v = 0; v < c->vertexCount; ++v) {
    int32_t n = 0;
    if (!AppendVertexTriangles(c, v, c->innerBuffer, c->innerCapacity, n)) return nullptr;
    c->boundaryLabels[v] = HasSingleEdge(c, v, c->innerBuffer, n) ? 1 : 0;
  }
  return c->boundaryLabels;
}

#include <cmath>
#include <utility>
#include <vector>

#include "guarded_call.h"
#include "mesh/edits/smoothing.h"
#include "tarvel3d/mesh_edits.h"

namespace {

// Twice the triangle's area, in float arithmetic.
float DoubleArea(const Point3f* p, const Index3i& t) {
  const float ux = p[t.b].x - p[t.a].x, uy = p[t.b].y - p[t.a].y, uz = p[t.b].z - p[t.a].z;
  const float vx = p[t.c].x - p[t.a].x, vy = p[t.c].y - p[t.a].y, vz = p[t.c].z - p[t.a].z;
  const float nx = uy * vz - uz * vy;
  const float ny = uz * vx - ux * vz;
  const float nz = ux * vy - uy * vx;
  return std::sqrt(nx * nx + ny * ny + nz * nz);
}

}  // namespace

bool AverageMeshVertices(TriangleMesh* mesh, float* meanShift, const char* mask) {
  const unsigned char* labels = mesh->GetBoundaryBuffer();
  if (labels == nullptr) labels = mesh->LabelBoundaryVertex();
  if (labels == nullptr) return false;
  int vertexCount = 0;
  int triangleCount = 0;
  Point3f* p = mesh->GetVertexBuffer(&vertexCount);
  const Index3i* tris = mesh->GetTriangleBuffer(&triangleCount);
  std::vector<float> weights(triangleCount);
  for (int t = 0; t < triangleCount; ++t) weights[t] = DoubleArea(p, tris[t]);
  const auto movable = [&](int v) { return (mask == nullptr || mask[v] != 0) && labels[v] == 0; };
  // The old places of the moved vertices: a query that finds no memory
  // half-way puts them back, so a pass is whole or not done. Made in full
  // before anything moves.
  size_t movableCount = 0;
  for (int v = 0; v < vertexCount; ++v) movableCount += movable(v) ? 1 : 0;
  std::vector<std::pair<int, Point3f>> moved;
  moved.reserve(movableCount);

  double total = 0.0;
  for (int v = 0; v < vertexCount; ++v) {
    if (!movable(v)) continue;
    int count = 0;
    const int* fan = mesh->GetTriangles(v, &count);
    if (fan == nullptr) {
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) p[it->first] = it->second;
      return false;
    }
    if (count <= 1) continue;
    double weightSum = 0.0;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int k = 0; k < count; ++k) {
      const Index3i& t = tris[fan[k]];
      const float w = weights[fan[k]];
      // Corners are read at their current positions: vertices moved earlier
      // in this pass already count with their new places.
      weightSum += w;
      sx += w * (p[t.a].x + p[t.b].x + p[t.c].x);
      sy += w * (p[t.a].y + p[t.b].y + p[t.c].y);
      sz += w * (p[t.a].z + p[t.b].z + p[t.c].z);
    }
    if (weightSum == 0.0) continue;
    const Point3f next = {static_cast<float>(sx / (3.0 * weightSum)),
                          static_cast<float>(sy / (3.0 * weightSum)),
                          static_cast<float>(sz / (3.0 * weightSum))};
    const float dx = next.x - p[v].x, dy = next.y - p[v].y, dz = next.z - p[v].z;
    total += std::sqrt(dx * dx + dy * dy + dz * dz);
    moved.emplace_back(v, p[v]);
    p[v] = next;
  }
  if (meanShift != nullptr) *meanShift = static_cast<float>(total / vertexCount);
  mesh->GenerateNormal();
  return true;
}

bool KZE_AverageMesh(TriangleMesh* mesh, float* meanShift, const char* mask) {
  if (mesh == nullptr) return false;
  return ulvo::GuardedCall("KZE_AverageMesh", false,
                           [&] { return AverageMeshVertices(mesh, meanShift, mask); });
}

#include "reconstruction/scan/frame_meshing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "mesh/edits/smoothing.h"

namespace {

// Frame meshes keep only pieces of at least this walk count (the final mesh
// uses minComponentTriangles instead).
constexpr int kFramePieceLimit = 2500;
// Vertices whose normal z is above this face away from the camera, whose
// points look along +z.
constexpr double kFacingCameraNormalZ = -0.1;

bool Inside(float z, float lo, float hi) { return lo < z && z < hi; }

bool Agree(float a, float b) { return std::fabs(a - b) < kGridEdgeDepthLimitMm; }

}  // namespace

int TriangulatePointGrid(float* points, Index3i* triangles, int width, int height, int depthMin,
                         int depthMax) {
  if (width <= 0 || height <= 0) return 0;
  const float lo = static_cast<float>(depthMin / 2);
  const float hi = static_cast<float>(depthMax * 2);
  // The mesh and everything fused from it live in the mirrored frame. Each
  // row is mirrored just before its cells are visited, so that the grid is
  // read from memory once; the cells read only z.
  auto mirrorRow = [&](int row) {
    float* p = points + 3 * static_cast<size_t>(row) * width;
    for (int col = 0; col < width; ++col) p[3 * col] = -p[3 * col];
  };
  mirrorRow(0);
  int written = 0;
  for (int row = 0; row + 1 < height; ++row) {
    mirrorRow(row + 1);
    const float* top = points + 3 * static_cast<size_t>(row) * width;
    const float* bottom = top + 3 * static_cast<size_t>(width);
    for (int col = 0; col + 1 < width; ++col) {
      // Both triangles of a cell need B and C inside and agreeing.
      const float zb = top[3 * col + 5];
      if (!Inside(zb, lo, hi)) continue;
      const float zc = bottom[3 * col + 2];
      if (!Inside(zc, lo, hi) || !Agree(zb, zc)) continue;
      const float za = top[3 * col + 2], zd = bottom[3 * col + 5];
      const int a = row * width + col, b = a + 1, c = a + width, d = c + 1;
      // The edges A-C and D-C are deliberately not tested.
      if (Inside(za, lo, hi) && Agree(za, zb)) triangles[written++] = {c, b, a};
      if (Inside(zd, lo, hi) && Agree(zd, zb)) triangles[written++] = {b, c, d};
    }
  }
  return written;
}

void CompactGridMesh(int* indexMap, int* vertexCount, float* points, unsigned char* colours,
                     int triangleCount, Index3i* triangles) {
  const int n = *vertexCount;
  if (n <= 0) return;
  std::fill(indexMap, indexMap + n, 1);
  for (int t = 0; t < triangleCount; ++t) {
    indexMap[triangles[t].a] = indexMap[triangles[t].b] = indexMap[triangles[t].c] = 0;
  }
  // One pass turns the map into the running count of unused points at or
  // before each index and moves every used point down to its new place.
  int unused = 0;
  for (int i = 0; i < n; ++i) {
    if (indexMap[i] != 0) {
      indexMap[i] = ++unused;
      continue;
    }
    indexMap[i] = unused;
    if (unused == 0) continue;
    const int to = i - unused;
    std::copy(points + 3 * i, points + 3 * i + 3, points + 3 * to);
    if (colours != nullptr) std::copy(colours + 3 * i, colours + 3 * i + 3, colours + 3 * to);
  }
  for (int t = 0; t < triangleCount; ++t) {
    triangles[t].a -= indexMap[triangles[t].a];
    triangles[t].b -= indexMap[triangles[t].b];
    triangles[t].c -= indexMap[triangles[t].c];
  }
  *vertexCount = n - unused;
}

int ErodeMeshBorder(TriangleMesh* mesh, const int* candidates, int candidateCount) {
  const unsigned char* labels = mesh->GetBoundaryBuffer();
  if (labels == nullptr) labels = mesh->LabelBoundaryVertex();
  if (labels == nullptr) return 0;
  int triangleCount = 0;
  const Index3i* triangles = mesh->GetTriangleBuffer(&triangleCount);
  const int count = candidates != nullptr ? candidateCount : triangleCount;
  if (count <= 0 || triangleCount <= 0) return 0;
  std::vector<int> border;
  for (int i = 0; i < count; ++i) {
    const int t = candidates != nullptr ? candidates[i] : i;
    const Index3i& tri = triangles[t];
    if (labels[tri.a] != 0 || labels[tri.b] != 0 || labels[tri.c] != 0) border.push_back(t);
  }
  if (!border.empty()) mesh->DeleteTriangles(border.data(), static_cast<int>(border.size()));
  return static_cast<int>(border.size());
}

void RemoveSmallComponents(TriangleMesh* mesh, int minTriangles) {
  int triangleCount = 0;
  mesh->GetTriangleBuffer(&triangleCount);
  if (triangleCount <= 0) return;
  std::vector<int> piece(static_cast<size_t>(triangleCount), -1);
  std::vector<int> pieceCounts;
  // A walk that ran out of memory saw only part of its piece: its count says
  // nothing about the piece's size, so the piece is kept.
  std::vector<bool> pieceIncomplete;
  for (int start = 0; start < triangleCount; ++start) {
    if (piece[start] >= 0) continue;
    if (!mesh->SearchBegin(start)) break;
    const int id = static_cast<int>(pieceCounts.size());
    // The walk's count includes the final call that reports its end.
    int calls = 1;
    for (int t = mesh->SearchNext(); t >= 0; t = mesh->SearchNext(), ++calls) piece[t] = id;
    pieceIncomplete.push_back(!mesh->SearchEnd());
    pieceCounts.push_back(calls);
  }
  if (pieceCounts.empty()) return;
  const int limit =
      minTriangles < 0 ? *std::max_element(pieceCounts.begin(), pieceCounts.end()) : minTriangles;
  std::vector<int> doomed;
  for (int t = 0; t < triangleCount; ++t) {
    if (piece[t] >= 0 && !pieceIncomplete[piece[t]] && pieceCounts[piece[t]] < limit) doomed.push_back(t);
  }
  if (doomed.empty()) return;
  mesh->DeleteTriangles(doomed.data(), static_cast<int>(doomed.size()));
  mesh->RemoveIsolatedPoints();
}

std::unique_ptr<TriangleMesh> BuildFrameMesh(const float* points, const unsigned char* colours, int n,
                                             const Index3i* triangles, int t, int averagingPasses,
                                             int erosionPasses, int* isolatedRemoved) {
  auto mesh = std::make_unique<TriangleMesh>();
  Point3f* vertexBuffer = mesh->NewVertexBuffer(n);
  Index3i* triangleBuffer = mesh->NewTriangleBuffer(t);
  ColorRGB* colourBuffer = colours != nullptr ? mesh->NewColorBuffer() : nullptr;
  // The mesh allocates without throwing; a frame it cannot hold is dropped.
  if (vertexBuffer == nullptr || triangleBuffer == nullptr || (colours != nullptr && colourBuffer == nullptr))
    throw std::bad_alloc();
  std::memcpy(vertexBuffer, points, sizeof(Point3f) * n);
  std::memcpy(triangleBuffer, triangles, sizeof(Index3i) * t);
  if (colourBuffer != nullptr) std::memcpy(colourBuffer, colours, sizeof(ColorRGB) * n);
  mesh->SetVertexNumber(n);
  mesh->SetTriangleNumber(t);
  mesh->GenerateNormal();
  for (int pass = 0; pass < averagingPasses; ++pass) {
    float shift;
    AverageMeshVertices(mesh.get(), &shift, nullptr);
  }
  const Point3f* normals = mesh->GetNormalBuffer();
  std::vector<int> away;
  for (int i = 0; i < n; ++i) {
    if (static_cast<double>(normals[i].z) > kFacingCameraNormalZ) away.push_back(i);
  }
  if (!away.empty()) mesh->DeletePoints(away.data(), static_cast<int>(away.size()));
  for (int pass = 0; pass < erosionPasses; ++pass) ErodeMeshBorder(mesh.get(), nullptr, 0);
  RemoveSmallComponents(mesh.get(), kFramePieceLimit);
  *isolatedRemoved = mesh->RemoveIsolatedPoints();
  mesh->GenerateNormal();
  return mesh;
}

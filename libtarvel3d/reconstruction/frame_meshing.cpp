/*
 * Turns a depth grid of 3-float points into a triangle mesh and trims it. TriangulatePointGrid
 * mirrors x in place and writes up to two triangles per grid square whose corners lie in a widened
 * depth band and agree in depth. CompactGridMesh then drops the points that no triangle uses,
 * renumbering the triangles and moving points and colours down. ErodeMeshBorder and
 * RemoveSmallComponents act on a TriangleMesh, deleting border triangles and small connected
 * pieces.
 */
#include "reconstruction/frame_meshing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool Inside(float z, float lo, float hi) { return lo < z && z < hi; }

bool Agree(float a, float b) { return std::fabs(a - b) < kGridEdgeDepthLimitMm; }

}  // namespace

int TriangulatePointGrid(float* points, Index3i* triangles, int width, int height, int depthMin,
                         int depthMax) {
  const size_t count = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0);
  // The mesh and everything fused from it live in the mirrored frame.
  for (size_t i = 0; i < count; ++i) points[3 * i] = -points[3 * i];
  // The accepted band is wider than asked and open at both ends: depthMin 300 and depthMax 1000
  // give 150 < z < 2000, and because depthMin / 2 is integer division, 301 gives 150 too.
  const float lo = static_cast<float>(depthMin / 2);
  const float hi = static_cast<float>(depthMax * 2);
  int written = 0;
  for (int row = 0; row + 1 < height; ++row) {
    for (int col = 0; col + 1 < width; ++col) {
      // a and b are corners on one row, c and d the ones below; the caller's triangles array needs
      // room for 2 (width - 1)(height - 1) entries.
      const int a = row * width + col, b = a + 1, c = a + width, d = c + 1;
      const float za = points[3 * a + 2], zb = points[3 * b + 2], zc = points[3 * c + 2],
                  zd = points[3 * d + 2];
      // The edges A-C and D-C are deliberately not tested.
      const bool bcInside = Inside(zb, lo, hi) && Inside(zc, lo, hi) && Agree(zb, zc);
      if (bcInside && Inside(za, lo, hi) && Agree(za, zb)) triangles[written++] = {c, b, a};
      if (bcInside && Inside(zd, lo, hi) && Agree(zd, zb)) triangles[written++] = {b, c, d};
    }
  }
  return written;
}

void CompactGridMesh(int* indexMap, int* vertexCount, float* points, unsigned char* colours,
                     int triangleCount, Index3i* triangles) {
  const int n = *vertexCount;
  if (n <= 0) return;
  // Flag 1 marks a point that no triangle uses; each corner of each triangle clears its flag.
  std::fill(indexMap, indexMap + n, 1);
  for (int t = 0; t < triangleCount; ++t) {
    indexMap[triangles[t].a] = indexMap[triangles[t].b] = indexMap[triangles[t].c] = 0;
  }
  // Running count of unused points at or before each index.
  for (int i = 1; i < n; ++i) indexMap[i] += indexMap[i - 1];
  // Every corner is a used point, so subtracting the unused points before it gives its compacted
  // index: with point 1 of 4 unused, the map is 0,1,1,1, point 2 becomes 1 and point 3 becomes 2.
  for (int t = 0; t < triangleCount; ++t) {
    triangles[t].a -= indexMap[triangles[t].a];
    triangles[t].b -= indexMap[triangles[t].b];
    triangles[t].c -= indexMap[triangles[t].c];
  }
  for (int i = 0; i < n; ++i) {
    // A point is used when the count did not rise at it; moving in ascending order works because
    // to never exceeds i, and the example above ends with 4 - 1 = 3 points.
    const bool used = i == 0 ? indexMap[0] == 0 : indexMap[i] == indexMap[i - 1];
    if (!used) continue;
    const int to = i - indexMap[i];
    std::copy(points + 3 * i, points + 3 * i + 3, points + 3 * to);
    if (colours != nullptr) std::copy(colours + 3 * i, colours + 3 * i + 3, colours + 3 * to);
  }
  *vertexCount = n - indexMap[n - 1];
}

int ErodeMeshBorder(TriangleMesh* mesh, const int* candidates, int candidateCount) {
  const unsigned char* labels = mesh->GetBoundaryBuffer();
  // Cached boundary labels are used when present, otherwise computed; with neither, the mesh is
  // left alone.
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
    // A triangle goes when any corner is a border vertex, so one call strips one ring; all are
    // deleted together after the scan.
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
    // A walk that cannot start ends the labelling; triangles not yet reached keep piece -1 and are
    // never deleted.
    if (!mesh->SearchBegin(start)) break;
    const int id = static_cast<int>(pieceCounts.size());
    // The walk's count includes the final call that reports its end.
    int calls = 1;
    for (int t = mesh->SearchNext(); t >= 0; t = mesh->SearchNext(), ++calls) piece[t] = id;
    pieceIncomplete.push_back(!mesh->SearchEnd());
    pieceCounts.push_back(calls);
  }
  if (pieceCounts.empty()) return;
  // A negative minTriangles keeps only pieces whose count equals the largest; otherwise a
  // 3-triangle piece counts 4 and survives a limit of 4.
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

// The frame clean-up works on plain arrays with one compact vertex-to-triangle
// list and builds the TriangleMesh once at the end. It gives the same mesh,
// bit for bit, as running the mesh's own edits one after the other (vertex
// averaging, point deletion, border rings, piece walks, isolated points):
// every step visits vertices and triangles in the same order and does the
// same float arithmetic, while the table rebuilds and array compactions of
// each edit fall away.
#include "reconstruction/frame_mesh_cleanup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "mesh/vertex_normals.h"

namespace {

// Frame meshes keep only pieces of at least this walk count (the final mesh
// uses minComponentTriangles instead).
constexpr int kFramePieceLimit = 2500;
// Vertices whose normal z is above this face away from the camera, whose
// points look along +z.
constexpr double kFacingCameraNormalZ = -0.1;

bool HasCorner(const Index3i& t, int32_t v) { return t.a == v || t.b == v || t.c == v; }

// Twice the triangle's area, in float arithmetic as vertex averaging weighs
// its triangles.
float DoubleArea(const Point3f* p, const Index3i& t) {
  const float ux = p[t.b].x - p[t.a].x, uy = p[t.b].y - p[t.a].y, uz = p[t.b].z - p[t.a].z;
  const float vx = p[t.c].x - p[t.a].x, vy = p[t.c].y - p[t.a].y, vz = p[t.c].z - p[t.a].z;
  const float nx = uy * vz - uz * vy;
  const float ny = uz * vx - ux * vz;
  const float nz = ux * vy - uy * vx;
  return std::sqrt(nx * nx + ny * ny + nz * nz);
}

// Lists every vertex's live triangles in ascending order, as the mesh's
// vertex-to-triangle table does after a rebuild.
void ListFans(const Index3i* triangles, int t, int n, FrameMeshWork& w) {
  w.fanStart.assign(static_cast<size_t>(n) + 1, 0);
  for (int i = 0; i < t; ++i) {
    if (w.triangleGone[i]) continue;
    ++w.fanStart[triangles[i].a + 1];
    ++w.fanStart[triangles[i].b + 1];
    ++w.fanStart[triangles[i].c + 1];
  }
  for (int v = 0; v < n; ++v) w.fanStart[v + 1] += w.fanStart[v];
  w.fans.resize(static_cast<size_t>(w.fanStart[n]));
  // Filled back to front so that each list ends up ascending.
  w.fanEnd.assign(w.fanStart.begin() + 1, w.fanStart.end());
  for (int i = t - 1; i >= 0; --i) {
    if (w.triangleGone[i]) continue;
    w.fans[--w.fanEnd[triangles[i].c]] = i;
    w.fans[--w.fanEnd[triangles[i].b]] = i;
    w.fans[--w.fanEnd[triangles[i].a]] = i;
  }
}

// A vertex lies on the border when fewer than three triangles meet there or
// one of its edges belongs to a single entry of its list.
void LabelBorder(const Index3i* triangles, int n, FrameMeshWork& w) {
  w.labels.assign(static_cast<size_t>(n), 0);
  for (int v = 0; v < n; ++v) {
    const int32_t* fan = w.fans.data() + w.fanStart[v];
    const int count = w.fanStart[v + 1] - w.fanStart[v];
    bool border = count < 3;
    for (int i = 0; i < count && !border; ++i) {
      const Index3i& tri = triangles[fan[i]];
      for (int32_t other : {tri.a, tri.b, tri.c}) {
        if (other == v) continue;
        bool shared = false;
        for (int j = 0; j < count && !shared; ++j) shared = j != i && HasCorner(triangles[fan[j]], other);
        if (!shared) {
          border = true;
          break;
        }
      }
    }
    w.labels[v] = border ? 1 : 0;
  }
}

// One pass moving each interior vertex of more than one triangle to the
// area-weighted mean of its triangles' centroids; vertices moved earlier in
// the pass count at their new places, the weights at the pass's start.
void AveragePass(const Index3i* triangles, int t, int n, FrameMeshWork& w) {
  Point3f* p = w.positions.data();
  w.weights.resize(static_cast<size_t>(t));
  for (int i = 0; i < t; ++i) w.weights[i] = DoubleArea(p, triangles[i]);
  for (int v = 0; v < n; ++v) {
    const int count = w.fanStart[v + 1] - w.fanStart[v];
    if (w.labels[v] != 0 || count <= 1) continue;
    const int32_t* fan = w.fans.data() + w.fanStart[v];
    double weightSum = 0.0;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int k = 0; k < count; ++k) {
      const Index3i& tri = triangles[fan[k]];
      const float weight = w.weights[fan[k]];
      weightSum += weight;
      sx += weight * (p[tri.a].x + p[tri.b].x + p[tri.c].x);
      sy += weight * (p[tri.a].y + p[tri.b].y + p[tri.c].y);
      sz += weight * (p[tri.a].z + p[tri.b].z + p[tri.c].z);
    }
    if (weightSum == 0.0) continue;
    p[v] = {static_cast<float>(sx / (3.0 * weightSum)), static_cast<float>(sy / (3.0 * weightSum)),
            static_cast<float>(sz / (3.0 * weightSum))};
  }
}

// Drops the vertices facing away from the camera with their triangles. The
// corners of those triangles become border vertices when labels exist.
void DropVerticesFacingAway(const Index3i* triangles, int t, int n, bool haveLabels, FrameMeshWork& w) {
  w.vertexGone.assign(static_cast<size_t>(n), 0);
  for (int v = 0; v < n; ++v) w.vertexGone[v] = static_cast<double>(w.normals[v].z) > kFacingCameraNormalZ;
  for (int i = 0; i < t; ++i) {
    const Index3i& tri = triangles[i];
    if (!w.vertexGone[tri.a] && !w.vertexGone[tri.b] && !w.vertexGone[tri.c]) continue;
    w.triangleGone[i] = 1;
    if (haveLabels) w.labels[tri.a] = w.labels[tri.b] = w.labels[tri.c] = 1;
  }
}

// One border ring: every live triangle with a border corner goes, and its
// corners become border vertices.
void ErodeRing(const Index3i* triangles, int t, FrameMeshWork& w) {
  std::vector<int32_t>& ring = w.queue;
  ring.clear();
  for (int i = 0; i < t; ++i) {
    const Index3i& tri = triangles[i];
    if (!w.triangleGone[i] && (w.labels[tri.a] || w.labels[tri.b] || w.labels[tri.c])) ring.push_back(i);
  }
  for (int32_t i : ring) {
    const Index3i& tri = triangles[i];
    w.triangleGone[i] = 1;
    w.labels[tri.a] = w.labels[tri.b] = w.labels[tri.c] = 1;
  }
}

// The live triangle across the edge from start to end of triangle i: the
// first other one in start's list that also holds end.
int32_t AcrossEdge(const Index3i* triangles, const FrameMeshWork& w, int32_t i, int32_t start, int32_t end) {
  for (int32_t k = w.fanStart[start]; k < w.fanStart[start + 1]; ++k) {
    const int32_t other = w.fans[k];
    if (other != i && HasCorner(triangles[other], end)) return other;
  }
  return -1;
}

// Removes the pieces whose breadth-first walk over edge neighbours, counted
// with its closing step, stays below the limit. True when any went.
bool RemoveSmallPieces(const Index3i* triangles, int t, FrameMeshWork& w) {
  w.piece.assign(static_cast<size_t>(t), -1);
  w.walked.assign(static_cast<size_t>(t), -1);
  w.pieceCounts.clear();
  for (int start = 0; start < t; ++start) {
    if (w.triangleGone[start] || w.piece[start] >= 0) continue;
    const int32_t id = static_cast<int32_t>(w.pieceCounts.size());
    w.queue.clear();
    w.queue.push_back(start);
    w.walked[start] = id;
    for (size_t head = 0; head < w.queue.size(); ++head) {
      const int32_t i = w.queue[head];
      w.piece[i] = id;
      const Index3i& tri = triangles[i];
      for (int32_t next :
           {AcrossEdge(triangles, w, i, tri.a, tri.b), AcrossEdge(triangles, w, i, tri.b, tri.c),
            AcrossEdge(triangles, w, i, tri.c, tri.a)}) {
        if (next < 0 || w.walked[next] == id) continue;
        w.walked[next] = id;
        w.queue.push_back(next);
      }
    }
    w.pieceCounts.push_back(static_cast<int32_t>(w.queue.size()) + 1);
  }
  bool removed = false;
  for (int i = 0; i < t; ++i) {
    if (w.triangleGone[i] || w.pieceCounts[w.piece[i]] >= kFramePieceLimit) continue;
    w.triangleGone[i] = 1;
    removed = true;
  }
  return removed;
}

}  // namespace

int BuildFrameMesh(const float* points, const unsigned char* colours, int n, const Index3i* triangles, int t,
                   int averagingPasses, int erosionPasses, FrameMeshWork* work, TriangleMesh* mesh) {
  FrameMeshWork& w = *work;
  const Point3f* grid = reinterpret_cast<const Point3f*>(points);
  w.positions.assign(grid, grid + n);
  w.normals.resize(static_cast<size_t>(n));
  w.triangleGone.assign(static_cast<size_t>(t), 0);
  ListFans(triangles, t, n, w);
  const bool haveLabels = averagingPasses > 0 && n > 0;
  if (haveLabels) LabelBorder(triangles, n, w);
  for (int pass = 0; pass < averagingPasses; ++pass) AveragePass(triangles, t, n, w);
  ComputeVertexNormals(w.positions.data(), n, triangles, t, w.normals.data());
  DropVerticesFacingAway(triangles, t, n, haveLabels, w);
  const int liveVertices = n - static_cast<int>(std::count(w.vertexGone.begin(), w.vertexGone.end(), 1));
  if (erosionPasses > 0 && liveVertices > 0) {
    // Without averaging nothing has labelled the border yet: it is labelled
    // on what the deletion left.
    if (!haveLabels) {
      ListFans(triangles, t, n, w);
      LabelBorder(triangles, n, w);
    }
    for (int pass = 0; pass < erosionPasses; ++pass) ErodeRing(triangles, t, w);
  }
  ListFans(triangles, t, n, w);
  const bool piecesRemoved = RemoveSmallPieces(triangles, t, w);

  // Vertices without live triangles go (a lone vertex would be fused with
  // the made-up normal of a vertex without triangles); the survivors keep
  // their order.
  std::vector<int32_t>& renumber = w.renumber;
  renumber.assign(static_cast<size_t>(n), -1);
  for (int i = 0; i < t; ++i) {
    if (w.triangleGone[i]) continue;
    renumber[triangles[i].a] = renumber[triangles[i].b] = renumber[triangles[i].c] = 0;
  }
  int kept = 0, isolated = 0;
  for (int v = 0; v < n; ++v) {
    if (w.vertexGone[v]) continue;
    if (renumber[v] < 0) {
      ++isolated;
      continue;
    }
    renumber[v] = kept++;
  }
  int keptTriangles = 0;
  for (int i = 0; i < t; ++i) keptTriangles += w.triangleGone[i] ? 0 : 1;

  Point3f* vertices = mesh->NewVertexBuffer(kept);
  ColorRGB* colour = colours != nullptr ? mesh->NewColorBuffer() : nullptr;
  Index3i* out = mesh->NewTriangleBuffer(keptTriangles);
  // The mesh answers a failed allocation with null; the frame is dropped.
  if ((kept > 0 && (vertices == nullptr || (colours != nullptr && colour == nullptr))) ||
      (keptTriangles > 0 && out == nullptr)) {
    throw std::bad_alloc();
  }
  const ColorRGB* gridColours = reinterpret_cast<const ColorRGB*>(colours);
  for (int v = 0; v < n; ++v) {
    if (w.vertexGone[v] || renumber[v] < 0) continue;
    vertices[renumber[v]] = w.positions[v];
    if (colour != nullptr) colour[renumber[v]] = gridColours[v];
  }
  int k = 0;
  for (int i = 0; i < t; ++i) {
    if (w.triangleGone[i]) continue;
    out[k++] = {renumber[triangles[i].a], renumber[triangles[i].b], renumber[triangles[i].c]};
  }
  mesh->SetVertexNumber(kept);
  mesh->SetTriangleNumber(keptTriangles);
  mesh->GenerateNormal();
  // When pieces went, their removal took the vertices left without triangles
  // along; otherwise the last step finds them.
  return piecesRemoved ? 0 : isolated;
}

/*
 * Smooths a mesh's vertices in place by repeated passes of Laplacian averaging with a per-vertex
 * correction term. Vertices whose boundary label is non-zero, or that have fewer than two
 * neighbours, never move. The neighbour lists of the others are gathered once into flat arrays
 * before any pass. Each pass works on copies of the positions, so the mesh is written only after
 * the last pass, together with the mean distance the vertices moved.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "guarded_call.h"
#include "tarvel3d/mesh_edits.h"

namespace {

// The neighbours of every vertex that HC smoothing moves (label 0, more than
// one neighbour), gathered once: the topology does not change between passes.
struct MovableNeighbourhoods {
  std::vector<int> vertices;  // ascending
  // The neighbours of vertices[k] run from neighbours[offsets[k]] up to, but not including,
  // neighbours[offsets[k+1]].
  std::vector<int> offsets;   // vertices.size() + 1 entries into neighbours
  std::vector<int> neighbours;
};

MovableNeighbourhoods GatherNeighbourhoods(TriangleMesh* mesh, const unsigned char* labels, int vertexCount) {
  MovableNeighbourhoods hoods;
  hoods.offsets.push_back(0);
  for (int v = 0; v < vertexCount; ++v) {
    if (labels[v] != 0) continue;
    int count = 0;
    const int* around = mesh->GetNeighborPoints(v, &count);
    // A query that found no memory would leave the vertex where it is
    // without a word; nothing has moved yet.
    if (around == nullptr) throw std::bad_alloc();
    // Skipping vertices with 0 or 1 neighbours keeps every divisor in RunPass at 2 or more.
    if (count <= 1) continue;
    hoods.vertices.push_back(v);
    hoods.neighbours.insert(hoods.neighbours.end(), around, around + count);
    hoods.offsets.push_back(static_cast<int>(hoods.neighbours.size()));
  }
  return hoods;
}

void RunPass(const MovableNeighbourhoods& hoods, float beta, std::vector<Point3f>& p, std::vector<Point3f>& q,
             std::vector<Point3f>& b) {
  // q keeps the positions from the start of the pass, while p receives the averages.
  q = p;
  const size_t movable = hoods.vertices.size();
  for (size_t k = 0; k < movable; ++k) {
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int n = hoods.offsets[k]; n < hoods.offsets[k + 1]; ++n) {
      const Point3f& o = q[hoods.neighbours[n]];
      sx += o.x;
      sy += o.y;
      sz += o.z;
    }
    const int count = hoods.offsets[k + 1] - hoods.offsets[k];
    // Example: neighbours at x = 0 and x = 4 put the vertex at x = 2.
    p[hoods.vertices[k]] = {static_cast<float>(sx / count), static_cast<float>(sy / count),
                            static_cast<float>(sz / count)};
  }
  // The correction keeps what it had from the earlier passes: it starts from
  // b[v], not from the vertex's own displacement.
  for (size_t k = 0; k < movable; ++k) {
    // Reads the neighbours' averaged positions, so it must run after the first loop finishes and
    // before the third loop moves those positions.
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;
    for (int n = hoods.offsets[k]; n < hoods.offsets[k + 1]; ++n) {
      const int o = hoods.neighbours[n];
      dx += p[o].x - q[o].x;
      dy += p[o].y - q[o].y;
      dz += p[o].z - q[o].z;
    }
    const float count = static_cast<float>(hoods.offsets[k + 1] - hoods.offsets[k]);
    Point3f& bv = b[hoods.vertices[k]];
    bv = {(bv.x + dx) / count, (bv.y + dy) / count, (bv.z + dz) / count};
  }
  const double keep = 1.0 - beta;
  for (size_t k = 0; k < movable; ++k) {
    const int v = hoods.vertices[k];
    Point3f& pv = p[v];
    // Pulls the average back toward the pass's starting position: with pv.x = 2, q[v].x = 1 and
    // beta = 0.5, px = 1.5, and then b[v].x * 0.5 is added.
    const float px = pv.x - (pv.x - q[v].x) * beta;
    const float py = pv.y - (pv.y - q[v].y) * beta;
    const float pz = pv.z - (pv.z - q[v].z) * beta;
    pv = {static_cast<float>(px + b[v].x * keep), static_cast<float>(py + b[v].y * keep),
          static_cast<float>(pz + b[v].z * keep)};
  }
}

bool SmoothMesh(TriangleMesh* mesh, int iterations, float beta, float* meanShift) {
  const unsigned char* labels = mesh->GetBoundaryBuffer();
  // Existing labels are reused; when none exist and none can be made, nothing moves and false is
  // returned.
  if (labels == nullptr) labels = mesh->LabelBoundaryVertex();
  if (labels == nullptr) return false;
  int vertexCount = 0;
  Point3f* vertices = mesh->GetVertexBuffer(&vertexCount);
  const MovableNeighbourhoods hoods = GatherNeighbourhoods(mesh, labels, vertexCount);
  std::vector<Point3f> p(vertices, vertices + vertexCount);
  std::vector<Point3f> q;
  std::vector<Point3f> b(vertexCount, Point3f{0.0f, 0.0f, 0.0f});
  for (int pass = 0; pass < iterations; ++pass) RunPass(hoods, beta, p, q, b);

  double total = 0.0;
  // Vertices that never move add zero to the total, yet still count in the mean.
  for (int v = 0; v < vertexCount; ++v) {
    const float dx = p[v].x - vertices[v].x, dy = p[v].y - vertices[v].y, dz = p[v].z - vertices[v].z;
    total += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  if (meanShift != nullptr) *meanShift = static_cast<float>(total / vertexCount);
  std::copy(p.begin(), p.end(), vertices);
  return true;
}

}  // namespace

bool HC_Laplacian_SmoothMesh(TriangleMesh* mesh, int iterations, float /*alpha*/, float beta,
                             float* meanShift) {
  if (mesh == nullptr) return false;
  return ulvo::GuardedCall("HC_Laplacian_SmoothMesh", false,
                           [&] { return SmoothMesh(mesh, iterations, beta, meanShift); });
}

#include "mesh/edits/hole_triangulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <vector>

#include "mesh/edits/segment_geometry.h"
#include "mesh/edits/split_candidates.h"
#include "mesh/triangle_mesh_context.h"

namespace {

// Splitting degenerate or self-intersecting loops need not converge: a
// diagonal may insert points and give back loops as long as the one split.
// And loops whose scores are all NaN (coincident, overflowing or underflowing
// points) are cut one ear at a time, ranking about m^3 / 6 pairs. Past these
// bounds the hole is given up. Honest holes stay far below them: a round
// hole of m vertices takes about m^2 / 8 points, a split depth under m and
// some 30 m^2 ranked pairs at m = 600.
constexpr int64_t kMinNewPointsPerHole = 4096;                // points
constexpr int64_t kMaxNewPointsPerHole = 1 << 24;             // points
constexpr int kSplitDepthAllowance = 256;                     // splits beyond the loop's vertex count
constexpr int64_t kRankedPairsPerSquaredVertex = 128;         // pairs per m^2
constexpr int64_t kMinRankedPairsPerHole = int64_t{1} << 24;  // pairs
constexpr int64_t kMaxRankedPairsPerHole = int64_t{1} << 33;  // pairs

// A diagonal may pass no closer to a loop edge than a tenth of that edge's
// length (compared squared).
constexpr double kClearanceSquaredFraction = 0.01;

// Appending vertices or triangles marks the adjacency table stale, and the
// next query would rebuild it for the whole mesh: once per hole, which makes
// filling many holes quadratic. While the vertex capacity holds, the table
// is carried over the append and takes the new triangles in place.
class TableCarry {
 public:
  explicit TableCarry(TriangleMesh* mesh)
      : record_(MeshRecord(mesh->GetContext())),
        used_(record_->vertexTrianglesUsed),
        capacity_(record_->vertexCapacity) {}

  // firstNewTriangle: the triangles from there on were appended.
  void Restore(int firstNewTriangle) {
    if (used_ != 0 && record_->vertexCapacity == capacity_) {
      ExtendVertexTriangleTable(record_, used_, firstNewTriangle);
    }
  }

 private:
  TriangleMeshContext* record_;
  const int32_t used_;
  const int32_t capacity_;
};

// The triangles of a loop vertex. A loop vertex has triangles, so no list
// means the query found no memory: an answer of "none" would be taken as
// the truth.
const int* LoopVertexFan(TriangleMesh* mesh, int vertex, int* count) {
  const int* fan = mesh->GetTriangles(vertex, count);
  if (fan == nullptr) throw std::bad_alloc();
  return fan;
}

// A loop still to triangulate: its vertices lie in the pool at offset.
struct PendingLoop {
  int offset;
  int length;
  int depth;
};

class HoleSplitter {
 public:
  HoleSplitter(TriangleMesh* mesh, bool subdivide, const HoleFillLimits& limits)
      : mesh_(mesh), subdivide_(subdivide), limits_(limits) {}

  // False when the hole is given up; the caller then drops what was added.
  bool Run(const int* loop, int m) {
    pool_.assign(loop, loop + m);
    stack_.push_back({0, m, 0});
    triangles_.reserve(m);
    // Loops are handled last in, first out; every pushed loop has at least
    // 3 vertices, so the top is always the next one to work on.
    while (!stack_.empty()) {
      const PendingLoop top = stack_.back();
      stack_.pop_back();
      current_.assign(pool_.begin() + top.offset, pool_.begin() + top.offset + top.length);
      pool_.resize(top.offset);
      if (top.length == 3) {
        triangles_.push_back({current_[2], current_[1], current_[0]});
      } else if (!Split(top.depth)) {
        return false;
      }
    }
    return true;
  }

  const std::vector<Index3i>& triangles() const { return triangles_; }

 private:
  bool Split(int depth) {
    const int* L = current_.data();
    const int m = static_cast<int>(current_.size());
    pairsRanked_ += static_cast<int64_t>(m) * (m - 1) / 2;
    if (pairsRanked_ > limits_.rankedPairs) return false;
    const Point3f* p = mesh_->GetVertexBuffer(nullptr);
    float perimeter = 0.0f;
    const int k = RankSplitCandidates(p, L, m, firsts_.data(), seconds_.data(), kSplitCandidateCapacity,
                                      &perimeter, &scratch_);
    if (k <= 0) return false;
    if (!meanEdgeSet_) {
      meanEdge_ = perimeter / static_cast<float>(m);
      meanEdgeSet_ = true;
    }
    const int chosen = Choose(k, L, m);
    const int i = firsts_[chosen];
    const int j = seconds_[chosen];

    int n = 0;
    if (j - i > 2 && k > 1 && subdivide_ && !PointsOnDiagonal(p[L[i]], p[L[j]], &n)) return false;
    const int first = n > 0 ? AppendDiagonalPoints(L[i], L[j], n) : 0;

    // Side A: L[i] .. L[j], back along the diagonal's new points.
    if (j - i == 2) {
      triangles_.push_back({L[j], L[i + 1], L[i]});
    } else {
      if (!Push(depth + 1)) return false;
      pool_.insert(pool_.end(), L + i, L + j + 1);
      for (int q = n - 1; q >= 0; --q) pool_.push_back(first + q);
      Close();
    }
    // Side B: L[j] .. L[m-1], L[0] .. L[i], out along the new points. Pushed
    // last, so it is handled first.
    if ((m - j) + (i + 1) == 3 && n == 0) {
      if (i == 1) {
        triangles_.push_back({L[j], L[1], L[0]});
      } else {
        triangles_.push_back({L[m - 1], L[m - 2], L[0]});
      }
    } else {
      if (!Push(depth + 1)) return false;
      pool_.insert(pool_.end(), L, L + i + 1);
      for (int q = 0; q < n; ++q) pool_.push_back(first + q);
      pool_.insert(pool_.end(), L + j, L + m);
      Close();
    }
    return true;
  }

  // Candidate index of the diagonal to split along: the ranked choice, unless
  // its two ends already share an edge of the mesh (across a pinch, an
  // island or a neighbouring patch). Splitting there would give that edge a
  // third and fourth triangle, which the clean-up after filling deletes,
  // opening the hole again, and again on every later fill. Then the first
  // listed candidate that is no mesh edge is taken, one that passes the
  // normal and clearance tests first; when every listed one is, the ranked
  // choice stands.
  int Choose(int k, const int* L, int m) {
    const int ranked = ChooseRanked(k, L, m);
    if (!IsMeshEdge(L[firsts_[ranked]], L[seconds_[ranked]])) return ranked;
    const int listed = static_cast<int>(std::min<int64_t>(int64_t{m} * (m - 3) / 2, kSplitCandidateCapacity));
    for (int c = 0; c < listed; ++c) {
      if (!IsMeshEdge(L[firsts_[c]], L[seconds_[c]]) &&
          TestSplitNormals(mesh_, L, m, firsts_[c], seconds_[c]) &&
          HasClearance(L, m, firsts_[c], seconds_[c])) {
        return c;
      }
    }
    for (int c = 0; c < listed; ++c) {
      if (!IsMeshEdge(L[firsts_[c]], L[seconds_[c]])) return c;
    }
    return ranked;
  }

  // Whether vertices a and b are corners of one triangle of the mesh.
  bool IsMeshEdge(int a, int b) {
    int count = 0;
    const int* fan = LoopVertexFan(mesh_, a, &count);
    const Index3i* tris = mesh_->GetTriangleBuffer(nullptr);
    for (int t = 0; t < count; ++t) {
      const Index3i& tri = tris[fan[t]];
      if (tri.a == b || tri.b == b || tri.c == b) return true;
    }
    return false;
  }

  // The ranked choice: k = 1: the first candidate; k = 2: the first when its
  // normal test passes, else the second; k >= 3: the first that passes the
  // normal and clearance tests, else the first.
  int ChooseRanked(int k, const int* L, int m) {
    if (k == 2) return TestSplitNormals(mesh_, L, m, firsts_[0], seconds_[0]) ? 0 : 1;
    if (k >= 3) {
      for (int c = 0; c < k; ++c) {
        if (TestSplitNormals(mesh_, L, m, firsts_[c], seconds_[c]) &&
            HasClearance(L, m, firsts_[c], seconds_[c])) {
          return c;
        }
      }
    }
    return 0;
  }

  bool HasClearance(const int* L, int m, int i, int j) const {
    const Point3f* p = mesh_->GetVertexBuffer(nullptr);
    const LineSegment diagonal = {p[L[i]], p[L[j]]};
    for (int o = 0; o < m; ++o) {
      const int o1 = (o + 1) % m;
      if (o == i || o == j || o1 == i || o1 == j) continue;
      const LineSegment edge = {p[L[o]], p[L[o1]]};
      float s = 0.0f, t = 0.0f, d2 = 0.0f;
      ClosestPointsOnSegments(diagonal, edge, &s, &t, &d2);
      const float ex = edge.end.x - edge.start.x, ey = edge.end.y - edge.start.y,
                  ez = edge.end.z - edge.start.z;
      const float edgeLength2 = ex * ex + ey * ey + ez * ez;
      if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f && kClearanceSquaredFraction * edgeLength2 > d2) {
        return false;
      }
    }
    return true;
  }

  // n = trunc(|diagonal| / g). A mean edge that is zero, negative or not
  // finite (coincident or huge coordinates) inserts nothing; false when the
  // hole's point budget would be exceeded.
  bool PointsOnDiagonal(const Point3f& a, const Point3f& b, int* n) {
    *n = 0;
    if (!std::isfinite(meanEdge_) || !(meanEdge_ > 0.0f)) return true;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float ratio = std::sqrt(dx * dx + dy * dy + dz * dz) / meanEdge_;
    if (std::isnan(ratio)) return true;
    const double room = static_cast<double>(limits_.newPoints - pointsAdded_);
    if (static_cast<double>(ratio) >= room + 1.0) return false;
    *n = static_cast<int>(ratio);
    pointsAdded_ += *n;
    return true;
  }

  // Appends n points evenly spaced strictly between vertices a and b, with
  // interpolated normals, texture coordinates and colours where the mesh has
  // them; returns the first new index (nearest a).
  int AppendDiagonalPoints(int a, int b, int n) {
    const Point3f* p = mesh_->GetVertexBuffer(nullptr);
    const Point3f* normals = mesh_->GetNormalBuffer();
    const Point2f* texcoords = mesh_->GetTexcoordBuffer();
    const ColorRGB* colors = mesh_->GetColorBuffer();
    newPoints_.resize(n);
    newNormals_.resize(normals != nullptr ? n : 0);
    newTexcoords_.resize(texcoords != nullptr ? n : 0);
    newColors_.resize(colors != nullptr ? n : 0);
    for (int q = 0; q < n; ++q) {
      const float t = static_cast<float>(q + 1) / static_cast<float>(n + 1);
      const float s = 1.0f - t;
      newPoints_[q] = {s * p[a].x + t * p[b].x, s * p[a].y + t * p[b].y, s * p[a].z + t * p[b].z};
      if (normals != nullptr) {
        // Not renormalised: the normal test only weighs directions.
        newNormals_[q] = {s * normals[a].x + t * normals[b].x, s * normals[a].y + t * normals[b].y,
                          s * normals[a].z + t * normals[b].z};
      }
      if (texcoords != nullptr) {
        newTexcoords_[q] = {s * texcoords[a].u + t * texcoords[b].u, s * texcoords[a].v + t * texcoords[b].v};
      }
      if (colors != nullptr) {
        auto mix = [s, t](uint8_t x, uint8_t y) {
          return static_cast<uint8_t>(static_cast<int>(s * x + t * y));
        };
        newColors_[q] = {mix(colors[a].b, colors[b].b), mix(colors[a].g, colors[b].g),
                         mix(colors[a].r, colors[b].r)};
      }
    }
    // AddPoints may move every per-vertex array: fetch them again after it.
    TableCarry carry(mesh_);
    const int first = mesh_->AddPoints(newPoints_.data(), n);
    // A failed append answers -1: the attributes below would land before
    // the arrays' start.
    if (first < 0) throw std::bad_alloc();
    int triangleCount = 0;
    mesh_->GetTriangleBuffer(&triangleCount);
    carry.Restore(triangleCount);
    if (Point3f* grown = mesh_->GetNormalBuffer(); grown != nullptr && !newNormals_.empty()) {
      std::copy(newNormals_.begin(), newNormals_.end(), grown + first);
    }
    if (Point2f* grown = mesh_->GetTexcoordBuffer(); grown != nullptr && !newTexcoords_.empty()) {
      std::copy(newTexcoords_.begin(), newTexcoords_.end(), grown + first);
    }
    if (ColorRGB* grown = mesh_->GetColorBuffer(); grown != nullptr && !newColors_.empty()) {
      std::copy(newColors_.begin(), newColors_.end(), grown + first);
    }
    return first;
  }

  // Opens a new loop at the end of the pool; false past the depth limit.
  bool Push(int depth) {
    if (depth > limits_.splitDepth) return false;
    stack_.push_back({static_cast<int>(pool_.size()), 0, depth});
    return true;
  }
  void Close() { stack_.back().length = static_cast<int>(pool_.size()) - stack_.back().offset; }

  TriangleMesh* mesh_;
  const bool subdivide_;
  const HoleFillLimits limits_;
  int64_t pointsAdded_ = 0;
  int64_t pairsRanked_ = 0;
  float meanEdge_ = 0.0f;
  bool meanEdgeSet_ = false;
  std::vector<int> pool_;
  std::vector<PendingLoop> stack_;
  std::vector<int> current_;
  std::vector<Index3i> triangles_;
  std::array<int, kSplitCandidateCapacity> firsts_{};
  std::array<int, kSplitCandidateCapacity> seconds_{};
  SplitRankingScratch scratch_;
  std::vector<Point3f> newPoints_;
  std::vector<Point3f> newNormals_;
  std::vector<Point2f> newTexcoords_;
  std::vector<ColorRGB> newColors_;
};

// Whether every triangle of patch has the corners of a triangle the mesh
// already has, in either orientation. Such a patch closes no hole: its loop
// is the border of those very triangles (a lone triangle's loop is itself),
// and the clean-up after filling would delete the patch and the triangles
// it repeats together.
bool RepeatsMeshTriangles(TriangleMesh* mesh, const std::vector<Index3i>& patch) {
  const auto sorted = [](const Index3i& t) {
    std::array<int32_t, 3> corners = {t.a, t.b, t.c};
    std::sort(corners.begin(), corners.end());
    return corners;
  };
  for (const Index3i& t : patch) {
    int count = 0;
    const int* fan = LoopVertexFan(mesh, t.a, &count);
    const Index3i* tris = mesh->GetTriangleBuffer(nullptr);
    const auto corners = sorted(t);
    bool repeated = false;
    for (int k = 0; k < count && !repeated; ++k) repeated = sorted(tris[fan[k]]) == corners;
    if (!repeated) return false;
  }
  return true;
}

}  // namespace

HoleFillLimits DefaultHoleFillLimits(int m) {
  HoleFillLimits limits;
  limits.newPoints = std::clamp(static_cast<int64_t>(m) * m, kMinNewPointsPerHole, kMaxNewPointsPerHole);
  limits.splitDepth = m + kSplitDepthAllowance;
  limits.rankedPairs =
      std::clamp(kRankedPairsPerSquaredVertex * m * m, kMinRankedPairsPerHole, kMaxRankedPairsPerHole);
  return limits;
}

HoleTriangulation TriangulateHoleLoop(TriangleMesh* mesh, const int* loop, int m, bool subdivide,
                                      const HoleFillLimits& limits) {
  HoleTriangulation result;
  mesh->GetVertexBuffer(&result.firstNewVertex);
  if (m < 3) return result;
  bool done = false;
  try {
    HoleSplitter splitter(mesh, subdivide, limits);
    done = splitter.Run(loop, m);
    int vertexCount = 0;
    mesh->GetVertexBuffer(&vertexCount);
    // A patch with inserted points has triangles no mesh triangle can repeat.
    if (done && vertexCount == result.firstNewVertex && RepeatsMeshTriangles(mesh, splitter.triangles())) {
      done = false;
    }
    if (done) {
      const std::vector<Index3i>& triangles = splitter.triangles();
      TableCarry carry(mesh);
      const int first =
          mesh->AddTriangles(const_cast<Index3i*>(triangles.data()), static_cast<int>(triangles.size()));
      if (first < 0) throw std::bad_alloc();
      carry.Restore(first);
      result.triangles = static_cast<int>(triangles.size());
    }
  } catch (const std::bad_alloc&) {
    done = false;
    result.outOfMemory = true;
  } catch (const std::exception&) {
    done = false;
  }
  int vertexCount = 0;
  mesh->GetVertexBuffer(&vertexCount);
  if (!done) {
    // A given-up hole leaves nothing behind: its points have no triangles yet
    // and sit at the end of the vertex array.
    if (vertexCount > result.firstNewVertex) {
      TableCarry carry(mesh);
      mesh->SetVertexNumber(result.firstNewVertex);
      int triangleCount = 0;
      mesh->GetTriangleBuffer(&triangleCount);
      carry.Restore(triangleCount);
    }
    return result;
  }
  result.newVertices = vertexCount - result.firstNewVertex;
  return result;
}

int FillHoleLoop(TriangleMesh* mesh, const int* loop, int m, bool subdivide) {
  const HoleTriangulation hole = TriangulateHoleLoop(mesh, loop, m, subdivide, DefaultHoleFillLimits(m));
  if (hole.newVertices > 0 && mesh->GetNormalBuffer() != nullptr) mesh->GenerateNormal();
  return hole.triangles;
}

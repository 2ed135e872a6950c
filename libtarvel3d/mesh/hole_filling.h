#pragma once

// The pieces of hole filling. Internal to the library; exported only so that
// the tests can reach them.
#include <cstdint>
#include <functional>
#include <vector>

#include "tarvel3d/export.h"
#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

struct LineSegment {
  Point3f start;
  Point3f end;
};

// Number of ranked split candidates FillHoleLoop asks for.
constexpr int kSplitCandidateCapacity = 100;

// Traces and fills every boundary loop of 3 to maxLoopVertices vertices that
// starts at an original boundary vertex, passing over those vertices again
// until a pass fills nothing (a loop given up is not tried again after the
// first pass); returns the number of triangles added. Labels and normals come
// out as a full relabel and renormalisation would leave them.
TARVEL3D_API int FillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices);

// Extends loop, whose last entry is a boundary vertex, along the boundary
// edges (in their triangles' direction) until it closes; on success loop
// holds exactly the closed loop. False when the walk dead-ends or closes on
// fewer than 3 vertices.
TARVEL3D_API bool TraceBoundaryLoop(TriangleMesh* mesh, std::vector<int>* loop);

// Triangulates one loop of m vertices by recursive splitting along ranked
// diagonals, inserting vertices on long diagonals when subdivide is set.
// Returns the number of triangles appended; 0 when the hole was given up
// (then no triangle and no vertex of it stays in the mesh).
TARVEL3D_API int FillHoleLoop(TriangleMesh* mesh, const int* loop, int m, bool subdivide);

// Ranks up to capacity vertex pairs (i < j, not adjacent along the loop) by
// how much shorter the diagonal is than the shorter way along the loop.
// firsts/seconds receive i/j in rank order and perimeter the loop's length.
// Returns the number of leading candidates whose score exceeds 1.01 (at
// least 1), 0 when no pair exists, -1 when scratch memory runs out.
TARVEL3D_API int FindSplitCandidates(const Point3f* points, const int* loop, int m, int* firsts, int* seconds,
                                     int capacity, float* perimeter);

// False when the patch of either side of the diagonal loop[i]-loop[j] would
// face against the mesh's vertex normals on average; true without normals.
TARVEL3D_API bool TestSplitNormals(TriangleMesh* mesh, const int* loop, int m, int i, int j);

// Parameters s (on a) and t (on b) of the closest points of the two
// segments' lines, unclamped, and their squared distance d2.
TARVEL3D_API void ClosestPointsOnSegments(const LineSegment& a, const LineSegment& b, float* s, float* t,
                                          float* d2);

// Parameter of the projection of p on the segment's line (0 for a segment
// of zero length).
TARVEL3D_API void ProjectPointOnSegment(const Point3f& p, const LineSegment& segment, float* s);

// Recomputes the boundary labels and/or the normals of the listed vertices
// from their triangle fans, bit for bit as LabelBoundaryVertex and
// GenerateNormal over the whole mesh would. Lets hole filling update only
// what a filled hole touched.
TARVEL3D_API void RefreshVertexFans(TriangleMesh* mesh, const std::vector<int>& vertices, bool labels,
                                    bool normals);

// Between the hole-filling files only.

// What one triangulated hole left in the mesh.
struct HoleTriangulation {
  int triangles = 0;       // triangles appended (0: the hole was given up)
  int firstNewVertex = 0;  // vertices from here on were inserted for it
  int newVertices = 0;
};

// Called after each hole FillBoundaryLoops tried, once labels and normals
// have been brought up to date; lets the tests watch the hole-by-hole state.
using HoleFilledObserver = std::function<void(const std::vector<int>& loop, const HoleTriangulation& hole)>;

// FillBoundaryLoops reporting each hole to observer.
TARVEL3D_API int FillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices,
                                   const HoleFilledObserver& observer);

// Bounds past which a hole is given up, so that filling ends on degenerate
// and self-intersecting loops.
struct HoleFillLimits {
  int64_t newPoints;    // vertices inserted for the hole
  int splitDepth;       // nesting of splits
  int64_t rankedPairs;  // vertex pairs ranked over all splits (the work)
};

// The limits for a loop of m vertices: far above what honest holes need.
TARVEL3D_API HoleFillLimits DefaultHoleFillLimits(int m);

// FillHoleLoop without the normal regeneration, so the caller can update only
// what the hole touched.
TARVEL3D_API HoleTriangulation TriangulateHoleLoop(TriangleMesh* mesh, const int* loop, int m, bool subdivide,
                                                   const HoleFillLimits& limits);

// Walks boundary edges from a start vertex. Reuses its scratch across walks
// and remembers, until Forget, which vertices lead to no fillable loop.
class BoundaryLoopTracer {
 public:
  explicit BoundaryLoopTracer(TriangleMesh* mesh) : mesh_(mesh) {}

  // TraceBoundaryLoop semantics on path (last entry = start of the walk).
  bool Trace(std::vector<int>* path);

  // Traces from start into loop; false when the walk from start closes on no
  // loop of 3 to maxLoopVertices vertices, or reaches a vertex known to.
  bool TraceFillable(int start, int maxLoopVertices, std::vector<int>* loop);

  // A hole on this loop was given up: its vertices need not start another
  // walk until the triangles change.
  void GiveUp(const std::vector<int>& loop);

  // The mesh's triangles changed: what was known about walks is void.
  void Forget() { ++epoch_; }

 private:
  enum class Walk { kClosed, kDeadEnd, kTooShort, kKnownUnfillable };
  // Extends path until it closes; loopStart receives the index in path at
  // which the closed loop begins.
  Walk Extend(std::vector<int>* path, int* loopStart, bool useMemo);
  int NextBoundaryVertex(int v);
  void GrowScratch();

  TriangleMesh* mesh_;
  std::vector<int> position_;         // index in the current path, or -1
  std::vector<int> unfillableEpoch_;  // == epoch_: leads to no fillable loop
  int epoch_ = 1;
};

// RefreshVertexFans keeping its scratch across calls.
class VertexFanRefresher {
 public:
  explicit VertexFanRefresher(TriangleMesh* mesh) : mesh_(mesh) {}
  void Refresh(const std::vector<int>& vertices, bool labels, bool normals);

 private:
  TriangleMesh* mesh_;
  std::vector<int> fanTriangles_;
  std::vector<int> localIndex_;  // per mesh vertex, -1 outside the current fans
  std::vector<int> used_;
  std::vector<Point3f> localPoints_;
  std::vector<Index3i> localTriangles_;
};

// Reusable scratch of RankSplitCandidates.
struct SplitRankingScratch {
  std::vector<Point3f> points;
  std::vector<double> cumulative;
  std::vector<double> scores;
  std::vector<int> firsts;
  std::vector<int> seconds;
};

// FindSplitCandidates on caller-kept scratch; throws std::bad_alloc when the
// scratch cannot grow.
int RankSplitCandidates(const Point3f* points, const int* loop, int m, int* firsts, int* seconds,
                        int capacity, float* perimeter, SplitRankingScratch* scratch);

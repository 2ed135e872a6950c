#pragma once

// Tracing of the boundary loops that hole filling closes. Internal to the
// library.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "tarvel3d/triangle_mesh.h"

// Extends loop, whose last entry is a boundary vertex, along the boundary
// edges (in their triangles' direction) until it closes; on success loop
// holds exactly the closed loop. False when the walk dead-ends or closes on
// fewer than 3 vertices.
bool TraceBoundaryLoop(TriangleMesh* mesh, std::vector<int>* loop);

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

  // A hole on this loop was given up: walks no longer take its edges, so
  // a loop that touches it at a vertex (a lone triangle in a hole, pinched
  // to its rim) is still traced; its vertices that have no other way on
  // need not start another walk until the triangles change.
  void GiveUp(const std::vector<int>& loop);

  // The mesh's triangles changed: what was known about walks is void.
  void Forget() { ++epoch_; }

 private:
  enum class Walk { kClosed, kDeadEnd, kTooShort, kKnownUnfillable };
  // Extends path until it closes; loopStart receives the index in path at
  // which the closed loop begins.
  Walk Extend(std::vector<int>* path, int* loopStart, bool useMemo);
  // The end of the first boundary edge from v that is not given up, or -1.
  int NextBoundaryVertex(int v);
  void GrowScratch();

  TriangleMesh* mesh_;
  std::unordered_set<uint64_t> givenUpEdges_;  // directed edges, see EdgeKey
  std::vector<int> position_;                  // index in the current path, or -1
  std::vector<int> unfillableEpoch_;           // == epoch_: leads to no fillable loop
  int epoch_ = 1;
};

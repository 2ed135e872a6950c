#include "mesh/edits/boundary_loops.h"

#include <algorithm>
#include <new>
#include <vector>

#include "mesh/triangle_mesh_context.h"

namespace {

uint64_t EdgeKey(int from, int to) {
  return uint64_t{static_cast<uint32_t>(from)} << 32 | static_cast<uint32_t>(to);
}

}  // namespace

int BoundaryLoopTracer::NextBoundaryVertex(int v) {
  int count = 0;
  const int* fan = mesh_->GetTriangles(v, &count);
  // A failed query would read as a vertex without boundary edges, and the
  // hole behind it would stay open without a word.
  if (fan == nullptr) throw std::bad_alloc();
  const Index3i* tris = mesh_->GetTriangleBuffer(nullptr);
  for (int k = 0; k < count; ++k) {
    const Index3i& t = tris[fan[k]];
    int next = 0;
    if (t.a == v) {
      next = t.b;
    } else if (t.b == v) {
      next = t.c;
    } else {
      next = t.a;
    }
    // The edge v -> next is shared when another triangle of v's fan has
    // next: the fan in hand answers without a second query.
    bool shared = false;
    for (int o = 0; o < count && !shared; ++o)
      shared = fan[o] != fan[k] && TriangleHasCorner(tris[fan[o]], next);
    if (!shared && (givenUpEdges_.empty() || givenUpEdges_.count(EdgeKey(v, next)) == 0)) return next;
  }
  return -1;
}

void BoundaryLoopTracer::GrowScratch() {
  int vertexCount = 0;
  mesh_->GetVertexBuffer(&vertexCount);
  if (static_cast<int>(position_.size()) < vertexCount) {
    position_.resize(vertexCount, -1);
    unfillableEpoch_.resize(vertexCount, 0);
  }
}

BoundaryLoopTracer::Walk BoundaryLoopTracer::Extend(std::vector<int>* path, int* loopStart, bool useMemo) {
  GrowScratch();
  for (size_t k = 0; k < path->size(); ++k) position_[(*path)[k]] = static_cast<int>(k);
  Walk result = Walk::kClosed;
  int v = path->back();
  while (true) {
    if (useMemo && unfillableEpoch_[v] == epoch_) {
      result = Walk::kKnownUnfillable;
      break;
    }
    const int next = NextBoundaryVertex(v);
    if (next < 0) {
      result = Walk::kDeadEnd;
      break;
    }
    const int p = position_[next];
    if (p >= 0) {
      *loopStart = p;
      result = static_cast<int>(path->size()) - p < 3 ? Walk::kTooShort : Walk::kClosed;
      break;
    }
    position_[next] = static_cast<int>(path->size());
    path->push_back(next);
    v = next;
  }
  for (int w : *path) position_[w] = -1;
  return result;
}

bool BoundaryLoopTracer::Trace(std::vector<int>* path) {
  if (path->empty()) return false;
  int loopStart = 0;
  if (Extend(path, &loopStart, false) != Walk::kClosed) return false;
  path->erase(path->begin(), path->begin() + loopStart);
  return true;
}

bool BoundaryLoopTracer::TraceFillable(int start, int maxLoopVertices, std::vector<int>* loop) {
  loop->assign(1, start);
  int loopStart = 0;
  const Walk walk = Extend(loop, &loopStart, true);
  const int length = static_cast<int>(loop->size()) - loopStart;
  if (walk == Walk::kClosed && length >= 3 && length <= maxLoopVertices) {
    loop->erase(loop->begin(), loop->begin() + loopStart);
    return true;
  }
  // Every vertex of this walk runs into the same end (the boundary edges
  // give each vertex one successor), so none of them needs walking again
  // until the triangles change.
  for (int w : *loop) unfillableEpoch_[w] = epoch_;
  return false;
}

void BoundaryLoopTracer::GiveUp(const std::vector<int>& loop) {
  GrowScratch();
  const size_t m = loop.size();
  for (size_t k = 0; k < m; ++k) givenUpEdges_.insert(EdgeKey(loop[k], loop[(k + 1) % m]));
  for (int w : loop) {
    if (NextBoundaryVertex(w) < 0) unfillableEpoch_[w] = epoch_;
  }
}

bool TraceBoundaryLoop(TriangleMesh* mesh, std::vector<int>* loop) {
  BoundaryLoopTracer tracer(mesh);
  return tracer.Trace(loop);
}

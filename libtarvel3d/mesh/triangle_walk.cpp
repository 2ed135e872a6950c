#include <cmath>
#include <cstring>

#include "mesh/triangle_mesh_context.h"
#include "tarvel3d/triangle_mesh.h"

namespace {

// Start room of the walk queue: four times the side of a square patch of the
// mesh's triangles, which holds the front of a breadth-first walk over most
// surfaces; never less than a handful.
constexpr int32_t kQueueSideFactor = 4;
constexpr int32_t kMinQueueCapacity = 4;

bool Visited(const uint8_t* bits, int32_t t) { return (bits[t / 8] >> (t % 8)) & 1u; }

void SetVisited(uint8_t* bits, int32_t t) { bits[t / 8] |= static_cast<uint8_t>(1u << (t % 8)); }

}  // namespace

bool TriangleMesh::SearchBegin(int triangle) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr || !IsMeshIndex(triangle, c->triangleCount)) return false;
  const int32_t bytes = c->triangleCount / 8 + 1;
  if (c->visitedBits == nullptr || c->visitedBytes < bytes) {
    ReleaseMeshArray(c->visitedBits);
    c->visitedBits = AllocateMeshArray<uint8_t>(bytes);
    if (c->visitedBits == nullptr) return false;
    c->visitedBytes = bytes;
  }
  // A queue whose items could not be made earlier is made afresh.
  if (c->searchQueue != nullptr && c->searchQueue->items == nullptr) DestroyTriangleQueue(c->searchQueue);
  if (c->searchQueue == nullptr) {
    const int32_t side = static_cast<int32_t>(std::sqrt(static_cast<double>(c->triangleCount)));
    const int32_t capacity = kQueueSideFactor * side;
    c->searchQueue = CreateTriangleQueue(capacity < kMinQueueCapacity ? kMinQueueCapacity : capacity);
    if (c->searchQueue == nullptr || c->searchQueue->items == nullptr) return false;
  }
  std::memset(c->visitedBits, 0, static_cast<size_t>(c->visitedBytes));
  TriangleQueue* queue = c->searchQueue;
  queue->head = queue->tail = 0;
  // A failure belongs to the walk it happened in, not to the next one.
  queue->failed = 0;
  PushTriangle(queue, triangle);
  SetVisited(c->visitedBits, triangle);
  return true;
}

int TriangleMesh::SearchNext() {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr || c->searchQueue == nullptr || c->visitedBits == nullptr) return -1;
  TriangleQueue* queue = c->searchQueue;
  if (queue->items == nullptr || queue->head == queue->tail) return -1;
  const int32_t item = queue->items[queue->head];
  queue->head = queue->head + 1 == queue->capacity ? 0 : queue->head + 1;
  // Without a table no neighbour can be found: the walk would end early and
  // look complete, so it is marked failed instead.
  if (!EnsureVertexTriangleTable(c)) {
    queue->failed = 1;
    return item;
  }
  const int32_t visitLimit = c->visitedBytes * 8;
  for (int edge = 1; edge <= 3; ++edge) {
    const int32_t next = GetNeighborTriangle(item, edge);
    if (next < 0 || next >= visitLimit || Visited(c->visitedBits, next)) continue;
    if (PushTriangle(queue, next)) SetVisited(c->visitedBits, next);
  }
  return item;
}

// False when the walk missed triangles (its queue could not grow or the
// table could not be built), so a caller cannot take an unfinished walk for
// a whole piece and delete it.
bool TriangleMesh::SearchEnd() {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return true;
  const bool complete = !WalkFailed(c);
  ReleaseMeshArray(c->visitedBits);
  DestroyTriangleQueue(c->searchQueue);
  return complete;
}

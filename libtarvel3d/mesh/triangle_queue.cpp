#include <cstring>

#include "mesh/triangle_mesh_context.h"

TriangleQueue* CreateTriangleQueue(int32_t capacity) {
  TriangleQueue* queue = new (std::nothrow) TriangleQueue{};
  if (queue == nullptr) return nullptr;
  queue->items = AllocateMeshArray<int32_t>(capacity);
  if (queue->items == nullptr) {
    queue->failed = 1;
    return queue;
  }
  queue->capacity = capacity;
  return queue;
}

void DestroyTriangleQueue(TriangleQueue*& queue) {
  if (queue == nullptr) return;
  ReleaseMeshArray(queue->items);
  delete queue;
  queue = nullptr;
}

bool PushTriangle(TriangleQueue* queue, int32_t x) {
  const int32_t previousTail = queue->tail;
  queue->items[queue->tail] = x;
  queue->tail = queue->tail + 1 == queue->capacity ? 0 : queue->tail + 1;
  if (queue->tail != queue->head) return true;
  // The ring is full: unroll it into twice the room, oldest item first.
  const int64_t capacity = 2 * static_cast<int64_t>(queue->capacity);
  int32_t* items = capacity <= INT32_MAX ? AllocateMeshArray<int32_t>(capacity) : nullptr;
  if (items == nullptr) {
    // A full ring with head == tail would read as empty and end the walk
    // early, so the push is taken back and the walk marked as failed.
    queue->tail = previousTail;
    queue->failed = 1;
    return false;
  }
  const int32_t firstPart = queue->capacity - queue->head;
  std::memcpy(items, queue->items + queue->head, static_cast<size_t>(firstPart) * sizeof(int32_t));
  std::memcpy(items + firstPart, queue->items, static_cast<size_t>(queue->tail) * sizeof(int32_t));
  delete[] queue->items;
  queue->items = items;
  queue->head = 0;
  queue->tail = queue->capacity;
  queue->capacity = static_cast<int32_t>(capacity);
  return true;
}

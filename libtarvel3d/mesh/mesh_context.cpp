/*
 * Creates, clears, destroys and copies TriangleMeshContext records. A context owns every array it
 * points to, releasing them through ReleaseMeshArray and its search queue through
 * DestroyTriangleQueue. ClearMeshContext releases them all and resets every field, and
 * DestroyMeshContext clears a context before deleting it. CopyMeshContext gives the target private
 * duplicates of all the source's arrays, sized by the source's capacities, so the two contexts
 * never share memory.
 */
#include <cstring>

#include "mesh/triangle_mesh_context.h"

namespace {

// Start size of each query result buffer, in ints.
constexpr int32_t kInitialResultCapacity = 1000;

// Duplicates n elements of source into target; a null source gives a null
// target. False when memory is short.
template <typename T>
bool DuplicateArray(T*& target, const T* source, int64_t n) {
  // The target is nulled first, so a failure never leaves a stale pointer. A null source copies as
  // null and counts as success; with n = 0 an array is still requested but nothing is copied.
  target = nullptr;
  if (source == nullptr) return true;
  target = AllocateMeshArray<T>(n);
  if (target == nullptr) return false;
  if (n > 0) std::memcpy(target, source, static_cast<size_t>(n) * sizeof(T));
  return true;
}

bool DuplicateQueue(TriangleQueue*& target, const TriangleQueue* source) {
  target = nullptr;
  if (source == nullptr) return true;
  // Copies the queue's fields, then gives it its own copy of items over the full capacity; items
  // is nulled first so the copy never points at the source's array.
  target = new (std::nothrow) TriangleQueue(*source);
  if (target == nullptr) return false;
  target->items = nullptr;
  return DuplicateArray(target->items, source->items, source->capacity);
}

}  // namespace

TriangleMeshContext* CreateMeshContext() {
  TriangleMeshContext* context = new (std::nothrow) TriangleMeshContext{};
  if (context == nullptr) return nullptr;
  // -1 makes RequestMarkStamp's first increment wrap to 0, so its first call starts from cleared
  // marks at stamp 1.
  context->markStamp = -1;
  // A buffer that cannot be made now starts empty and grows at its first use.
  context->resultBuffer = AllocateMeshArray<int32_t>(kInitialResultCapacity);
  context->innerBuffer = AllocateMeshArray<int32_t>(kInitialResultCapacity);
  // A capacity of 0 records that the buffer could not be made.
  context->resultCapacity = context->resultBuffer != nullptr ? kInitialResultCapacity : 0;
  context->innerCapacity = context->innerBuffer != nullptr ? kInitialResultCapacity : 0;
  return context;
}

void DestroyMeshContext(TriangleMeshContext* context) {
  if (context == nullptr) return;
  ClearMeshContext(context);
  delete context;
}

// Releases every owned array and the queue, then resets all fields to their value-initialized
// state: null pointers, zero counts and markStamp 0.
void ClearMeshContext(TriangleMeshContext* context) {
  ReleaseMeshArray(context->vertices);
  ReleaseMeshArray(context->normals);
  ReleaseMeshArray(context->texcoords);
  ReleaseMeshArray(context->colors);
  ReleaseMeshArray(context->boundaryLabels);
  ReleaseMeshArray(context->triangles);
  ReleaseMeshArray(context->vertexTriangles);
  ReleaseMeshArray(context->marks);
  ReleaseMeshArray(context->resultBuffer);
  ReleaseMeshArray(context->innerBuffer);
  DestroyTriangleQueue(context->searchQueue);
  ReleaseMeshArray(context->visitedBits);
  *context = TriangleMeshContext{};
}

bool CopyMeshContext(TriangleMeshContext* target, const TriangleMeshContext* source) {
  // Copying a context onto itself would clear the source before reading it, so it returns at once.
  if (target == source) return true;
  // The target is emptied before anything is duplicated, so on failure it is left empty with
  // markStamp -1 rather than holding its old content.
  ClearMeshContext(target);
  // The arrays are duplicated into a zeroed record first, so a shortage of
  // memory half-way releases exactly what was made.
  TriangleMeshContext arrays{};
  // Arrays are copied over the source's whole capacity, not only the entries in use, and the &&
  // chain stops at the first allocation that fails.
  const bool copied =
      DuplicateArray(arrays.vertices, source->vertices, source->vertexCapacity) &&
      DuplicateArray(arrays.normals, source->normals, source->vertexCapacity) &&
      DuplicateArray(arrays.texcoords, source->texcoords, source->vertexCapacity) &&
      DuplicateArray(arrays.colors, source->colors, source->vertexCapacity) &&
      DuplicateArray(arrays.boundaryLabels, source->boundaryLabels, source->vertexCapacity) &&
      DuplicateArray(arrays.triangles, source->triangles, source->triangleCapacity) &&
      DuplicateArray(arrays.vertexTriangles, source->vertexTriangles, source->vertexTrianglesSize) &&
      DuplicateArray(arrays.marks, source->marks, source->markCount) &&
      DuplicateArray(arrays.resultBuffer, source->resultBuffer, source->resultCapacity) &&
      DuplicateArray(arrays.innerBuffer, source->innerBuffer, source->innerCapacity) &&
      DuplicateQueue(arrays.searchQueue, source->searchQueue) &&
      DuplicateArray(arrays.visitedBits, source->visitedBits, source->visitedBytes);
  if (!copied) {
    ClearMeshContext(&arrays);
    target->markStamp = -1;
    return false;
  }
  *target = *source;
  // The plain assignment above takes counts, capacities and the stamp from source; each pointer is
  // then replaced by its duplicate so that no array is shared.
  target->vertices = arrays.vertices;
  target->normals = arrays.normals;
  target->texcoords = arrays.texcoords;
  target->colors = arrays.colors;
  target->boundaryLabels = arrays.boundaryLabels;
  target->triangles = arrays.triangles;
  target->vertexTriangles = arrays.vertexTriangles;
  target->marks = arrays.marks;
  target->resultBuffer = arrays.resultBuffer;
  target->innerBuffer = arrays.innerBuffer;
  target->searchQueue = arrays.searchQueue;
  target->visitedBits = arrays.visitedBits;
  return true;
}

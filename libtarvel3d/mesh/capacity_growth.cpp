/*
 * Grows a mesh's vertex arrays, its triangle array or a scratch int buffer to a larger capacity,
 * copying the used part of each old array into the new one. The new capacity is twice the old one
 * or the requested minimum, whichever is larger. Any capacity above the int32 range is refused
 * with false before anything is allocated. After a mesh array grows, the mark stamp is reset and
 * the vertex-to-triangle table is marked stale, so later users of either go through their refresh.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "mesh/triangle_mesh_context.h"

namespace {

constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max();

// Example: capacity 1000 with minimum 1500 gives 2000, with minimum 2500 gives 2500, and capacity
// 0 with minimum 0 gives 0, which callers treat as already large enough.
int64_t GrownCapacity(int32_t capacity, int64_t minimum) {
  return std::max<int64_t>(2 * static_cast<int64_t>(capacity), minimum);
}

// A grown copy of one array; a null array stays null (and counts as done).
template <typename T>
bool MakeGrown(T*& grown, const T* old, int32_t oldCount, int64_t newCount, bool always) {
  grown = nullptr;
  // An optional per-vertex array that is absent stays absent, while always forces a new array even
  // when the old one is null.
  if (old == nullptr && !always) return true;
  grown = AllocateMeshArray<T>(newCount);
  if (grown == nullptr) return false;
  if (old != nullptr && oldCount > 0) std::memcpy(grown, old, static_cast<size_t>(oldCount) * sizeof(T));
  return true;
}

template <typename T>
void Replace(T*& array, T* grown) {
  delete[] array;
  array = grown;
}

}  // namespace

bool GrowVertexArrays(TriangleMeshContext* context, int64_t minimum) {
  const int64_t capacity = GrownCapacity(context->vertexCapacity, minimum);
  if (capacity > kMaxCapacity) return false;
  // The two are equal only when the capacity is 0 and the minimum is at most 0.
  if (capacity == context->vertexCapacity) return true;
  const int32_t old = context->vertexCapacity;
  // Every new array is made before any old one goes, so a shortage of memory
  // leaves the mesh as it was.
  TriangleMeshContext grown{};
  if (!MakeGrown(grown.vertices, context->vertices, old, capacity, true) ||
      !MakeGrown(grown.normals, context->normals, old, capacity, false) ||
      !MakeGrown(grown.texcoords, context->texcoords, old, capacity, false) ||
      !MakeGrown(grown.colors, context->colors, old, capacity, false) ||
      !MakeGrown(grown.boundaryLabels, context->boundaryLabels, old, capacity, false)) {
    // The partly made copies go to ClearMeshContext, so the mesh's own arrays are left untouched.
    ClearMeshContext(&grown);
    return false;
  }
  Replace(context->vertices, grown.vertices);
  Replace(context->normals, grown.normals);
  Replace(context->texcoords, grown.texcoords);
  Replace(context->colors, grown.colors);
  Replace(context->boundaryLabels, grown.boundaryLabels);
  context->vertexCapacity = static_cast<int32_t>(capacity);
  context->markStamp = -1;
  MarkTableStale(context);
  return true;
}

bool GrowTriangleArray(TriangleMeshContext* context, int64_t minimum) {
  const int64_t capacity = GrownCapacity(context->triangleCapacity, minimum);
  if (capacity > kMaxCapacity) return false;
  if (capacity == context->triangleCapacity) return true;
  Index3i* grown = nullptr;
  // The whole old capacity is copied, not only triangleCount entries.
  if (!MakeGrown(grown, context->triangles, context->triangleCapacity, capacity, true)) return false;
  Replace(context->triangles, grown);
  context->triangleCapacity = static_cast<int32_t>(capacity);
  context->markStamp = -1;
  MarkTableStale(context);
  return true;
}

bool GrowIntBuffer(int32_t*& buffer, int32_t& capacity, int64_t minimum) {
  const int64_t grownCapacity = GrownCapacity(capacity, minimum);
  if (grownCapacity > kMaxCapacity) return false;
  if (grownCapacity == capacity) return true;
  int32_t* grown = nullptr;
  if (!MakeGrown(grown, buffer, capacity, grownCapacity, true)) return false;
  Replace(buffer, grown);
  capacity = static_cast<int32_t>(grownCapacity);
  return true;
}

#include <algorithm>

#include "mesh/triangle_mesh_context.h"

namespace {

// Marks for twice the entries in use, within the capacities: a mesh that
// grows a little at a time clears them only now and then, and a mesh with
// far more capacity than use (the scan's extraction) does not pay for the
// unused room.
constexpr int64_t kMarkRoomFactor = 2;

}  // namespace

bool RequestMarkStamp(TriangleMeshContext* context) {
  // 16-bit wrap-around: 65,535 passes share one clearing of the marks.
  int16_t stamp = static_cast<int16_t>(static_cast<uint16_t>(context->markStamp) + 1u);
  // Passes mark vertices in use, triangles in use and the corners of listed
  // triangles (below the table's home vertices).
  const int32_t needed =
      std::max({context->vertexCount, context->triangleCount, context->vertexTriangleHomes});
  if (stamp == 0 || context->marks == nullptr || context->markCount < needed) {
    if (context->marks == nullptr || context->markCount < needed) {
      const int64_t capacity = std::max(context->vertexCapacity, context->triangleCapacity);
      const int32_t room =
          static_cast<int32_t>(std::max<int64_t>(needed, std::min(kMarkRoomFactor * needed, capacity)));
      ReleaseMeshArray(context->marks);
      context->markCount = 0;
      context->marks = AllocateMeshArray<int16_t>(room);
      if (context->marks == nullptr) {
        context->markStamp = -1;
        return false;
      }
      context->markCount = room;
    }
    std::fill(context->marks, context->marks + context->markCount, int16_t{0});
    stamp = 1;
  }
  context->markStamp = stamp;
  return true;
}

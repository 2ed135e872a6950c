#include <algorithm>

#include "mesh/triangle_mesh_context.h"

bool RequestMarkStamp(TriangleMeshContext* context) {
  // 16-bit wrap-around: 65,535 passes share one clearing of the marks.
  int16_t stamp = static_cast<int16_t>(static_cast<uint16_t>(context->markStamp) + 1u);
  const int32_t needed = std::max(context->vertexCapacity, context->triangleCapacity);
  if (stamp == 0 || context->marks == nullptr || context->markCount < needed) {
    if (context->marks == nullptr || context->markCount < needed) {
      ReleaseMeshArray(context->marks);
      context->markCount = 0;
      context->marks = AllocateMeshArray<int16_t>(needed);
      if (context->marks == nullptr) {
        context->markStamp = -1;
        return false;
      }
      context->markCount = needed;
    }
    std::fill(context->marks, context->marks + context->markCount, int16_t{0});
    stamp = 1;
  }
  context->markStamp = stamp;
  return true;
}

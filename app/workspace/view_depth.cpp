// Depths of the 3D view for the brush.
#include "workspace/view_depth.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "shell/input_state.h"
#include "tarvel3d.h"

namespace {

// The view's depths as read right after the meshes were drawn, with the size they were read at; an
// empty vector means no copy is kept.
struct KeptDepth {
  int width = 0;
  int height = 0;
  std::vector<float> depths;  // rows from the bottom
};
KeptDepth kept;

}  // namespace

void KeepViewDepth() {
  if (editMode != kSmoothBrushMode || iWidth <= 0 || iHeight <= 0) {
    kept = KeptDepth{};
    return;
  }
  kept.width = iWidth;
  kept.height = iHeight;
  kept.depths.resize(static_cast<std::size_t>(iWidth) * iHeight);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, iWidth, iHeight, GL_DEPTH_COMPONENT, GL_FLOAT, kept.depths.data());
}

void ReadViewDepth(int left, int bottom, int width, int height, float* out) {
  // A copy from another view size, or none at all, is not used, and the live depth buffer is read
  // instead.
  if (kept.width != iWidth || kept.height != iHeight || kept.depths.empty()) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, out);
    return;
  }
  for (int row = 0; row < height; ++row) {
    // Both layouts count rows from the bottom, so rectangle row r is kept row bottom + r; e.g.
    // bottom 10, left 20 in a 640-wide view starts at index 10 * 640 + 20 = 6420.
    const float* from = &kept.depths[static_cast<std::size_t>(bottom + row) * kept.width + left];
    std::copy(from, from + width, out + static_cast<std::size_t>(row) * width);
  }
}

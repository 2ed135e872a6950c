// Brush and rectangle selection of triangles.
#include "workspace/brush_selection.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "tarvel3d.h"
#include "workspace/view_depth.h"
#include "workspace/view_projection.h"

namespace {

// A vertex is hidden when it lies this far (a fraction of the depth range)
// behind what the depth buffer holds at its pixel.
constexpr float kHiddenDepthTolerance = 0.001f;

// The split tool's grid: circles of this radius every step pixels, the first
// inset from the rectangle's corner.
constexpr int kGridInset = 10;
constexpr int kGridStep = 15;
constexpr double kGridRadius = 10;

bool InsideBrush(int x, int y, double radius, ScreenPoint p) {
  const double dx = x - p.x;
  const double dy = y - p.y;
  return std::sqrt(dx * dx + dy * dy) <= radius;
}

// The view's depths over the brush's square, read once per stroke step.
// Pixels outside the window have no depth: a vertex there counts as hidden
// (glReadPixels writes nothing for them).
class BrushDepth {
 public:
  // Reads the square of side 2 * radius about (x, y) (window pixels, origin
  // top left), clipped to the window.
  void Read(int x, int y, double radius) {
    const int reach = static_cast<int>(std::ceil(radius));
    left_ = std::max(0, x - reach);
    top_ = std::max(0, y - reach);
    right_ = std::min(iWidth - 1, x + reach);
    bottom_ = std::min(iHeight - 1, y + reach);
    if (left_ > right_ || top_ > bottom_) {
      return;
    }
    const int width = right_ - left_ + 1;
    const int height = bottom_ - top_ + 1;
    depths_.resize(static_cast<std::size_t>(width) * height);
    // Rows of the window picture count from the bottom.
    ReadViewDepth(left_, iHeight - 1 - bottom_, width, height, depths_.data());
  }

  bool Hidden(ScreenPoint p, double depth) const {
    if (depths_.empty() || p.x < left_ || p.x > right_ || p.y < top_ || p.y > bottom_) {
      return true;
    }
    const int width = right_ - left_ + 1;
    const float stored = depths_[static_cast<std::size_t>(bottom_ - p.y) * width + (p.x - left_)];
    const float own = static_cast<float>((-Vz1 - depth) / (Vz2 - Vz1));
    return own - stored > kHiddenDepthTolerance;
  }

 private:
  int left_ = 0, top_ = 0, right_ = -1, bottom_ = -1;
  std::vector<float> depths_;
};

bool AnyVertex(TriangleMesh** meshes, int count) {
  for (int k = 0; k < count && k < kMeshSlots; ++k) {
    int n = 0;
    if (GetVertexBuffer(meshes[k], &n) != nullptr && n > 0) {
      return true;
    }
  }
  return false;
}

// Gives every triangle that uses vertex j of mesh value in rb; false when
// the query found no memory (no list comes back).
bool SelectAround(TriangleMesh* mesh, int j, RenderBuffer* rb, unsigned char value) {
  int count = 0;
  const int* triangles = GetTriangles(mesh, j, &count);
  for (int i = 0; triangles != nullptr && i < count; ++i) {
    if (triangles[i] >= 0 && triangles[i] < rb->triangleCount) {
      rb->selected[triangles[i]] = value;
    }
  }
  return triangles != nullptr;
}

// Grid coordinates start + i * kGridStep below end, i = 0, 1, ...
struct GridAxis {
  int start;
  int count;
  int At(int i) const { return start + i * kGridStep; }
  // Indices of the grid lines within kGridRadius of p (may be empty).
  std::pair<int, int> Near(int p) const {
    const int low = static_cast<int>(std::ceil((p - kGridRadius - start) / kGridStep));
    const int high = static_cast<int>(std::floor((p + kGridRadius - start) / kGridStep));
    return {std::max(0, low), std::min(count - 1, high)};
  }
};

GridAxis MakeGridAxis(int a, int b) {
  const int start = std::min(a, b) + kGridInset;
  const int end = std::max(a, b);
  return {start, start < end ? (end - start + kGridStep - 1) / kGridStep : 0};
}

}  // namespace

bool BrushSelect(int x, int y, double radius, TriangleMesh** meshes, RenderBuffer* buffers, int count,
                 int* node, int* triangle, bool throughAll, unsigned char value) {
  if (!AnyVertex(meshes, count)) {
    *node = -1;
    *triangle = -1;
    return false;
  }
  const WindowProjection projection;
  BrushDepth depth;
  if (!throughAll) {
    depth.Read(x, y, radius);
  }
  int lastHit = -1;
  for (int k = 0; k < count && k < kMeshSlots; ++k) {
    int n = 0;
    const Point3f* vertices = GetVertexBuffer(meshes[k], &n);
    for (int j = 0; vertices != nullptr && j < n; ++j) {
      const ScreenPoint p = projection.Project(vertices[j]);
      if (!InsideBrush(x, y, radius, p) || (!throughAll && depth.Hidden(p, projection.Depth(vertices[j])))) {
        continue;
      }
      // A brushed vertex whose triangles stay unmarked would leave a gap in
      // the stroke that nobody sees.
      if (!SelectAround(meshes[k], j, &buffers[k], value)) throw std::bad_alloc();
      lastHit = j;
    }
  }
  *node = -1;
  *triangle = lastHit;
  return lastHit >= 0;
}

void SelectTrianglesInRect(PixelPoint p1, PixelPoint p2) {
  // The grid's circles over one projection of every vertex: each vertex is
  // tested against the few grid points near it, the selection the same as a
  // brush call per grid point.
  const GridAxis columns = MakeGridAxis(p1.x, p2.x);
  const GridAxis rows = MakeGridAxis(p1.y, p2.y);
  if (columns.count == 0 || rows.count == 0) {
    return;
  }
  if (!AnyVertex(pObj, MeshNum)) {
    SelectNode = -1;
    SelectTri = -1;
    return;
  }
  const WindowProjection projection;
  const int lastX = columns.At(columns.count - 1);
  const int lastY = rows.At(rows.count - 1);
  int lastHit = -1;  // the last grid point's last vertex
  for (int k = 0; k < MeshNum && k < kMeshSlots; ++k) {
    int n = 0;
    const Point3f* vertices = GetVertexBuffer(pObj[k], &n);
    for (int j = 0; vertices != nullptr && j < n; ++j) {
      const ScreenPoint p = projection.Project(vertices[j]);
      const auto [firstColumn, lastColumn] = columns.Near(p.x);
      const auto [firstRow, lastRow] = rows.Near(p.y);
      bool hit = false;
      for (int c = firstColumn; c <= lastColumn && !hit; ++c) {
        for (int r = firstRow; r <= lastRow && !hit; ++r) {
          hit = InsideBrush(columns.At(c), rows.At(r), kGridRadius, p);
        }
      }
      if (hit) {
        SelectAround(pObj[k], j, &renderBuffers[k], 1);
      }
      if (InsideBrush(lastX, lastY, kGridRadius, p)) {
        lastHit = j;
      }
    }
  }
  SelectNode = -1;
  SelectTri = lastHit;
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "tarvel3d/view_state.h"

namespace {

// Window positions beyond this many pixels are far off screen; holding them
// there keeps the integer differences of the hit test from overflowing.
constexpr double kMaxWindowCoordinate = 1 << 29;

struct ScreenVertex {
  int x, y;
};

// The orthographic view of the current zoom and pan: window position =
// trunc(G * view + centre + 0.5), y downwards.
struct Projection {
  float gx, gy;
  float centerX, centerY;
};

// Also publishes the view centre in local_obj_centerx / local_obj_centery.
Projection CurrentProjection() {
  const int w = iWidth / 2, h = iHeight / 2;
  const double left = (-w + CameraTrans[0]) / ScaleObj, right = (w + CameraTrans[0]) / ScaleObj;
  const double bottom = (-h + CameraTrans[1]) / ScaleObj, top = (h + CameraTrans[1]) / ScaleObj;
  Projection p;
  p.gx = static_cast<float>(iWidth / (right - left));
  p.gy = static_cast<float>(-iHeight / (top - bottom));
  local_obj_centerx = static_cast<float>(w - (right + left) * p.gx / 2);
  local_obj_centery = static_cast<float>(h - (top + bottom) * p.gy / 2);
  p.centerX = local_obj_centerx;
  p.centerY = local_obj_centery;
  return p;
}

// View coordinates of slot k's meshes: E = A * (v - z0) with
// A = CameraRotate * R * diag(s) and z0 = p - diag(s)^-1 * R^T * (t + p - c).
struct ViewPose {
  double a[9];
  double z0[3];
};

ViewPose SlotPose(int k) {
  const double* R = Roate[k];
  const float* s = Scale[k];
  ViewPose pose;
  double rs[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rs[3 * r + c] = R[3 * r + c] * s[c];
  MultiplyMatrix33(CameraRotate, rs, pose.a);
  double shift[3];
  for (int i = 0; i < 3; ++i) shift[i] = static_cast<double>(Trans[k][i]) + Pivot[k][i] - Center[k][i];
  for (int c = 0; c < 3; ++c) {
    const double back = R[c] * shift[0] + R[3 + c] * shift[1] + R[6 + c] * shift[2];
    pose.z0[c] = Pivot[k][c] - back / s[c];
  }
  return pose;
}

int WindowCoordinate(double g, double view, double centre) {
  double w = g * view + centre + 0.5;
  if (!(w > -kMaxWindowCoordinate)) w = -kMaxWindowCoordinate;  // also NaN
  if (w > kMaxWindowCoordinate) w = kMaxWindowCoordinate;
  return static_cast<int>(w);
}

// View coordinate `row` (0 x, 1 y, 2 depth: larger is nearer the viewer).
double ViewCoordinate(const ViewPose& pose, const Point3f& v, int row) {
  const double* a = pose.a + 3 * row;
  return a[0] * (v.x - pose.z0[0]) + a[1] * (v.y - pose.z0[1]) + a[2] * (v.z - pose.z0[2]);
}

// Window positions of all vertices; depths are computed only for the
// triangles under the cursor.
void ProjectVertices(const Point3f* v, int count, const ViewPose& pose, const Projection& p,
                     ScreenVertex* out) {
  for (int i = 0; i < count; ++i) {
    out[i] = ScreenVertex{WindowCoordinate(p.gx, ViewCoordinate(pose, v[i], 0), p.centerX),
                          WindowCoordinate(p.gy, ViewCoordinate(pose, v[i], 1), p.centerY)};
  }
}

bool ValidCorners(const Index3i& t, int count) {
  const auto n = static_cast<unsigned>(count);
  return static_cast<unsigned>(t.a) < n && static_cast<unsigned>(t.b) < n && static_cast<unsigned>(t.c) < n;
}

// Edge code of the triangle edge nearest barycentric point (u, v); ties go to 2.
int NearestEdge(float u, float v) {
  const float w = 1.0f - u - v;
  if (u > v && w > v) return 1;
  if (v > u && w > u) return 3;
  return 2;
}

struct Pick {
  int mesh = -1;
  int triangle = -1;
  double depth = 0.0;
  int centroidX = 0, centroidY = 0;
};

// Tests every triangle of one projected mesh against (mx, my).
void PickInMesh(int k, const Point3f* vertices, const Index3i* tris, int triangleCount, int vertexCount,
                const ViewPose& pose, const ScreenVertex* s, int mx, int my, Pick& best, int* outEdge) {
  for (int t = 0; t < triangleCount; ++t) {
    if (!ValidCorners(tris[t], vertexCount)) continue;
    const ScreenVertex& A = s[tris[t].a];
    const ScreenVertex& B = s[tris[t].b];
    const ScreenVertex& C = s[tris[t].c];
    if (mx < std::min({A.x, B.x, C.x}) || mx > std::max({A.x, B.x, C.x}) || my < std::min({A.y, B.y, C.y}) ||
        my > std::max({A.y, B.y, C.y})) {
      continue;
    }
    const float bx = static_cast<float>(B.x - A.x), by = static_cast<float>(B.y - A.y);
    const float cx = static_cast<float>(C.x - A.x), cy = static_cast<float>(C.y - A.y);
    const float D = bx * cy - by * cx;
    if (D == 0.0f) continue;
    const float px = static_cast<float>(mx - A.x), py = static_cast<float>(my - A.y);
    const float u = (cy * px - cx * py) / D;
    const float v = (bx * py - by * px) / D;
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f && u + v <= 1.0f)) continue;
    const double da = ViewCoordinate(pose, vertices[tris[t].a], 2);
    const double db = ViewCoordinate(pose, vertices[tris[t].b], 2);
    const double dc = ViewCoordinate(pose, vertices[tris[t].c], 2);
    const double depth = da + (db - da) * u + (dc - da) * v;
    // An equal depth keeps the earlier hit.
    if (best.triangle >= 0 && !(depth > best.depth)) continue;
    best.mesh = k;
    best.triangle = t;
    best.depth = depth;
    best.centroidX = static_cast<int>((A.x + B.x + C.x) / 3.0);
    best.centroidY = static_cast<int>((A.y + B.y + C.y) / 3.0);
    *outEdge = NearestEdge(u, v);
  }
}

bool AnyVertex(TriangleMesh** meshes, int count) {
  for (int k = 0; k < count; ++k) {
    int n = 0;
    if (meshes[k] != nullptr && meshes[k]->GetVertexBuffer(&n) != nullptr && n > 0) return true;
  }
  return false;
}

}  // namespace

bool SelectTriangle(int mx, int my, TriangleMesh** meshes, int count, int* outMesh, int* outTriangle,
                    int* outEdge) {
  *outMesh = *outTriangle = -1;
  if (count <= 0 || meshes == nullptr || !AnyVertex(meshes, count)) return false;
  const Projection projection = CurrentProjection();
  // Every mesh is drawn with slot 0's pose while picking.
  const ViewPose pose = SlotPose(0);
  std::unique_ptr<ScreenVertex[]> screen;
  int screenCapacity = 0;
  Pick best;
  for (int k = 0; k < count; ++k) {
    int vertexCount = 0, triangleCount = 0;
    const Point3f* v = meshes[k] != nullptr ? meshes[k]->GetVertexBuffer(&vertexCount) : nullptr;
    const Index3i* tris = v != nullptr ? meshes[k]->GetTriangleBuffer(&triangleCount) : nullptr;
    if (v == nullptr || vertexCount <= 0) continue;
    if (vertexCount > screenCapacity) {
      screen.reset(new (std::nothrow) ScreenVertex[static_cast<size_t>(vertexCount)]);
      screenCapacity = screen != nullptr ? vertexCount : 0;
      if (screen == nullptr) return false;
    }
    ProjectVertices(v, vertexCount, pose, projection, screen.get());
    PickInMesh(k, v, tris, triangleCount, vertexCount, pose, screen.get(), mx, my, best, outEdge);
    const int previous = preindex_Triangle;
    if (k == count - 1 && previous >= 0 && previous < triangleCount &&
        ValidCorners(tris[previous], vertexCount)) {
      const Index3i& t = tris[previous];
      pre_seltirpos_x = (screen[t.a].x + screen[t.b].x + screen[t.c].x) / 3;
      pre_seltirpos_y = (screen[t.a].y + screen[t.b].y + screen[t.c].y) / 3;
    }
  }
  if (best.triangle < 0) return false;
  *outMesh = best.mesh;
  *outTriangle = best.triangle;
  seltripos_x = best.centroidX;
  seltripos_y = best.centroidY;
  return true;
}

namespace {

// Pan and zoom steps of the wheel.
constexpr int kMoveThresholdPixels = 10;
constexpr double kWheelZoomStep = 0.8;
constexpr float kPanTowardsCursorDivisor = 10.0f;

bool PickAtCursor(int mx, int my) {
  return SelectTriangle(mx, my, pObj, MeshNum, &SelectNode, &SelectTri, &SelectEdge);
}

}  // namespace

bool SpecificPointScale(int mx, int my, int prevMx, int prevMy, int wheel, bool pickZoom) {
  const bool moved =
      std::abs(mx - prevMx) > kMoveThresholdPixels || std::abs(my - prevMy) > kMoveThresholdPixels;
  if (moved || !after_seltri_scale) preindex_Triangle = SelectTri;
  if (pickZoom || (after_seltri_scale && !moved)) {
    // Bring the previously picked triangle under the cursor.
    after_seltri_scale = pickZoom;
    const bool hit = PickAtCursor(mx, my);
    seltripos_x = mx;
    seltripos_y = my;
    CameraTrans[0] -= mx - pre_seltirpos_x;
    CameraTrans[1] += my - pre_seltirpos_y;
    return hit;
  }
  after_seltri_scale = false;
  if (!PickAtCursor(mx, my)) {
    // Nothing under the cursor: move the view a tenth of the way towards it.
    CameraTrans[0] -= (mx - local_obj_centerx) / kPanTowardsCursorDivisor;
    CameraTrans[1] += (my - local_obj_centery) / kPanTowardsCursorDivisor;
    return false;
  }
  preindex_Triangle = SelectTri;
  const int sx = seltripos_x, sy = seltripos_y;
  // Where the picked triangle was before the caller's zoom step; the zoom is
  // restored exactly afterwards.
  const double zoom = ScaleObj;
  ScaleObj = wheel > 0 ? ScaleObj * kWheelZoomStep : ScaleObj / kWheelZoomStep;
  const bool hit = PickAtCursor(mx, my);
  ScaleObj = zoom;
  CameraTrans[0] += sx - pre_seltirpos_x;
  CameraTrans[1] -= sy - pre_seltirpos_y;
  return hit;
}

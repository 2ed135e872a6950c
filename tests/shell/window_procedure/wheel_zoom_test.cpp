// The wheel zooms about the triangle under the mouse: checked against the
// view's projection written out here, with the real libtarvel3d picking.
#include "shell/wheel_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/mesh_shapes.h"
#include "support/program_state_guard.h"
#include "tarvel3d.h"
#include "workspace_recorder.h"

namespace {

struct WindowPoint {
  double x, y;
};

// The view's projection of a point of slot 0 in the neutral pose: the
// camera rotation, then the orthographic box of the zoom and the pan.
WindowPoint Project(const Point3f& v) {
  const int w = iWidth / 2, h = iHeight / 2;
  const double s = ScaleObj, cx = CameraTrans[0], cy = CameraTrans[1];
  const double left = (-w + cx) / s, right = (w + cx) / s, bottom = (-h + cy) / s, top = (h + cy) / s;
  const float gx = static_cast<float>(iWidth / (right - left));
  const float gy = static_cast<float>(-iHeight / (top - bottom));
  const double centreX = w - (right + left) * gx / 2, centreY = h - (top + bottom) * gy / 2;
  const double* m = CameraRotate;
  const double X = m[0] * v.x + m[1] * v.y + m[2] * v.z;
  const double Y = m[3] * v.x + m[4] * v.y + m[5] * v.z;
  return {std::trunc(gx * X + centreX + 0.5), std::trunc(gy * Y + centreY + 0.5)};
}

WindowPoint Centroid(const test_support::MeshData& mesh, int triangle) {
  const Index3i& t = mesh.triangles[triangle];
  WindowPoint sum{0, 0};
  for (int corner : {t.a, t.b, t.c}) {
    const WindowPoint p = Project(mesh.vertices[corner]);
    sum.x += p.x / 3;
    sum.y += p.y / 3;
  }
  return sum;
}

// A 20 x 20 grid of 10 mm squares around the origin.
test_support::MeshData Plate() {
  test_support::MeshData plate = test_support::Grid(20, 20);
  for (Point3f& v : plate.vertices) {
    v.x = (v.x - 10.0f) * 10.0f;
    v.y = (v.y - 10.0f) * 10.0f;
  }
  return plate;
}

class Wheel : public ProgramStateTest {
 protected:
  void SetUp() override {
    iWidth = 800;
    iHeight = 600;
    ScaleObj = 1.0;
    CameraTrans[0] = CameraTrans[1] = 0.0f;
    GetRotMatrix(CameraRotate, 0.3, 0.4, std::sqrt(0.75), 20.0);
    seltri_scale = after_seltri_scale = false;
    SelectTri = -1;
  }
  WorkspaceRecorder recorder_;
  test_support::MeshData plate_ = Plate();
  SlotZeroMesh slot_{plate_};
};

TEST_F(Wheel, ThePickedTriangleKeepsItsWindowPosition) {
  struct Step {
    int x, y, direction;
  } steps[] = {{450, 270, +1}, {450, 270, +1}, {450, 270, +1}, {350, 340, -1},
               {350, 340, -1}, {420, 310, +1}, {360, 260, -1}, {360, 260, +1}};
  for (const Step& step : steps) {
    MoveTo(step.x, step.y);
    // The view before the step, to project the picked triangle as it was.
    const double zoom = ScaleObj;
    const float pan[2] = {CameraTrans[0], CameraTrans[1]};
    WheelNotch(step.direction);
    // The triangle picked at the new zoom is the one put back in place (the
    // pick at the old zoom that follows may name another).
    const int picked = preindex_Triangle;
    ASSERT_GE(SelectTri, 0) << "the mouse is over the plate";
    ASSERT_GE(picked, 0);
    EXPECT_NEAR(ScaleObj, step.direction > 0 ? zoom / 0.8 : zoom * 0.8, 1e-12);
    const WindowPoint after = Centroid(plate_, picked);
    const double newZoom = ScaleObj;
    const float newPan[2] = {CameraTrans[0], CameraTrans[1]};
    ScaleObj = zoom;
    CameraTrans[0] = pan[0];
    CameraTrans[1] = pan[1];
    const WindowPoint before = Centroid(plate_, picked);
    ScaleObj = newZoom;
    CameraTrans[0] = newPan[0];
    CameraTrans[1] = newPan[1];
    EXPECT_NEAR(after.x, before.x, 1.0) << "step at " << step.x << ", " << step.y;
    EXPECT_NEAR(after.y, before.y, 1.0) << "step at " << step.x << ", " << step.y;
    EXPECT_EQ(aftersel_mousex, step.x);
    EXPECT_EQ(aftersel_mousey, step.y);
  }
}

TEST_F(Wheel, ZoomStopsAtItsBoundsWithoutPanning) {
  MoveTo(420, 280);
  ScaleObj = 0.01;
  const float pan[2] = {CameraTrans[0], CameraTrans[1]};
  for (int i = 0; i < 20; ++i) WheelNotch(-1);
  EXPECT_EQ(ScaleObj, 0.01);
  EXPECT_EQ(CameraTrans[0], pan[0]);
  EXPECT_EQ(CameraTrans[1], pan[1]);

  ScaleObj = 45000.0;
  WheelNotch(+1);
  EXPECT_EQ(ScaleObj, 50000.0);
  WheelNotch(+1);
  EXPECT_EQ(ScaleObj, 50000.0);
  WheelNotch(-1);
  EXPECT_DOUBLE_EQ(ScaleObj, 40000.0);
}

TEST_F(Wheel, TheSignOfTheWholeParameterChoosesTheDirection) {
  MoveTo(400, 300);
  // Flags in the low word do not change the direction.
  Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, static_cast<unsigned>(-WHEEL_DELTA)), 0);
  EXPECT_DOUBLE_EQ(ScaleObj, 0.8);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
  EXPECT_DOUBLE_EQ(ScaleObj, 1.0);
}

TEST(WheelWithoutMeshes, KeepsOnlyTheMousePosition) {
  WorkspaceRecorder recorder;
  ViewStateGuard guard;
  MeshNum = 0;
  ScaleObj = 2.0;
  dragPosition = PointF{12.75f, 30.25f};
  WheelNotch(+1);
  EXPECT_EQ(ScaleObj, 2.0);
  EXPECT_EQ(aftersel_mousex, 12);
  EXPECT_EQ(aftersel_mousey, 30);
}

}  // namespace

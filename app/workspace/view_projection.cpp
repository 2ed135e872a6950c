// The projection of the 3D view.
#include "workspace/view_projection.h"

#include "tarvel3d.h"

namespace {

// Window positions beyond this many pixels are far off screen; holding them
// there keeps integer differences of hit tests from overflowing.
constexpr double kMaxWindowCoordinate = 1 << 29;

// The box's sides in model units. Each half of the window is taken as float
// and the pan added in float before the division in double, the order the
// library's picking uses, so drawing and picking agree to the pixel.
struct ViewSides {
  double left, right, bottom, top;
};

ViewSides CurrentSides() {
  const int hw = iWidth / 2;
  const int hh = iHeight / 2;
  return {(-hw + CameraTrans[0]) / ScaleObj, (hw + CameraTrans[0]) / ScaleObj,
          (-hh + CameraTrans[1]) / ScaleObj, (hh + CameraTrans[1]) / ScaleObj};
}

int WindowCoordinate(float scale, double view, float origin) {
  double w = scale * view + origin + 0.5;
  if (!(w > -kMaxWindowCoordinate)) {
    w = -kMaxWindowCoordinate;  // also NaN
  }
  if (w > kMaxWindowCoordinate) {
    w = kMaxWindowCoordinate;
  }
  return static_cast<int>(w);
}

}  // namespace

OrthoBox DefaultViewBox() {
  const ViewSides s = CurrentSides();
  return {s.left, s.right, s.bottom, s.top, CameraTrans[2] + Vz1, CameraTrans[2] + Vz2};
}

WindowProjection::WindowProjection() {
  const ViewSides s = CurrentSides();
  const int hw = iWidth / 2;
  const int hh = iHeight / 2;
  scaleX_ = static_cast<float>(iWidth / (s.right - s.left));
  scaleY_ = static_cast<float>(-iHeight / (s.top - s.bottom));
  originX_ = static_cast<float>(hw - (s.right + s.left) * scaleX_ / 2);
  originY_ = static_cast<float>(hh - (s.top + s.bottom) * scaleY_ / 2);
  unitsPerPixel_ = iWidth > 0 ? (s.right - s.left) / iWidth : 0.0;

  const double* r = Roate[0];
  const float* scale = Scale[0];
  double turned[9];
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) {
      turned[3 * row + c] = r[3 * row + c] * scale[c];
    }
  }
  MultiplyMatrix33(CameraRotate, turned, matrix_);
  // anchor = Pivot - diag(Scale)^-1 * R^T * (Trans + Pivot - Center), so that
  // matrix * (v - anchor) is where the drawing puts v.
  double shift[3];
  for (int i = 0; i < 3; ++i) {
    shift[i] = static_cast<double>(Trans[0][i]) + Pivot[0][i] - Center[0][i];
  }
  for (int c = 0; c < 3; ++c) {
    const double back = r[c] * shift[0] + r[3 + c] * shift[1] + r[6 + c] * shift[2];
    anchor_[c] = Pivot[0][c] - back / scale[c];
  }
}

double WindowProjection::ViewCoordinate(const Point3f& v, int row) const {
  const double* m = matrix_ + 3 * row;
  return m[0] * (v.x - anchor_[0]) + m[1] * (v.y - anchor_[1]) + m[2] * (v.z - anchor_[2]);
}

ScreenPoint WindowProjection::Project(const Point3f& v) const {
  return {WindowCoordinate(scaleX_, ViewCoordinate(v, 0), originX_),
          WindowCoordinate(scaleY_, ViewCoordinate(v, 1), originY_)};
}

double WindowProjection::Depth(const Point3f& v) const { return ViewCoordinate(v, 2); }

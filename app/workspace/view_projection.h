#pragma once

// The one projection of the 3D view: the box the meshes are drawn under, and
// where a mesh vertex lands in the window, for picking, the brush and the
// measure tool alike. Reads the view state (iWidth, iHeight, ScaleObj,
// CameraTrans, CameraRotate, Vz1, Vz2 and slot 0's pose). Main thread.
#include "shell/drawing_2d.h"
#include "tarvel3d/types.h"

// glOrtho box of the meshes: the window's halves in model units at the
// current zoom, moved by the pan; depth Vz1 .. Vz2 moved by the pan's z.
OrthoBox DefaultViewBox();

// A window position in pixels, origin top left, y down.
struct ScreenPoint {
  int x;
  int y;
};

// Window positions and depths of mesh vertices under the current view, every
// mesh placed with slot 0's pose (as the picking of the view does).
class WindowProjection {
 public:
  // Takes the current view state.
  WindowProjection();

  // The window pixel of v: trunc(scale * view + origin + 0.5) per axis,
  // positions far off screen held at +-2^29.
  ScreenPoint Project(const Point3f& v) const;
  // Depth of v towards the viewer (larger is nearer).
  double Depth(const Point3f& v) const;
  // Where the view's origin lies in the window (x, y).
  float OriginX() const { return originX_; }
  float OriginY() const { return originY_; }
  // Millimetres (model units) one window pixel spans horizontally.
  double UnitsPerPixel() const { return unitsPerPixel_; }

 private:
  double ViewCoordinate(const Point3f& v, int row) const;

  float scaleX_, scaleY_;
  float originX_, originY_;
  double unitsPerPixel_;
  double matrix_[9];  // CameraRotate * Roate[0] * diag(Scale[0])
  double anchor_[3];  // model point that lands on the view's origin
};

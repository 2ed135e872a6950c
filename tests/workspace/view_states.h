#pragma once

// A table of view states for the picking, brush and measure tests: zoom,
// pan, camera presets and a slot-0 pose with rotation and scale, applied to
// the process-wide view state (tests hold a ViewStateGuard).
#include <algorithm>
#include <string>
#include <vector>

#include "tarvel3d.h"

namespace test_support {

struct ViewCase {
  std::string name;
  int width, height;
  double zoom;
  float pan[2];
  double camera[9];
  double slotRotation[9];
  float slotScale[3];
  float slotTrans[3];
  float pivot[3];
  float centre[3];
};

inline const std::vector<ViewCase>& ViewCases() {
  static const std::vector<ViewCase> cases = {
      {"new mesh",
       400,
       300,
       0.8,
       {0, 0},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 1, 1},
       {0, 0, 0},
       {5, -3, 2},
       {5, -3, 2}},
      {"zoomed and panned, odd size",
       401,
       299,
       3.7,
       {-41.5f, 17.25f},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 1, 1},
       {0, 0, 0},
       {0, 0, 0},
       {0, 0, 0}},
      {"start view preset",
       640,
       480,
       1.3,
       {12, -7},
       {-0.6414797714160673, 0.7671399035095705, 0.00026703429895608144, -0.23098111283193304,
        -0.19347753291939468, 0.9535272255003244, 0.7315404489014343, 0.6116067467734077, 0.3013067522017003},
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 1, 1},
       {0, 0, 0},
       {1, 2, 3},
       {1, 2, 3}},
      {"turned and scaled slot 0",
       500,
       500,
       2.1,
       {3, 4},
       {0.0063, -0.91055, -0.41335, 0.999, 0.0227, -0.0348, 0.0411, -0.4127, 0.9099},
       {0.8, -0.6, 0, 0.6, 0.8, 0, 0, 0, 1},
       {1.5f, 0.75f, 2},
       {4, -2, 1},
       {10, 0, -5},
       {6, 1, 0}},
  };
  return cases;
}

inline void ApplyViewCase(const ViewCase& c) {
  iWidth = c.width;
  iHeight = c.height;
  ScaleObj = c.zoom;
  CameraTrans[0] = c.pan[0];
  CameraTrans[1] = c.pan[1];
  CameraTrans[2] = 0;
  std::copy(c.camera, c.camera + 9, CameraRotate);
  std::copy(c.slotRotation, c.slotRotation + 9, Roate[0]);
  std::copy(c.slotScale, c.slotScale + 3, Scale[0]);
  std::copy(c.slotTrans, c.slotTrans + 3, Trans[0]);
  std::copy(c.pivot, c.pivot + 3, Pivot[0]);
  std::copy(c.centre, c.centre + 3, Center[0]);
  Vz1 = -5000;
  Vz2 = 5000;
}

// The window point of v by the view's formulas in double: the box's sides,
// the scales and origins, slot 0's pose and the rounding trunc(v + 0.5).
struct DoublePoint {
  double x, y, depth;
};
inline DoublePoint BruteForceProjection(const Point3f& v) {
  const int hw = iWidth / 2, hh = iHeight / 2;
  const double left = (-hw + CameraTrans[0]) / ScaleObj, right = (hw + CameraTrans[0]) / ScaleObj;
  const double bottom = (-hh + CameraTrans[1]) / ScaleObj, top = (hh + CameraTrans[1]) / ScaleObj;
  const double sx = iWidth / (right - left), sy = -iHeight / (top - bottom);
  const double ox = hw - (right + left) * sx * 0.5, oy = hh - (top + bottom) * sy * 0.5;
  // The drawing's placement of v with slot 0's pose: C R (S o (v - P) + P + T - Ce).
  double q[3];
  const double p[3] = {v.x - Pivot[0][0], v.y - Pivot[0][1], v.z - Pivot[0][2]};
  for (int r = 0; r < 3; ++r) {
    q[r] = Pivot[0][r] + Trans[0][r] - Center[0][r];
    for (int c = 0; c < 3; ++c) q[r] += Roate[0][3 * r + c] * Scale[0][c] * p[c];
  }
  double e[3];
  for (int r = 0; r < 3; ++r)
    e[r] = CameraRotate[3 * r] * q[0] + CameraRotate[3 * r + 1] * q[1] + CameraRotate[3 * r + 2] * q[2];
  return {e[0] * sx + ox + 0.5, e[1] * sy + oy + 0.5, e[2]};
}

}  // namespace test_support

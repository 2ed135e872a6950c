/*
 * Supplies fixed 3x3 camera rotations for the default pose and the six axis views; each setter
 * copies nine doubles into the caller's array. SetDefaultViewPose also zeroes the translation's
 * depth and points lightVector along +z.
 */
#include "view_presets.h"

#include <algorithm>

const double kStartViewRotation[9] = {-0.6414797714160673,  0.7671399035095705,   0.00026703429895608144,
                                      -0.23098111283193304, -0.19347753291939468, 0.9535272255003244,
                                      0.7315404489014343,   0.6116067467734077,   0.3013067522017003};

// Rounded to four or five places, so it is a rotation only to about 1e-3.
const double kTiltedViewRotation[9] = {0.0063,  -0.91055, -0.41335, 0.999, 0.0227,
                                       -0.0348, 0.0411,   -0.4127,  0.9099};

namespace {

constexpr double kFront[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
constexpr double kTop[9] = {0, 0, 1, 0, -1, 0, 1, 0, 0};
constexpr double kBottom[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
constexpr double kBack[9] = {0, 0, -1, 1, 0, 0, 0, -1, 0};
constexpr double kRight[9] = {0, 1, 0, 1, 0, 0, 0, 0, -1};
constexpr double kLeft[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};

// The translation of view mode 1, given as floats.
constexpr float kModeOneTransX = 277.99f;
constexpr float kModeOneTransY = 0.58f;

// Taking a reference to a nine-element array means a table of any other length does not compile.
void Copy(const double (&from)[9], double m[9]) { std::copy(from, from + 9, m); }

}  // namespace

void SetDefaultViewPose(int viewMode, float cameraTrans[3], float lightVector[3], double cameraRotate[9]) {
  cameraTrans[2] = 0;
  lightVector[0] = 0;
  lightVector[1] = 0;
  lightVector[2] = 1;
  const bool shifted = viewMode == 1;
  cameraTrans[0] = shifted ? kModeOneTransX : 0;
  cameraTrans[1] = shifted ? kModeOneTransY : 0;
  // View mode 0 keeps the front rotation with no shift. Mode 1 takes the tilted rotation and the
  // float shift. Any other mode takes the tilted rotation with no shift.
  Copy(viewMode == 0 ? kFront : kTiltedViewRotation, cameraRotate);
}

void SetViewFront(double m[9]) { Copy(kFront, m); }
void SetViewTop(double m[9]) { Copy(kTop, m); }
void SetViewBottom(double m[9]) { Copy(kBottom, m); }
void SetViewBack(double m[9]) { Copy(kBack, m); }
void SetViewRight(double m[9]) { Copy(kRight, m); }
void SetViewLeft(double m[9]) { Copy(kLeft, m); }

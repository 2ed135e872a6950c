/*
 * Checks that each view preset writes a proper rotation as a row-major 3x3 matrix, that each
 * preset's entries match exactly, and that SetDefaultViewPose picks the front preset for view mode
 * 0 and the tilted rotation for every other mode. It also checks that the pose resets the
 * translation and light vectors.
 */
#include "view_presets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// m times its transpose is the identity and the determinant is +1, within
// tolerance (the tilted view is given to four or five places).
void ExpectRotation(const double m[9], double tolerance) {
  // Row i dotted with row j must be 1 on the diagonal and 0 elsewhere, so the rows are
  // orthonormal.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += m[3 * i + k] * m[3 * j + k];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, tolerance) << "rows " << i << ", " << j;
    }
  }
  // Cofactor expansion along the first row; +1 rules out a reflection, which has determinant -1.
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  EXPECT_NEAR(det, 1.0, tolerance);
}

TEST(ViewPresets, EveryPresetIsARotation) {
  void (*const presets[])(double*) = {SetViewFront, SetViewTop,   SetViewBottom,
                                      SetViewBack,  SetViewRight, SetViewLeft};
  for (auto preset : presets) {
    double m[9];
    preset(m);
    // Zero tolerance: preset entries are only 0 and ±1, so every product is exact.
    ExpectRotation(m, 0);
  }
  ExpectRotation(kStartViewRotation, 1e-12);
  ExpectRotation(kTiltedViewRotation, 2e-3);
}

TEST(ViewPresets, PresetsMapTheViewAxesAsTheButtonsSay) {
  struct Case {
    void (*preset)(double*);
    double expected[9];
  };
  const Case cases[] = {
      {SetViewFront, {0, 0, 1, 1, 0, 0, 0, 1, 0}},   {SetViewTop, {0, 0, 1, 0, -1, 0, 1, 0, 0}},
      {SetViewBottom, {0, 0, 1, 0, 1, 0, -1, 0, 0}}, {SetViewBack, {0, 0, -1, 1, 0, 0, 0, -1, 0}},
      {SetViewRight, {0, 1, 0, 1, 0, 0, 0, 0, -1}},  {SetViewLeft, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    double m[9];
    c.preset(m);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], c.expected[i]);
  }
}

TEST(ViewPresets, DefaultPoseByViewMode) {
  struct Case {
    int viewMode;
    float x, y;
    const double* rotation;
  };
  double front[9];
  SetViewFront(front);
  // Mode 1 also sets the translation to (277.99, 0.58), while modes 7 and -1 share the tilted
  // rotation with a zero translation.
  const Case cases[] = {{0, 0, 0, front},
                        {1, 277.99f, 0.58f, kTiltedViewRotation},
                        {7, 0, 0, kTiltedViewRotation},
                        {-1, 0, 0, kTiltedViewRotation}};
  for (const Case& c : cases) {
    // Non-zero seeds prove that every component is overwritten rather than left as it was.
    float trans[3] = {5, 6, 7}, light[3] = {8, 9, 10};
    double m[9] = {};
    SetDefaultViewPose(c.viewMode, trans, light, m);
    EXPECT_EQ(trans[0], c.x) << c.viewMode;
    EXPECT_EQ(trans[1], c.y) << c.viewMode;
    EXPECT_EQ(trans[2], 0.0f);
    EXPECT_EQ(light[0], 0.0f);
    EXPECT_EQ(light[1], 0.0f);
    EXPECT_EQ(light[2], 1.0f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], c.rotation[i]) << c.viewMode;
  }
}

}  // namespace

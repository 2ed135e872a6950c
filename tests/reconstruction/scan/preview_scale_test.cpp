/*
 * Tests FitPreviewScaleToBox, which takes a 3 x 4 pose and a box of min/max pairs per axis, and
 * AdaptPreviewScale.
 */
#include "reconstruction/scan/preview_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(FitPreviewScaleToBox, IdentityPoseOnVga) {
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const float box[6] = {-100, 100, -50, 50, 200, 400};
  // 2 x 100 / 640 = 0.3125, from the box's x half-width across the image width.
  EXPECT_FLOAT_EQ(FitPreviewScaleToBox(identity, box, 640, 480), 0.3125f);
}

TEST(FitPreviewScaleToBox, SeesTheBoxFromThePose) {
  // A pose shifted 50 mm in x: the box seen from it lies at -150..50.
  const double shifted[12] = {1, 0, 0, 50, 0, 1, 0, 0, 0, 0, 1, 0};
  const float box[6] = {-100, 100, -10, 10, 200, 400};
  EXPECT_FLOAT_EQ(FitPreviewScaleToBox(shifted, box, 600, 480), 2.0f * 150.0f / 600.0f);
}

TEST(AdaptPreviewScale, WidensAtOnceAndNarrowsByBlend) {
  // Narrowing from 10 to 5 lands at 9, one fifth of the gap.
  EXPECT_FLOAT_EQ(AdaptPreviewScale(10.0f, 5.0f), 9.0f);
  EXPECT_FLOAT_EQ(AdaptPreviewScale(10.0f, 12.0f), 12.0f);
  EXPECT_FLOAT_EQ(AdaptPreviewScale(10.0f, 10.0f), 10.0f);
}

}  // namespace

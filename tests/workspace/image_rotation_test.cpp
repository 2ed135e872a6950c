// Turning camera pictures: exact quarter turns, sizes of other angles, the
// in-place turns about the integer centre.
#include "workspace/image_rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/core.hpp>

namespace {

cv::Mat RandomPicture(int rows, int cols) {
  cv::Mat picture(rows, cols, CV_8UC3);
  cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
  return picture;
}

TEST(ImageRotation, QuarterTurnsMoveEveryPixelExactly) {
  const cv::Mat in = RandomPicture(720, 1280);
  struct Case {
    double angle;
    int rows, cols;
  };
  for (const Case& c : {Case{-90, 1280, 720}, Case{90, 1280, 720}, Case{180, 720, 1280}, Case{270, 1280, 720},
                        Case{0, 720, 1280}, Case{-360, 720, 1280}}) {
    const cv::Mat out = RotateImageFit(in, c.angle);
    ASSERT_EQ(out.rows, c.rows) << c.angle;
    ASSERT_EQ(out.cols, c.cols) << c.angle;
    for (int y = 0; y < in.rows; y += 37) {
      for (int x = 0; x < in.cols; x += 41) {
        // Counter-clockwise as the picture is shown (rows downwards).
        cv::Point at(x, y);
        const int turns = ((static_cast<int>(c.angle / 90) % 4) + 4) % 4;
        if (turns == 1) at = {y, in.cols - 1 - x};
        if (turns == 2) at = {in.cols - 1 - x, in.rows - 1 - y};
        if (turns == 3) at = {in.rows - 1 - y, x};
        ASSERT_EQ(out.at<cv::Vec3b>(at), in.at<cv::Vec3b>(y, x)) << c.angle << " " << x << "," << y;
      }
    }
  }
}

TEST(ImageRotation, OtherAnglesHoldTheWholeTurnedPicture) {
  const cv::Mat in(480, 640, CV_8UC3, cv::Scalar(10, 200, 30));
  for (double angle : {30.0, -45.0, 100.0}) {
    const cv::Mat out = RotateImageFit(in, angle);
    const double a = angle * CV_PI / 180;
    const double w = std::abs(640 * std::cos(a)) + std::abs(480 * std::sin(a));
    const double h = std::abs(640 * std::sin(a)) + std::abs(480 * std::cos(a));
    // The integer box around the turned corners: at most three pixels more.
    EXPECT_GE(out.cols, w) << angle;
    EXPECT_LE(out.cols, w + 3) << angle;
    EXPECT_GE(out.rows, h) << angle;
    EXPECT_LE(out.rows, h + 3) << angle;
    EXPECT_EQ(out.at<cv::Vec3b>(out.rows / 2, out.cols / 2), cv::Vec3b(10, 200, 30));
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));  // a corner outside the turned picture
  }
}

TEST(ImageRotation, InPlaceHalfTurnIsAboutTheIntegerCentreAndOtherModesKeepThePicture) {
  const int rows = 48, cols = 64;
  const cv::Mat original = RandomPicture(rows, cols);
  cv::Mat picture = original.clone();
  RotateImageInPlace(picture.data, rows, cols, 3);
  // (x, y) goes to (cols - x, rows - y): the first row and column go black.
  EXPECT_EQ(picture.at<cv::Vec3b>(0, 5), cv::Vec3b(0, 0, 0));
  for (int y = 1; y < rows; y += 5)
    for (int x = 1; x < cols; x += 7)
      ASSERT_EQ(picture.at<cv::Vec3b>(rows - y, cols - x), original.at<cv::Vec3b>(y, x)) << x << "," << y;
  for (int mode : {0, 1, 5}) {
    cv::Mat same = original.clone();
    RotateImageInPlace(same.data, rows, cols, mode);
    EXPECT_EQ(cv::norm(same, original, cv::NORM_INF), 0) << mode;
  }
  // A quarter turn shrinks the picture by rows/cols to stay inside: the
  // left and right quarter-bands are black.
  cv::Mat quarter(rows, cols, CV_8UC3, cv::Scalar::all(200));
  RotateImageInPlace(quarter.data, rows, cols, 2);
  EXPECT_EQ(quarter.at<cv::Vec3b>(rows / 2, 2), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(quarter.at<cv::Vec3b>(rows / 2, cols / 2), cv::Vec3b(200, 200, 200));
}

}  // namespace

// Turning the camera preview: exact quarter turns, the fitted turn otherwise.
#include "workspace/image_rotation.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A 3-channel image whose pixels all differ.
cv::Mat NumberedImage(int rows, int cols) {
  cv::Mat image(rows, cols, CV_8UC3);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) image.at<cv::Vec3b>(r, c) = cv::Vec3b(r, c, (r * 7 + c * 3) & 0xFF);
  }
  return image;
}

TEST(ImageRotation, QuarterTurnsMovePixelsExactly) {
  const cv::Mat in = NumberedImage(3, 5);
  struct Case {
    double angle;
    bool portrait;
    // Source pixel (row, column) of output pixel (r, c).
    cv::Point (*source)(int r, int c, int rows, int cols);
  };
  const Case cases[] = {
      // Clockwise: the left column becomes the top row, read bottom up.
      {-90.0, true, [](int r, int c, int rows, int) { return cv::Point(rows - 1 - c, r); }},
      {270.0, true, [](int r, int c, int rows, int) { return cv::Point(rows - 1 - c, r); }},
      {90.0, true, [](int r, int c, int, int cols) { return cv::Point(c, cols - 1 - r); }},
      {180.0, false, [](int r, int c, int rows, int cols) { return cv::Point(rows - 1 - r, cols - 1 - c); }},
      {-360.0, false, [](int r, int c, int, int) { return cv::Point(r, c); }},
  };
  for (const Case& k : cases) {
    const cv::Mat out = RotateImageFit(in, k.angle);
    ASSERT_EQ(out.rows, k.portrait ? in.cols : in.rows) << k.angle;
    ASSERT_EQ(out.cols, k.portrait ? in.rows : in.cols) << k.angle;
    for (int r = 0; r < out.rows; ++r) {
      for (int c = 0; c < out.cols; ++c) {
        const cv::Point s = k.source(r, c, in.rows, in.cols);
        EXPECT_EQ(out.at<cv::Vec3b>(r, c), in.at<cv::Vec3b>(s.x, s.y)) << k.angle << " at " << r << "," << c;
      }
    }
  }
}

// The camera frame: a quarter turn takes exactly the turned size, and it
// turns the same way as the interpolating turn of a nearby angle.
TEST(ImageRotation, CameraFrameTurnsIntoPortraitWithoutAnEdge) {
  cv::Mat frame(720, 1280, CV_8UC3);
  for (int r = 0; r < frame.rows; ++r) {
    for (int c = 0; c < frame.cols; ++c) frame.at<cv::Vec3b>(r, c) = cv::Vec3b(c / 8, r / 4, 100);
  }
  const cv::Mat exact = RotateImageFit(frame, -90.0);
  ASSERT_EQ(exact.rows, 1280);
  ASSERT_EQ(exact.cols, 720);
  EXPECT_EQ(exact.at<cv::Vec3b>(0, 0), frame.at<cv::Vec3b>(719, 0));
  EXPECT_EQ(exact.at<cv::Vec3b>(1279, 719), frame.at<cv::Vec3b>(0, 1279));
  const cv::Mat fitted = RotateImageFit(frame, -90.001);
  // The integer box around the turned corners adds a black edge.
  EXPECT_GT(fitted.rows, 1280);
  EXPECT_GT(fitted.cols, 720);
  for (int r = 10; r < 1270; r += 37) {
    for (int c = 10; c < 710; c += 29) {
      const cv::Vec3b a = exact.at<cv::Vec3b>(r, c), b = fitted.at<cv::Vec3b>(r, c);
      for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(a[k] - b[k]), 2) << r << "," << c;
    }
  }
}

TEST(ImageRotation, OtherAnglesFitTheTurnedRectangle) {
  const cv::Mat out = RotateImageFit(cv::Mat(100, 100, CV_8UC3, cv::Scalar(255, 255, 255)), 45.0);
  // 100 sqrt(2) = 141.4, widened to whole pixels on both sides.
  EXPECT_GE(out.cols, 142);
  EXPECT_LE(out.cols, 144);
  EXPECT_EQ(out.rows, out.cols);
  EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));  // the black border
  EXPECT_EQ(out.at<cv::Vec3b>(out.rows / 2, out.cols / 2), cv::Vec3b(255, 255, 255));
}

}  // namespace

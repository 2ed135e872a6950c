/*
 * Turns an image by any angle into a new image sized to hold it: exact quarter turns go through
 * cv::rotate, any other angle through an affine warp re-centred on the rotated bounding box.
 */
#include "workspace/image_rotation.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// The quarter turns of an angle that is an exact multiple of 90 degrees
// (0 .. 3, counter-clockwise), or -1.
int QuarterTurns(double angle) {
  const double turns = angle / 90.0;
  // A fractional quotient, such as 45 / 90 = 0.5, is no quarter turn.
  if (turns != std::floor(turns)) return -1;
  const long long whole = static_cast<long long>(turns) % 4;
  // The remainder keeps the sign, so -90 gives -1, and (-1 + 4) % 4 = 3, a clockwise quarter turn.
  return static_cast<int>((whole + 4) % 4);
}

}  // namespace

cv::Mat RotateImageFit(const cv::Mat& in, double angle) {
  cv::Mat out;
  switch (QuarterTurns(angle)) {
    case 0:
      return in.clone();
    case 1:
      cv::rotate(in, out, cv::ROTATE_90_COUNTERCLOCKWISE);
      return out;
    case 2:
      cv::rotate(in, out, cv::ROTATE_180);
      return out;
    case 3:
      cv::rotate(in, out, cv::ROTATE_90_CLOCKWISE);
      return out;
    default:
      break;
  }
  const cv::Point2f centre((in.cols - 1) / 2.0f, (in.rows - 1) / 2.0f);
  cv::Mat turn = cv::getRotationMatrix2D(centre, angle, 1.0);
  const cv::Rect box = cv::RotatedRect(centre, in.size(), static_cast<float>(angle)).boundingRect();
  const int width = box.width, height = box.height;
  // The rotation keeps centre fixed; this shift moves it to the box's centre: 1280 wide turned 45
  // degrees gives a box about 1414 wide, a shift of about 67.
  turn.at<double>(0, 2) += width / 2.0 - in.cols / 2.0;
  turn.at<double>(1, 2) += height / 2.0 - in.rows / 2.0;
  cv::warpAffine(in, out, turn, cv::Size(width, height), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
  return out;
}

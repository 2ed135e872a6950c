// Turning camera pictures.
#include "workspace/image_rotation.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

void RotateImageInPlace(unsigned char* rgb, int rows, int cols, int mode) {
  double angle = 0;
  double scale = 1;
  switch (mode) {
    case 2:
      angle = -90;
      scale = static_cast<double>(rows) / cols;
      break;
    case 3:
      angle = 180;
      break;
    case 4:
      angle = 90;
      scale = static_cast<double>(rows) / cols;
      break;
    default:
      return;
  }
  cv::Mat image(rows, cols, CV_8UC3, rgb);
  const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(cols / 2, rows / 2), angle, scale);
  cv::Mat turned;
  cv::warpAffine(image, turned, turn, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                 cv::Scalar::all(0));
  turned.copyTo(image);
}

cv::Mat RotateImageFit(cv::Mat in, double angle) {
  // A whole quarter turn moves every pixel onto a pixel: turned exactly, the
  // picture keeps its size and needs no resampling (the bounding box of the
  // turned rectangle would add an edge row of black and blur every pixel).
  const double quarters = angle / 90.0;
  if (quarters == std::round(quarters)) {
    const int turn = ((static_cast<int>(std::round(quarters)) % 4) + 4) % 4;
    cv::Mat out;
    switch (turn) {
      case 1:
        cv::rotate(in, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
      case 2:
        cv::rotate(in, out, cv::ROTATE_180);
        break;
      case 3:
        cv::rotate(in, out, cv::ROTATE_90_CLOCKWISE);
        break;
      default:
        out = in.clone();
    }
    return out;
  }
  const cv::Point2f centre((in.cols - 1) / 2.0f, (in.rows - 1) / 2.0f);
  cv::Mat turn = cv::getRotationMatrix2D(centre, angle, 1.0);
  const cv::Rect box = cv::RotatedRect(cv::Point2f(), in.size(), static_cast<float>(angle)).boundingRect();
  turn.at<double>(0, 2) += box.width / 2.0 - in.cols / 2.0;
  turn.at<double>(1, 2) += box.height / 2.0 - in.rows / 2.0;
  cv::Mat out(box.height, box.width, CV_8UC3);
  cv::warpAffine(in, out, turn, box.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
  return out;
}

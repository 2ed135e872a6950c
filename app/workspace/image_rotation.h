#pragma once

// Turning the camera preview's images.
#include <opencv2/core.hpp>

// in (3 bytes per pixel) turned by angle degrees (counter-clockwise, about
// its centre) into a new image of the turned rectangle's size. Exact quarter
// turns (multiples of 90) move pixels exactly: a 1280 x 720 frame turned by
// -90 is 720 x 1280, without resampling or a black edge. Other angles use
// linear interpolation with a black border around the bounding box.
cv::Mat RotateImageFit(const cv::Mat& in, double angle);

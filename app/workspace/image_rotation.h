#pragma once

// Turning camera pictures (3 bytes per pixel) for the scan preview.
#include <opencv2/core.hpp>

// Turns the rows x cols picture rgb in place about (cols/2, rows/2) (integer
// halves): mode 2 by -90 degrees, 3 by 180, 4 by +90, scaled by rows/cols
// for the quarter turns so the picture stays inside the same size; black
// where nothing lands. Other modes leave it as it is.
void RotateImageInPlace(unsigned char* rgb, int rows, int cols, int mode);

// A new picture of in turned by angle degrees (counter-clockwise as the
// window shows it) about its centre, sized to hold all of it, black where
// nothing lands. Whole quarter turns are exact (no resampling, no black
// edge).
cv::Mat RotateImageFit(cv::Mat in, double angle);

#include "platform/progress_window.h"

#include <opencv2/core.hpp>
#include <opencv2/highgui.hpp>

#include "platform/display.h"

namespace platform {

namespace {
// How long each picture lets the window's events run, ms.
constexpr int kRepaintMs = 1;
}  // namespace

void ShowProgressImage(const std::string& name, const unsigned char* bgr, int width, int height) {
  // OpenCV's windows need Qt's display connection; without one Qt would end
  // the process.
  if (!HasDisplay()) return;
  const cv::Mat image(height, width, CV_8UC3, const_cast<unsigned char*>(bgr));
  cv::imshow(name, image);
  cv::waitKey(kRepaintMs);
}

void CloseProgressWindow(const std::string& name) {
  if (!HasDisplay()) return;
  cv::destroyWindow(name);
}

}  // namespace platform

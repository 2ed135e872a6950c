#include "shell/camera_preview.h"

#include <GL/gl.h>

#include <iostream>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/window.h"
#include "shell/app_config.h"
#include "shell/drawing_2d.h"
#include "shell/gui_resources.h"
#include "shell/page_drawing.h"
#include "shell/preview_cells.h"
#include "shell/scan_cells.h"
#include "shell/startup.h"
#include "shell/workspace_operations.h"
#include "tarvel3d/view_state.h"

namespace {

constexpr int kSetUpPage = 2;
constexpr int kScanningPage = 3;
// Depth colours whose bytes sum to this or less count as out of range.
constexpr int kMaskLevel = 50;

enum IndicatorState { kTooNear = 1, kInRange = 2, kTooFar = 3 };

// The copies and step results of the preview, kept from one new picture to
// the next (main thread): fresh memory for each of them took longer, in page
// faults, than the steps themselves.
struct PreviewBuffers {
  cv::Mat colour, depthColour, scanPreview;
  cv::Mat masked, sized;
};

PreviewBuffers& Buffers() {
  static PreviewBuffers buffers;
  return buffers;
}

bool IsPicture(const cv::Mat& image, int width, int height) {
  return image.type() == CV_8UC3 && image.cols == width && image.rows == height;
}

// The live view: only what lies in the depth window shows; the picture is
// turned upright for the portrait quad of the set-up page.
void UploadLiveView(const cv::Mat& colour, const cv::Mat& depthColour, int width, int height) {
  if (!IsPicture(colour, width, height) || !IsPicture(depthColour, width, height)) return;
  cv::Mat& masked = Buffers().masked;
  masked.create(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y) {
    const cv::Vec3b* depthRow = depthColour.ptr<cv::Vec3b>(y);
    const cv::Vec3b* colourRow = colour.ptr<cv::Vec3b>(y);
    cv::Vec3b* out = masked.ptr<cv::Vec3b>(y);
    for (int x = 0; x < width; ++x) {
      const cv::Vec3b& d = depthRow[x];
      out[x] = d[0] + d[1] + d[2] <= kMaskLevel ? cv::Vec3b(0, 0, 0) : colourRow[x];
    }
  }
  cv::cvtColor(masked, masked, cv::COLOR_BGR2RGB);
  cv::Mat turned = workspaceOperations.rotateImageFit(masked, -90.0);
  cv::Mat& sized = Buffers().sized;
  cv::resize(turned, sized, cv::Size(height, width), 0, 0, cv::INTER_LANCZOS4);
  workspaceOperations.uploadTexture(sized.data, &scanDevice.previewTexture, height, width);
}

// The reconstruction's preview: the size's region of interest, scaled to
// the frame and turned inside it.
void UploadScanPreview(const cv::Mat& preview, int width, int height) {
  if (!IsPicture(preview, width, height)) return;
  const auto roi = roiTable.find(resolutionName);
  const int sizeIndex = scanDevice.sizeIndex;
  if (roi == roiTable.end() || sizeIndex < 0 || sizeIndex > 2) return;
  const RoiRect& r = roi->second[sizeIndex];
  const cv::Rect crop = cv::Rect(r.x, r.y, r.width, r.height) & cv::Rect(0, 0, width, height);
  if (crop.area() <= 0) return;
  cv::Mat& sized = Buffers().sized;
  cv::resize(preview(crop), sized, cv::Size(width, height), 0, 0, cv::INTER_LANCZOS4);
  workspaceOperations.rotateImageInPlace(sized.data, height, width, 2);
  cv::cvtColor(sized, sized, cv::COLOR_BGR2RGB);
  workspaceOperations.uploadTexture(sized.data, &scanDevice.previewTexture, width, height);
}

void UpdatePreviewTexture() {
  const WorkspaceOperations& ops = workspaceOperations;
  if (ops.uploadTexture == nullptr || ops.rotateImageFit == nullptr || ops.rotateImageInPlace == nullptr)
    return;
  const bool scanning = isScanning;
  PreviewBuffers& b = Buffers();
  cv::Mat &colour = b.colour, &depthColour = b.depthColour, &preview = b.scanPreview;
  {
    std::lock_guard<std::mutex> lock(frameLock);
    if (!hasNewFrame) return;
    hasNewFrame = false;
    // Deep copies into the kept buffers (reallocated only for a new size).
    if (scanning) {
      scanDevice.shownScanPreview.copyTo(preview);
    } else {
      scanDevice.shownColour.copyTo(colour);
      scanDevice.shownDepthColour.copyTo(depthColour);
    }
  }
  const int width = scanDevice.frameWidth, height = scanDevice.frameHeight;
  if (scanning) {
    UploadScanPreview(preview, width, height);
  } else {
    UploadLiveView(colour, depthColour, width, height);
  }
}

// The thresholds of the current resolution and size; null when the
// configuration has none (then no rating is possible).
const std::array<int, 3>* CurrentThresholds() {
  const auto resolution = distanceThresholds.find(resolutionName);
  if (resolution == distanceThresholds.end()) return nullptr;
  const auto size = resolution->second.find(sizeModeName);
  return size == resolution->second.end() ? nullptr : &size->second;
}

void DrawDistanceIndicator(int W, int H, int page) {
  const bool tracked = lastFrameTracked;
  const int bin = depthRangeBin;
  const std::array<int, 3>* t = tracked && bin > 0 ? CurrentThresholds() : nullptr;
  if (t == nullptr) {
    DrawMissIndicator();
  } else {
    std::vector<GLuint> images;
    if (bin <= (*t)[0]) {
      images = nearWarningTextures;
      distanceIndicatorState = kTooNear;
    } else if (bin < (*t)[2]) {
      const QuadRect rect{W / 2 - 78, H / 2 + 152, W / 2 + 78, H / 2 + 8};
      *quadRect = rect;
      DrawTexturedQuad(fixedTextures.normalForce, orthoBoxes["image"], rect, 255, -4994);
      distanceIndicatorState = kInRange;
    } else {
      images = farWarningTextures;
      distanceIndicatorState = kTooFar;
    }
    DrawDistanceWarning(images);
  }
  if (tracked && depthSumLevel <= 0.0f && page == kScanningPage) DrawMissIndicator();
}

}  // namespace

void DrawCameraPreview() {
  UpdatePreviewTexture();
  const int page = currentPage;
  if (page != kSetUpPage && page != kScanningPage) return;
  const int W = iWidth, H = iHeight;
  const int outerHeight = mainWindow != nullptr ? mainWindow->FrameRect().Height() : H;
  const int halfH = static_cast<int>(outerHeight * 0.27);
  const float width = static_cast<float>(scanDevice.frameWidth);
  const float height = static_cast<float>(scanDevice.frameHeight);
  const float aspect = page == kScanningPage ? width / height : height / width;
  const int halfW = static_cast<int>(aspect * static_cast<float>(halfH));
  const QuadRect rect{W / 2 - halfW, H / 2 - halfH + 80, W / 2 + halfW, H / 2 + halfH + 80};
  *quadRect = rect;
  DrawTexturedQuad(scanDevice.previewTexture, orthoBoxes["image"], rect, 255, -4995);
  DrawDistanceIndicator(W, H, page);
}

/*
 * Builds the colour bar image and its text labels for MeshComparison. ColourBarPixels turns a
 * colour scale into a one-pixel-wide BGRA column with one row per histogram bin, and
 * GenColorbarBuf hands a copy of it to the caller. The two GenColorbarText overloads take the
 * window mean ± k·deviation of the compared mesh's distances and render one RGBA text image per
 * label with OpenCV: either n evenly spaced values or one value per scale step. Each public method
 * runs under GuardedCall, so an exception becomes a null return, and every buffer returned is
 * allocated with new[] and passes to the caller.
 */
#include <cstring>
#include <iostream>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "comparison/colour_scales.h"
#include "comparison/comparison_record.h"
#include "comparison/fixed_text.h"
#include "guarded_call.h"

namespace ulvo {

namespace {

// Four bytes per pixel, shared by the BGRA bar and the RGBA labels.
constexpr int kPixelBytes = 4;
constexpr unsigned char kOpaque = 255;

// Hershey label text: simplex face, scale 1, thickness 1, 8-connected lines,
// opaque black on a transparent background.
constexpr int kLabelFont = cv::FONT_HERSHEY_SIMPLEX;
constexpr double kLabelScale = 1.0;
constexpr int kLabelThickness = 1;
constexpr int kLabelLineType = 8;

// Label images in the array handed to the caller; a partly built array is
// released as a whole.
struct LabelArray {
  // Owning pointers free every label rendered so far if rendering throws partway through the
  // array.
  std::vector<std::unique_ptr<unsigned char[]>> images;
  explicit LabelArray(size_t n) : images(n) {}
  // Hands over the outer array and each image; a slot that was never rendered is passed on as
  // null.
  unsigned char** Release() {
    unsigned char** array = new unsigned char*[images.size()];
    for (size_t i = 0; i < images.size(); ++i) array[i] = images[i].release();
    return array;
  }
};

// One RGBA label of text; its size goes into size.
std::unique_ptr<unsigned char[]> RenderLabel(double value, SIZE& size) {
  // FixedText always writes a decimal point with six places, so 0.5 becomes "0.500000".
  const std::string text = FixedText(value);
  int baseline = 0;
  // The height reported here excludes the part below the baseline, and the text is drawn with its
  // baseline on the last row, so descenders fall outside the image.
  const cv::Size extent = cv::getTextSize(text, kLabelFont, kLabelScale, kLabelThickness, &baseline);
  size.cx = extent.width;
  size.cy = extent.height;
  const size_t bytes = static_cast<size_t>(extent.width) * extent.height * kPixelBytes;
  std::unique_ptr<unsigned char[]> pixels(new unsigned char[bytes]);
  std::memset(pixels.get(), 0, bytes);
  // The Mat wraps pixels without copying, so putText draws straight into the buffer that is
  // returned.
  cv::Mat image(extent.height, extent.width, CV_8UC4, pixels.get());
  // Only the glyph strokes get alpha 255; the zeroed background stays fully transparent.
  cv::putText(image, text, cv::Point(0, extent.height - 1), kLabelFont, kLabelScale,
              cv::Scalar(0, 0, 0, kOpaque), kLabelThickness, kLabelLineType, false);
  return pixels;
}

}  // namespace

std::vector<unsigned char> ColourBarPixels(const ColorScale& scale, int rows) {
  // The buffer is zero-filled, so any row that is never coloured stays transparent black.
  std::vector<unsigned char> pixels(static_cast<size_t>(rows) * kPixelBytes, 0);
  COLOR3UC colour{0, 0, 0};
  bool coloured = false;
  for (int i = 0; i < rows; ++i) {
    // A row that no pair holds keeps the previous row's colour; rows below
    // the first step stay transparent.
    coloured = LookupScaleColour(scale, static_cast<float>(i) / rows, colour) || coloured;
    if (!coloured) continue;
    unsigned char* p = &pixels[static_cast<size_t>(i) * kPixelBytes];
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
    p[3] = kOpaque;
  }
  for (const auto& step : scale) {
    // Step marks: with rows 256, position 0.5 marks row 128, and position 1.0 gives 256, which is
    // clamped to 255.
    int y = static_cast<int>(static_cast<float>(rows) * step.first);
    if (y < 1) y = 0;
    if (y > rows - 1) y = rows - 1;
    unsigned char* p = &pixels[static_cast<size_t>(y) * kPixelBytes];
    // Overwrites the gradient colour with opaque black, drawing a tick at each step.
    p[0] = p[1] = p[2] = 0;
    p[3] = kOpaque;
  }
  return pixels;
}

unsigned char* MeshComparison::GenColorbarBuf(std::string name, int& width, int& height) {
  // Returns nothing until GenHistogram has filled the bins, because the bar's height is the bin
  // count.
  if (record_->colorScales.empty() || record_->histogramBins.empty()) return nullptr;
  auto scale = record_->colorScales.find(name);
  if (scale == record_->colorScales.end()) {
    std::cout << "MeshComparison::GenColorbarBuf(), [" << name << "] color scale is not exist!" << std::endl;
    return nullptr;
  }
  // A missing scale is reported before the guard; only allocation failures go through GuardedCall.
  return GuardedCall("MeshComparison::GenColorbarBuf()", static_cast<unsigned char*>(nullptr),
                     [&]() -> unsigned char* {
                       const int rows = static_cast<int>(record_->histogramBins.size());
                       const std::vector<unsigned char> pixels = ColourBarPixels(*scale->second, rows);
                       unsigned char* image = new unsigned char[pixels.size()];
                       std::memcpy(image, pixels.data(), pixels.size());
                       // width and height are written only on success; on a null return the
                       // caller's values are unchanged.
                       width = 1;
                       height = rows;
                       return image;
                     });
}

unsigned char** MeshComparison::GenColorbarText(float k, int n, SIZE* sizes, bool symmetric) {
  // The label step divides by n - 1.
  if (!sizes || !record_->HasMeshesAndClouds() || n < 2) return nullptr;
  return GuardedCall("MeshComparison::GenColorbarText()", static_cast<unsigned char**>(nullptr),
                     [&]() -> unsigned char** {
                       double mean = 0, deviation = 0;
                       DistanceMeanAndDeviation(*record_, mean, deviation);
                       const double lo = mean - k * deviation;
                       // The step equals 2k·deviation/(n - 1). With mean 1, deviation 0.5, k 2 and
                       // n 5, lo is 0 and step is 0.5, giving labels 0, 0.5, 1, 1.5 and 2.
                       const double step = ((k * deviation + mean) - lo) / (n - 1);
                       LabelArray labels(static_cast<size_t>(n));
                       if (!symmetric) {
                         for (int i = 0; i < n; ++i) labels.images[i] = RenderLabel(lo + i * step, sizes[i]);
                       } else {
                         // The middle label shows 0, the others their offsets from the
                         // mean; an even n leaves the last entry empty.
                         const int m = (n - 1) / 2;
                         // m is (n - 1) / 2. With n 5, m is 2: slots 2 to 4 show 0, step and
                         // 2·step, and slots 0 and 1 show -2·step and -step. The mean is not added
                         // to these labels.
                         for (int i = 0; i <= m; ++i)
                           labels.images[m + i] = RenderLabel(i * step, sizes[m + i]);
                         for (int i = 0; i < m; ++i)
                           labels.images[i] = RenderLabel(-(m - i) * step, sizes[i]);
                       }
                       return labels.Release();
                     });
}

// One label per scale step, in ascending position order, each showing lo + position·range; sizes
// must hold as many entries as the scale has steps.
unsigned char** MeshComparison::GenColorbarText(float k, std::string name, SIZE* sizes) {
  if (!sizes || !record_->HasMeshesAndClouds()) return nullptr;
  auto scale = record_->colorScales.find(name);
  if (scale == record_->colorScales.end() || scale->second->empty()) return nullptr;
  return GuardedCall("MeshComparison::GenColorbarText()", static_cast<unsigned char**>(nullptr),
                     [&]() -> unsigned char** {
                       double mean = 0, deviation = 0;
                       DistanceMeanAndDeviation(*record_, mean, deviation);
                       const double lo = mean - k * deviation;
                       // The range is the window's width. With lo 0 and range 4, a step at
                       // position 0.25 is labelled 1.
                       const double range = 2.0 * k * deviation;
                       LabelArray labels(scale->second->size());
                       size_t i = 0;
                       for (const auto& step : *scale->second) {
                         labels.images[i] = RenderLabel(lo + step.first * range, sizes[i]);
                         ++i;
                       }
                       return labels.Release();
                     });
}

}  // namespace ulvo

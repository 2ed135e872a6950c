#include "tarvel3d/depthmap_process.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "reconstruction/scan/depthmap_process_context.h"
#include "reconstruction/scan/scanner_process_context.h"

namespace {

constexpr int kBlurPasses = 3;
constexpr double kBlurSigma = 3.0;
constexpr int kEdgeLimit = 200;  // edge strength at which a pixel is dropped
constexpr double kDepthSumDivisor = 30000.0;

DepthmapProcessContext* Ctx(void* context) { return static_cast<DepthmapProcessContext*>(context); }

void BlurThreeTimes(cv::Mat& image) {
  for (int pass = 0; pass < kBlurPasses; ++pass) {
    cv::GaussianBlur(image, image, cv::Size(3, 3), kBlurSigma, kBlurSigma, cv::BORDER_REFLECT_101);
  }
}

void ClearPoint(float* p) { p[0] = p[1] = p[2] = 0.0f; }

// Index into the colour table for a truncated depth c in mm: 255 at the near
// end of the window, 0 at the far end and for no depth.
uint8_t ColorIndex(const DepthmapProcessContext& ctx, double z) {
  if (!(std::fabs(z) < 2147483647.0)) return 0;
  const int c = static_cast<int>(z);
  if (c == 0) return 0;
  // A window of zero width would divide by zero: treat it as one mm wide.
  const int window = ctx.depthMax - ctx.depthMin != 0 ? ctx.depthMax - ctx.depthMin : 1;
  const double ratio = (static_cast<double>(c) - ctx.depthMin) * 255.0 / window;
  const double index = 255.0 - std::trunc(std::clamp(ratio, -1024.0, 1024.0));
  return static_cast<uint8_t>(std::clamp(index, 0.0, 255.0));
}

// Pixels whose point lies outside [depthMin, depthMax] lose depth and point.
// A NaN depth from a broken frame counts as outside. The colour index of the
// points that stay is taken in the same pass, so that the painting need not
// read the grid again (only the edge filter clears points later).
void CutToWindow(DepthmapProcessContext& c, unsigned short* depth, float* points, size_t pixels) {
  const float lo = static_cast<float>(c.depthMin), hi = static_cast<float>(c.depthMax);
  uint8_t* index = c.colourIndex.data();
  for (size_t i = 0; i < pixels; ++i) {
    const float z = points[3 * i + 2];
    if (z >= lo && z <= hi) {
      index[i] = ColorIndex(c, z);
    } else {
      index[i] = 0;
      // Most of a frame is empty already; writing its zeros again would
      // only cost memory traffic. The test is on the bits, so that a -0
      // is still overwritten.
      uint32_t bits[3];
      std::memcpy(bits, points + 3 * i, sizeof(bits));
      if ((bits[0] | bits[1] | bits[2] | depth[i]) != 0) {
        depth[i] = 0;
        ClearPoint(points + 3 * i);
      }
    }
  }
}

// Drops pixels on strong depth edges (blurred Sobel magnitude).
void RemoveDepthEdges(DepthmapProcessContext& c, cv::Mat& depthImage, float* points) {
  BlurThreeTimes(depthImage);
  // The raw depth value is compared with the window's near end in mm.
  depthImage.setTo(0, depthImage <= c.depthMin);
  // OpenCV has no 16-bit unsigned to signed Sobel; the float derivative of
  // integer depths is exact and saturates to 16 bits like a direct one.
  cv::Sobel(depthImage, c.gradientX, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
  cv::Sobel(depthImage, c.gradientY, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
  c.gradientX.convertTo(c.gradientX, CV_16S);
  c.gradientY.convertTo(c.gradientY, CV_16S);
  cv::convertScaleAbs(c.gradientX, c.edgeX, 1, 0);
  cv::convertScaleAbs(c.gradientY, c.edgeY, 1, 0);
  cv::add(c.edgeX, c.edgeY, c.edges);
  BlurThreeTimes(c.edges);
  for (int r = 0; r < c.height; ++r) {
    const uint8_t* edge = c.edges.ptr<uint8_t>(r);
    uint16_t* d = depthImage.ptr<uint16_t>(r);
    for (int col = 0; col < c.width; ++col) {
      if (edge[col] >= kEdgeLimit) {
        const size_t i = static_cast<size_t>(r) * c.width + col;
        d[col] = 0;
        ClearPoint(points + 3 * i);
        c.colourIndex[i] = 0;
      }
    }
  }
}

// Clears every column whose depth sum stays below the threshold. The sums
// run row by row (each column still adds its rows top to bottom) to keep
// memory access sequential.
void RemoveFaintColumns(const DepthmapProcessContext& c, unsigned short* depth) {
  std::vector<float> sums(static_cast<size_t>(c.width), 0.0f);
  for (int r = 0; r < c.height; ++r) {
    const unsigned short* row = depth + static_cast<size_t>(r) * c.width;
    for (int col = 0; col < c.width; ++col) sums[col] += row[col];
  }
  // A column whose sum is 0 holds only zeros: only the faint ones with some
  // depth need clearing.
  const float threshold = static_cast<float>(c.externalNoise);
  for (int col = 0; col < c.width; ++col) {
    if (!(sums[col] < threshold && sums[col] > 0.0f)) continue;
    for (int r = 0; r < c.height; ++r) depth[static_cast<size_t>(r) * c.width + col] = 0;
  }
}

// Keeps only runs of non-zero depth of at least minRun pixels that end
// before the row does.
void RemoveShortRuns(const DepthmapProcessContext& c, unsigned short* depth) {
  for (int r = 0; r < c.height; ++r) {
    unsigned short* row = depth + static_cast<size_t>(r) * c.width;
    int runStart = -1;
    for (int col = 0; col < c.width; ++col) {
      if (row[col] != 0) {
        if (runStart < 0) runStart = col;
        continue;
      }
      if (runStart >= 0 && col - runStart < c.nearObjectRun) std::fill(row + runStart, row + col, 0);
      runStart = -1;
    }
    if (runStart >= 0) std::fill(row + runStart, row + c.width, 0);
  }
}

void PaintDepth(const DepthmapProcessContext& c, unsigned char* colourOut, size_t pixels) {
  const uint8_t* index = c.colourIndex.data();
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t colour = c.colorTable[index[i]];
    colourOut[3 * i] = static_cast<unsigned char>(colour & 0xFF);
    colourOut[3 * i + 1] = static_cast<unsigned char>((colour >> 8) & 0xFF);
    colourOut[3 * i + 2] = static_cast<unsigned char>((colour >> 16) & 0xFF);
  }
}

}  // namespace

namespace ulvo {

DepthmapProcess::DepthmapProcess(int width, int height, void* scannerContext) : context(nullptr) {
  auto* c = new (std::nothrow) DepthmapProcessContext();
  if (c == nullptr) return;
  c->width = std::max(width, 0);
  c->height = std::max(height, 0);
  if (scannerContext != nullptr) {
    const auto* scanner = static_cast<const ScannerProcessContext*>(scannerContext);
    c->depthMin = scanner->depthMin;
    c->depthMax = scanner->depthMax;
  }
  BuildDepthColorTable(c->colorTable);
  try {
    c->colourIndex.resize(static_cast<size_t>(c->width) * c->height);
  } catch (const std::exception&) {
    // Without its work image the object cannot filter; it stays unusable.
    delete c;
    return;
  }
  context = c;
}

DepthmapProcess::~DepthmapProcess() { delete Ctx(context); }

bool DepthmapProcess::Process(unsigned short* depth, float* points, unsigned char* colourOut) {
  DepthmapProcessContext* c = Ctx(context);
  if (c == nullptr || depth == nullptr || points == nullptr) return true;
  const size_t pixels = static_cast<size_t>(c->width) * c->height;
  try {
    CutToWindow(*c, depth, points, pixels);
    if (c->removeDepthDetail > 0 && pixels > 0) {
      cv::Mat depthImage(c->height, c->width, CV_16UC1, depth);
      RemoveDepthEdges(*c, depthImage, points);
    }
    if (c->externalNoise > 0) RemoveFaintColumns(*c, depth);
    if (c->nearObjectRun > 0) RemoveShortRuns(*c, depth);
  } catch (const std::exception&) {
    // Only the edge filter allocates; without memory the frame goes on unfiltered.
  }
  // Summed in integers: exact, as the sum in doubles is for any frame below
  // 2^53 / 65535 pixels, and without the doubles' chain of dependent adds.
  uint64_t sum = 0;
  for (size_t i = 0; i < pixels; ++i) sum += depth[i];
  c->depthSum = static_cast<float>(static_cast<double>(sum) / kDepthSumDivisor);
  if (c->depthSum > 0.0f && colourOut != nullptr) PaintDepth(*c, colourOut, pixels);
  return true;
}

}  // namespace ulvo

TARVEL3D_C void SetRemoveDepthDetail(void* context, unsigned char value) {
  if (context != nullptr) Ctx(context)->removeDepthDetail = value;
}

TARVEL3D_C void SetRemoveExternalNoise(void* context, int threshold) {
  if (context != nullptr) Ctx(context)->externalNoise = threshold;
}

TARVEL3D_C void SetRemoveNearObjectNoise(void* context, int minRun) {
  if (context != nullptr) Ctx(context)->nearObjectRun = minRun;
}

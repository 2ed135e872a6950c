/*
 * Counts the compared mesh's distances into equal-width bins between their minimum and maximum,
 * then draws those counts as a square RGBA image. GenHistogram stores the bins in the record,
 * where the colour bar also takes its height from them. GenHistogramImg only reads the stored
 * bins, so it returns nothing until GenHistogram has run with a nonzero bin count.
 */
#include "comparison/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "comparison/comparison_record.h"
#include "guarded_call.h"

namespace ulvo {

namespace {

// Pixels of a histogram bar (R, G, B, A).
constexpr unsigned char kBarByte = 255;
constexpr int kPixelBytes = 4;

}  // namespace

std::vector<uint32_t> CountHistogram(const CCCoreLib::ScalarField& field, float min, float max, size_t n) {
  std::vector<uint32_t> bins(n, 0);
  // A zero or NaN range returns all-zero bins; the negated test also catches NaN limits.
  if (!(max - min > 0) || n == 0) return bins;
  const double binWidth = (static_cast<double>(max) - min) / static_cast<double>(n);
  for (const ScalarType v : field) {
    if (!(v >= min && v <= max)) continue;
    // With min 0, max 10 and 5 bins, the width is 2: v 3.9 lands in bin 1, and v 10 gives 5, which
    // is clamped into the last bin, 4.
    const double b = std::floor((static_cast<double>(v) - min) / binWidth);
    bins[std::min(static_cast<size_t>(b), n - 1)] += 1;
  }
  return bins;
}

void MeshComparison::GenHistogram(size_t binCount) {
  GuardedCall("MeshComparison::GenHistogram()", false, [&] {
    // The bins are reset first, so a missing compared mesh leaves binCount zeros rather than the
    // previous histogram.
    record_->histogramBins.assign(binCount, 0);
    if (!record_->comparedMesh) return false;
    CCCoreLib::ScalarField& field = *record_->comparedMesh->DistanceField();
    field.computeMinAndMax();
    const float min = field.getMin(), max = field.getMax();
    std::cout << "Mesh Comparison - Distances:" << std::endl;
    std::cout << "Min = " << min << std::endl;
    std::cout << "Max = " << max << std::endl;
    record_->histogramBins = CountHistogram(field, min, max, binCount);
    return true;
  });
}

unsigned char* MeshComparison::GenHistogramImg(int& width, int& height) {
  return GuardedCall(
      "MeshComparison::GenHistogramImg()", static_cast<unsigned char*>(nullptr), [&]() -> unsigned char* {
        const std::vector<uint32_t>& bins = record_->histogramBins;
        if (bins.empty()) return nullptr;
        const int n = static_cast<int>(bins.size());
        width = height = n;
        unsigned char* image = new unsigned char[static_cast<size_t>(n) * n * kPixelBytes];
        std::memset(image, 0, static_cast<size_t>(n) * n * kPixelBytes);
        const uint32_t largest = *std::max_element(bins.begin(), bins.end());
        // All-empty bins give a fully transparent image rather than dividing by zero.
        if (largest == 0) return image;
        for (int column = 0; column < n; ++column) {
          // The largest bin reaches n - 1 rows, leaving the top row empty. With n 100, largest 50
          // and a count of 25, the bar is 49 rows tall. Bars grow up from the bottom row.
          const int d = static_cast<int>(static_cast<float>(n - 1) / largest * bins[column]);
          for (int row = n - 1; row > n - 1 - d; --row)
            std::memset(image + (static_cast<size_t>(row) * n + column) * kPixelBytes, kBarByte, kPixelBytes);
        }
        return image;
      });
}

}  // namespace ulvo

// How near a scanned mesh comes to its ground truth, as the scan benchmark
// measures it: the distance of every result vertex to the true surface, and
// the share of the true surface the camera saw that the result covers. The
// program benchmark measures the application's scan with the same code.
#pragma once

#include <cstdint>
#include <vector>

#include "scene_mesh.h"

namespace bench {

// Result vertices farther than this from the truth count at this distance.
constexpr float kMaxErrorMm = 50.0f;
// Coverage within this distance compares scans of different voxel sizes.
constexpr float kCoverageMm = 1.0f;

struct Accuracy {
  std::vector<double> errors, signedErrors;  // signed: positive outside the true surface
  double rms = 0;
  // Seen true area, and the part covered within one voxel (the figure of the
  // RESULT line) and within kCoverageMm.
  double seenArea = 0, coveredArea = 0, coveredAreaMm = 0;
};

// result against truth; seen flags the truth's triangles some frame showed
// (one byte per triangle), voxel is the scan's voxel size in mm.
Accuracy MeasureAccuracy(const turntable::SceneMesh& truth, const turntable::SceneMesh& result,
                         const std::vector<uint8_t>& seen, float voxel);

// The q-quantile (0 to 1) of v, nearest rank; 0 for no values.
double Percentile(std::vector<double> v, double q);
// The mean of v; 0 for no values.
double Mean(const std::vector<double>& v);

}  // namespace bench

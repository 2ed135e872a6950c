// Timing helpers shared by the frame benchmarks: milliseconds of a steady
// clock duration, the median, and one printed line of median and 95th
// percentile.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

inline void Report(const char* name, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("%-52s median %8.2f ms   p95 %8.2f ms   (%zu runs)\n", name, samples[samples.size() / 2],
              samples[samples.size() * 95 / 100], samples.size());
}

}  // namespace bench

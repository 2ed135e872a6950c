#pragma once

// The comparison's histogram export read back: one line per bin of
// "bin,count,low,high".
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

struct HistogramFile {
  long total = 0;                        // the counts summed
  double lo = INFINITY, hi = -INFINITY;  // the smallest low and largest high edge
};

inline HistogramFile ReadHistogramFile(const std::string& path) {
  HistogramFile histogram;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::stringstream fields(line);
    std::string bin, count, lo, hi;
    std::getline(fields, bin, ',');
    std::getline(fields, count, ',');
    std::getline(fields, lo, ',');
    std::getline(fields, hi, ',');
    histogram.total += std::stol(count);
    histogram.lo = std::min(histogram.lo, std::stod(lo));
    histogram.hi = std::max(histogram.hi, std::stod(hi));
  }
  return histogram;
}

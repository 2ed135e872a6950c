#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "comparison/cccorelib.h"

namespace ulvo {

// Counts the values of field that lie in [min, max] into n equal bins (bin
// floor((v - min) / ((max - min) / n)), computed in double; the maximum goes
// into the last bin). NaN and values outside the range are not counted;
// nothing is counted when max - min is not above 0.
std::vector<uint32_t> CountHistogram(const CCCoreLib::ScalarField& field, float min, float max, size_t n);

// The lines of the histogram CSV: "<bin>,<count>,<lo>,<hi>," per bin, with
// bin counted from 1 and lo/hi the bin's bounds over [min, max]; numbers in
// the stream's default format, "C" locale. False when the file cannot be
// written; an existing file then stays as it was.
bool WriteHistogramCsv(const char* path, const std::vector<uint32_t>& bins, float min, float max);

}  // namespace ulvo

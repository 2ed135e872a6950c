#include <fstream>
#include <iostream>
#include <locale>

#include "comparison/comparison_record.h"
#include "comparison/guarded_call.h"
#include "comparison/histogram.h"

namespace ulvo {

bool WriteHistogramCsv(const char* path, const std::vector<uint32_t>& bins, float min, float max) {
  if (!path) return false;
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (!file) return false;
  file.imbue(std::locale::classic());
  const double step = (static_cast<double>(max) - min) / static_cast<double>(bins.size());
  for (size_t i = 0; i < bins.size(); ++i) {
    const double lo = static_cast<double>(i) * step + min;
    const double hi = lo + step;
    file << (i + 1) << "," << bins[i] << "," << lo << "," << hi << ","
         << "\n";
  }
  file.close();
  return !file.fail();
}

bool MeshComparison::ExportToCSV(const char* path) {
  if (!record->HasMeshesAndClouds()) return false;
  if (record->distancesFailed) {
    std::cout << "MeshComparison::ExportToCSV() failure! The last distance computation failed." << std::endl;
    return false;
  }
  return GuardedCall("MeshComparison::ExportToCSV()", false, [&] {
    std::cout << "Start to generate Histogram file(CSV)..." << std::endl;
    CCCoreLib::ScalarField& field = *record->comparedMesh->DistanceField();
    field.computeMinAndMax();
    if (!WriteHistogramCsv(path, record->histogramBins, field.getMin(), field.getMax())) return false;
    std::cout << "Generate frame Histogram file(CSV) done." << std::endl;
    return true;
  });
}

}  // namespace ulvo

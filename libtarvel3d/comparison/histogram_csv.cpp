#include <iostream>
#include <locale>
#include <sstream>

#include "comparison/comparison_record.h"
#include "comparison/histogram.h"
#include "guarded_call.h"
#include "mesh/files/output_file.h"

namespace ulvo {

bool WriteHistogramCsv(const char* path, const std::vector<uint32_t>& bins, float min, float max) {
  if (!path) return false;
  // The mesh writers' output replaces an existing file only once it is
  // complete, so a failed export keeps the previous histogram.
  meshio::OutputFile file;
  if (!file.Open(path)) return false;
  std::ostringstream line;
  line.imbue(std::locale::classic());
  const double step = (static_cast<double>(max) - min) / static_cast<double>(bins.size());
  for (size_t i = 0; i < bins.size(); ++i) {
    const double lo = static_cast<double>(i) * step + min;
    const double hi = lo + step;
    line.str("");
    line << (i + 1) << "," << bins[i] << "," << lo << "," << hi << ","
         << "\n";
    file.Text(line.str().c_str());
  }
  return file.Close();
}

bool MeshComparison::ExportToCSV(const char* path) {
  if (!record_->HasMeshesAndClouds()) return false;
  if (record_->distancesFailed) {
    std::cout << "MeshComparison::ExportToCSV() failure! The last distance computation failed." << std::endl;
    return false;
  }
  return GuardedCall("MeshComparison::ExportToCSV()", false, [&] {
    std::cout << "Start to generate Histogram file(CSV)..." << std::endl;
    CCCoreLib::ScalarField& field = *record_->comparedMesh->DistanceField();
    field.computeMinAndMax();
    if (!WriteHistogramCsv(path, record_->histogramBins, field.getMin(), field.getMax())) return false;
    std::cout << "Generate frame Histogram file(CSV) done." << std::endl;
    return true;
  });
}

}  // namespace ulvo

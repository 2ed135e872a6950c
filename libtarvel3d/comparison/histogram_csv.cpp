#include <iostream>
#include <locale>
#include <sstream>

#include "comparison/comparison_record.h"
#include "comparison/histogram.h"
#include "guarded_call.h"
#include "mesh/files/file_failure.h"
#include "mesh/files/output_file.h"

namespace ulvo {

namespace {

// Why no histogram file was written, when no system call said why.
constexpr const char* kNoHistogram = "both meshes must be loaded and their distances computed";
constexpr const char* kDistancesFailed = "the last distance computation failed";
constexpr const char* kNotWritten = "the file could not be written";

}  // namespace

bool WriteHistogramCsv(const char* path, const std::vector<uint32_t>& bins, float min, float max) {
  if (!path) {
    meshio::NoteFailure("no file name was given");
    return false;
  }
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
  // The reason of a failure is kept where the mesh files keep theirs
  // (GetMeshFileError), for the box the application shows.
  meshio::ClearFailure();
  if (!record_->HasMeshesAndClouds()) {
    meshio::NoteFailure(kNoHistogram);
    return false;
  }
  if (record_->distancesFailed) {
    std::cout << "MeshComparison::ExportToCSV() failure! The last distance computation failed." << std::endl;
    meshio::NoteFailure(kDistancesFailed);
    return false;
  }
  const bool written = GuardedCall("MeshComparison::ExportToCSV()", false, [&] {
    std::cout << "Start to generate Histogram file(CSV)..." << std::endl;
    CCCoreLib::ScalarField& field = *record_->comparedMesh->DistanceField();
    field.computeMinAndMax();
    return WriteHistogramCsv(path, record_->histogramBins, field.getMin(), field.getMax());
  });
  if (!written) {
    // A disk that fills up part-way must not end the log at the start line.
    if (meshio::LastFailure().empty()) meshio::NoteFailure(kNotWritten);
    std::cout << "MeshComparison::ExportToCSV() failure! " << meshio::LastFailure() << std::endl;
    return false;
  }
  std::cout << "Generate frame Histogram file(CSV) done." << std::endl;
  return true;
}

}  // namespace ulvo

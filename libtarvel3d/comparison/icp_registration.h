#pragma once

#include <string>

#include "comparison/cc_generic_mesh.h"
#include "tarvel3d/mesh_comparison.h"

namespace ulvo {
namespace ULVO_RegistrationTools {

// Both meshes are sampled down to at most this many points before the
// registration, so its cost does not grow with the meshes.
constexpr unsigned kMaxSampledPoints = 50000;

// Iterations of one registration at most; it ends earlier when the RMS
// decreases by less than the criterion.
constexpr unsigned kIcpIterations = 20;

// What a registration delivered besides its transformation.
struct IcpOutcome {
  bool delivered = false;   // trans holds a transformation to apply (code 1)
  unsigned iterations = 0;  // iterations CCCoreLib evaluated
  std::string failure;      // why the driver failed: the line it printed
};

// ICP of dataMesh (moves) onto modelMesh (stays): samples both meshes with
// min(samplingLimit, kMaxSampledPoints) points (the model only when it is
// retriangulated from its sample; else its own vertices and triangles are
// used) and runs CCCoreLib's ICP on up to 4 threads until the RMS decreases
// by less than minRmsDecrease or kIcpIterations iterations are done. True
// when CCCoreLib's code is below 100; otherwise outcome.failure says why.
bool ICP(ULVOccGenericMesh* dataMesh, ULVOccGenericMesh* modelMesh, ScaledTransformation& trans,
         double& finalScale, double& finalRMS, unsigned& finalPointCount, double minRmsDecrease,
         unsigned samplingLimit, bool retriangulateModel, IcpOutcome& outcome);

}  // namespace ULVO_RegistrationTools
}  // namespace ulvo

#pragma once

#include "comparison/cc_generic_mesh.h"
#include "tarvel3d/export.h"
#include "tarvel3d/mesh_comparison.h"

namespace ulvo {
namespace ULVO_RegistrationTools {

// Both meshes are sampled down to at most this many points before the
// registration, so its cost does not grow with the meshes.
constexpr unsigned kMaxSampledPoints = 50000;

// ICP of dataMesh (moves) onto modelMesh (stays): samples both meshes with
// min(samplingLimit, kMaxSampledPoints) points (the model only when it is
// retriangulated from its sample; else its own vertices and triangles are
// used) and runs CCCoreLib's ICP with 20 iterations of RMS-decrease
// convergence on up to 4 threads. True when CCCoreLib's code is below 100;
// delivered tells whether trans holds a transformation to apply (code 1).
TARVEL3D_API bool ICP(ULVOccGenericMesh* dataMesh, ULVOccGenericMesh* modelMesh, ScaledTransformation& trans,
                      double& finalScale, double& finalRMS, unsigned& finalPointCount, double minRmsDecrease,
                      unsigned samplingLimit, bool retriangulateModel, bool& delivered);

}  // namespace ULVO_RegistrationTools
}  // namespace ulvo

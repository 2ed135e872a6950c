/*
 * Registers the compared mesh onto the reference mesh with CCCoreLib's ICP and moves the compared
 * mesh by the result. ICP builds the temporary clouds: the model is either sampled and
 * retriangulated or wrapped as its own vertices, and the data mesh is always sampled. It then sets
 * CCCoreLib's parameters, runs RegisterWithIterationLimit, and copies the transformation out only
 * when the code is ICP_APPLY_TRANSFO. MeshComparison::Register checks its settings and runs ICP
 * inside GuardedCall. It applies a delivered transformation to the compared mesh and refreshes
 * that mesh's vertex copies and octree through ComparedMeshMoved, and each failed start or run
 * ends in one message box.
 */
#include "comparison/icp_registration.h"

#include <MeshSamplingTools.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cccorelib.h"
#include "comparison/comparison_record.h"
#include "comparison/comparison_texts.h"
#include "comparison/icp_iteration_limit.h"
#include "guarded_call.h"
#include "tarvel3d/message_box.h"
#include "tarvel3d/view_state.h"

namespace ulvo {

namespace {

// Passed to CCCoreLib as params.maxThreadCount.
constexpr int kIcpThreads = 4;
// CCCoreLib writes its triangulation error text into a caller buffer.
constexpr size_t kTriangulationErrorBytes = 1024;
// Codes from here up are errors.
constexpr int kFirstIcpErrorCode = 100;
constexpr const char* kRegistrationFailedText = "Registration failed; the compared mesh was not moved.";
constexpr const char* kRegistrationStoppedReason = "The registration stopped on an error (see the console).";

// Everything the driver makes for one registration; destroyed on every path,
// the rebuilt model mesh before the cloud it is built on.
struct TemporaryCloudSet {
  // Holds either the sample the rebuilt model mesh is triangulated from, or a ULVOccGenericCloud
  // over modelMesh's own vertices.
  std::unique_ptr<CCCoreLib::GenericIndexedCloudPersist> modelCloud;
  std::unique_ptr<CCCoreLib::PointCloud> dataCloud;
  std::unique_ptr<CCCoreLib::GenericIndexedMesh> rebuiltModelMesh;
};

void CopyTransformation(const CCCoreLib::PointProjectionTools::Transformation& from,
                        ScaledTransformation& to) {
  // Starts from a default ScaledTransformation, so hasRotation stays false unless the source has a
  // valid 3x3 rotation. The rotation is stored row by row: R[3 * r + c]. Translation and scale are
  // always copied.
  to = ScaledTransformation();
  if (from.R.isValid() && from.R.size() == 3) {
    to.hasRotation = true;
    for (unsigned r = 0; r < 3; ++r)
      for (unsigned c = 0; c < 3; ++c) to.R[3 * r + c] = static_cast<float>(from.R.getValue(r, c));
  }
  to.T[0] = from.T.x;
  to.T[1] = from.T.y;
  to.T[2] = from.T.z;
  to.s = from.s;
}

// Prints the driver's failure line and keeps it as the reason the user sees.
bool Fail(const std::string& line, ULVO_RegistrationTools::IcpOutcome& outcome) {
  std::cout << line << std::endl;
  outcome.failure = line;
  return false;
}

// The user's box for a registration that ran and failed; the compared mesh
// has not moved.
void ShowRegistrationFailure(const std::string& reason) {
  const std::string text = std::string(kRegistrationFailedText) + "\n" + reason;
  ShowMessageBox(text.c_str(), kComparisonFailureCaption, kMbOk);
}

}  // namespace

namespace ULVO_RegistrationTools {

bool ICP(ULVOccGenericMesh* dataMesh, ULVOccGenericMesh* modelMesh, ScaledTransformation& trans,
         double& finalScale, double& finalRMS, unsigned& finalPointCount, double minRmsDecrease,
         unsigned samplingLimit, bool retriangulateModel, IcpOutcome& outcome) {
  // Cleared first so that delivered, iterations and failure from an earlier call never survive
  // into this one.
  outcome = IcpOutcome();
  // For example, samplingLimit 80000 gives 50000 sampled points, and 1200 gives 1200.
  const unsigned limit = std::min(samplingLimit, kMaxSampledPoints);
  TemporaryCloudSet temporary;
  CCCoreLib::GenericIndexedMesh* model = modelMesh;

  // The model is resampled and rebuilt by 2D Delaunay triangulation on its best least-squares
  // plane, and the rebuilt mesh then replaces modelMesh as the model.
  if (retriangulateModel) {
    CCCoreLib::PointCloud* sampled = CCCoreLib::MeshSamplingTools::samplePointsOnMesh(modelMesh, limit);
    if (!sampled) return Fail("[ICP] Failed to sample points on 'model' mesh!", outcome);
    temporary.modelCloud.reset(sampled);
    std::cout << "[ICP] Number of sampling points on 'model' mesh = " << sampled->size() << std::endl;
    // Zero-filled so the message is an empty string when CCCoreLib writes nothing into it.
    char error[kTriangulationErrorBytes] = {};
    temporary.rebuiltModelMesh.reset(CCCoreLib::PointProjectionTools::computeTriangulation(
        sampled, DELAUNAY_2D_BEST_LS_PLANE, 0, 2, error));
    if (!temporary.rebuiltModelMesh) {
      const std::string failed = "[ICP] Failed to rebuild mesh from sampling points on 'model' mesh!";
      std::cout << failed << std::endl;
      // Fail prints and stores the triangulation line; the next line prefixes it with the first
      // line, so the user sees both in one reason.
      Fail(std::string("Triangulation error : ") + error, outcome);
      outcome.failure = failed + " " + outcome.failure;
      return false;
    }
    std::cout << "[ICP] Number of triangles on rebuild mesh from sampling points  = "
              << temporary.rebuiltModelMesh->size() << std::endl;
    model = temporary.rebuiltModelMesh.get();
  } else {
    // Without retriangulation the model stays modelMesh itself, and only its vertices are wrapped
    // as a cloud.
    temporary.modelCloud = std::make_unique<ULVOccGenericCloud>(modelMesh);
    std::cout << "[ICP] Number of original points on 'model' cloud = " << temporary.modelCloud->size()
              << std::endl;
  }

  temporary.dataCloud.reset(CCCoreLib::MeshSamplingTools::samplePointsOnMesh(dataMesh, limit));
  if (!temporary.dataCloud) return Fail("[ICP] Failed to sample points on 'data' mesh!", outcome);
  std::cout << "[ICP] Number of sampling points on 'data' mesh = " << temporary.dataCloud->size()
            << std::endl;
  // The registration needs a scalar field on the data cloud; a failure to create it is reported as
  // a lack of memory.
  if (!temporary.dataCloud->enableScalarField()) {
    return Fail("[ICP] Couldn't create temporary scalar field! Not enough memory?", outcome);
  }

  CCCoreLib::ICPRegistrationTools::Parameters params;
  params.convType = CCCoreLib::ICPRegistrationTools::MAX_ERROR_CONVERGENCE;
  params.minRMSDecrease = minRmsDecrease;
  params.nbMaxIterations = kIcpIterations;
  // With scale adjustment off, the copied s is whatever CCCoreLib reports, and Register still
  // applies it as a uniform scale.
  params.adjustScale = false;
  params.filterOutFarthestPoints = false;
  params.samplingLimit = samplingLimit;
  params.finalOverlapRatio = 1.0;
  params.modelWeights = nullptr;
  params.dataWeights = nullptr;
  params.transformationFilters = CCCoreLib::RegistrationTools::SKIP_NONE;
  params.maxThreadCount = kIcpThreads;

  CCCoreLib::ICPRegistrationTools::ScaledTransformation icpTrans;
  // CCCoreLib's own iteration limit does not apply to this convergence type.
  const int code =
      RegisterWithIterationLimit(temporary.modelCloud.get(), model, temporary.dataCloud.get(), params,
                                 icpTrans, finalRMS, finalPointCount, outcome.iterations);
  // This includes a cancellation that the iteration limit did not cause;
  // RegisterWithIterationLimit maps only the limit's own cancellation to ICP_APPLY_TRANSFO.
  if (code >= kFirstIcpErrorCode) {
    char line[96];
    std::snprintf(line, sizeof line, "Registration failed: an error occurred (code %i)", code);
    return Fail(line, outcome);
  }
  // Other codes below 100 still return true, but with delivered false and trans and finalScale
  // left as the caller passed them.
  if (code == CCCoreLib::ICPRegistrationTools::ICP_APPLY_TRANSFO) {
    CopyTransformation(icpTrans, trans);
    finalScale = trans.s;
    outcome.delivered = true;
  }
  return true;
}

}  // namespace ULVO_RegistrationTools

bool MeshComparison::Register(float minRmsDecrease, int samplingLimit, bool retriangulateModel) {
  // isValid needs both meshes loaded and prints its own message otherwise.
  if (!isValid()) return false;
  // Both settings start at 0 in a fresh configuration: a criterion of 0 never
  // ends the RMS-decrease loop, and a limit of 0 samples nothing.
  if (!(minRmsDecrease > 0) || samplingLimit == 0) {
    const char* text =
        "Registration not started: the RMS decrease criterion must be above 0 and the sampling limit at "
        "least 1.";
    std::cout << text << std::endl;
    ShowMessageBox(text, kComparisonFailureCaption, kMbOk);
    return false;
  }
  // Set only when ICP reported a failure and its box was already shown, so that an exception,
  // which never reaches that line, still gets the one box below.
  bool failureShown = false;
  const bool registered = GuardedCall("MeshComparison::Register()", false, [&] {
    ScaledTransformation trans;
    double finalScale = 1.0, finalRMS = 0;
    unsigned finalPointCount = 0;
    ULVO_RegistrationTools::IcpOutcome outcome;
    if (!ULVO_RegistrationTools::ICP(record_->comparedMesh.get(), record_->referenceMesh.get(), trans,
                                     finalScale, finalRMS, finalPointCount, minRmsDecrease,
                                     static_cast<unsigned>(samplingLimit), retriangulateModel, outcome)) {
      std::cout << "ULVO_RegistrationTools::ICP failure!" << std::endl;
      ShowRegistrationFailure(outcome.failure);
      failureShown = true;
      return false;
    }
    if (outcome.delivered) {
      double R[9];
      RotationAsDoubles(trans, R);
      // The rotation and uniform scale are about the origin, so a point p becomes s applied to R
      // p, plus T.
      const float centre[3] = {0, 0, 0};
      const float scale[3] = {trans.s, trans.s, trans.s};
      ulvoApplyTransformMesh(record_->comparedMesh.get(), R, trans.T, centre, scale);
      // Without this the vertex copies and the octree would still hold the old positions for the
      // next distance computation.
      ComparedMeshMoved(*record_);
    }
    std::cout << "ULVO_RegistrationTools::ICP success!" << std::endl;
    return true;
  });
  // An exception stopped it (the guard's line says which).
  if (!registered && !failureShown) ShowRegistrationFailure(kRegistrationStoppedReason);
  return registered;
}

}  // namespace ulvo

/*
 * Computes per-vertex distances from the compared mesh's cloud to the reference mesh with
 * CCCoreLib, either exactly with signed distances on several threads, or approximately with a
 * distance map and the existing compared octree. Each run checks CCCoreLib's result and that every
 * distance is set and within bounds. It records the outcome in distancesFailed, which the
 * histogram export checks, and prints the mean and deviation. The octree level comes from the
 * default, or from determineBestOctreeLevel, which getBestOctreeLevel also uses to store the
 * level.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>

#include "comparison/comparison_record.h"
#include "comparison/distance_reference_mesh.h"
#include "comparison/fixed_text.h"
#include "comparison/octree_level.h"
#include "guarded_call.h"
#include "tarvel3d/message_box.h"

namespace ulvo {

namespace {

constexpr int kDistanceThreads = 4;
// Pause before the compared octree is rebuilt for a distance computation.
constexpr std::chrono::milliseconds kOctreeRebuildPause{100};

const char* const kNoBestLevelText = "Can't evaluate best octree level! Try to set it manually ...";
const char* const kNoBestLevelCaption = "MeshComparison::getBestOctreeLevel";

using DistanceParams = CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams;

// "<prefix>Mean distance = %f / std deviation = %f" for the compared field.
void PrintMeanAndDeviation(const MeshComparisonRecord& record, const char* prefix) {
  double mean = 0, deviation = 0;
  DistanceMeanAndDeviation(record, mean, deviation);
  std::cout << prefix << "Mean distance = " << FixedText(mean)
            << " / std deviation = " << FixedText(deviation) << std::endl;
}

// True when every compared vertex got a distance that fits in the box of
// both meshes. A computation that found no triangle leaves the distances
// unset (not a number), or, approximating, 65536 grid cells.
bool DistancesAreSet(const MeshComparisonRecord& record, const DistanceReferenceMesh& reference) {
  // For example, an Extent of 10 gives a bound of about 34.64. The negated test below also rejects
  // NaN, since any comparison with NaN is false.
  const float largest = 2 * std::sqrt(3.0f) * reference.Extent();
  for (const ScalarType d : *record.comparedMesh->DistanceField())
    if (!(std::fabs(d) <= largest)) return false;
  return true;
}

}  // namespace

void DistanceMeanAndDeviation(const MeshComparisonRecord& record, double& mean, double& deviation) {
  // Computed in ScalarType and widened afterwards; the deviation is the square root of the
  // variance.
  ScalarType m = 0, variance = 0;
  record.comparedMesh->DistanceField()->computeMeanAndVariance(m, &variance);
  mean = m;
  deviation = std::sqrt(static_cast<double>(variance));
}

bool MeshComparison::ComputeMeshDistances(bool bestOctreeLevel) {
  if (!isValid()) return false;
  const bool computed = GuardedCall("MeshComparison::ComputeMeshDistances()", false, [&] {
    int level = kDefaultOctreeLevel;
    if (bestOctreeLevel) {
      // The best level is stored in the record only when it is positive. Otherwise a box is shown
      // and UsableOctreeLevel(-1) gives the level used, without storing it.
      level = determineBestOctreeLevel(0);
      if (level > 0) {
        record_->octreeLevel = level;
        std::cout << "Compute Mesh Distances, BEST OCTREE LEVEL = " << level << std::endl;
      } else {
        ShowMessageBox(kNoBestLevelText, kNoBestLevelCaption, kMbOk);
        std::cout << "Compute Mesh Distances, BEST OCTREE LEVEL = " << -1 << std::endl;
        level = UsableOctreeLevel(-1);
        std::cout << "Compute Mesh Distances, DEFAULT OCTREE LEVEL = " << level << std::endl;
      }
    } else {
      std::cout << "Compute Mesh Distances, DEFAULT OCTREE LEVEL = " << level << std::endl;
    }

    DistanceParams params;
    params.octreeLevel = static_cast<unsigned char>(level);
    params.maxSearchDist = 0;
    params.useDistanceMap = false;
    params.signedDistances = true;
    params.flipNormals = false;
    params.multiThread = true;
    params.maxThreadCount = kDistanceThreads;
    params.CPSet = nullptr;

    // The compared octree is rebuilt before every exact computation, so it follows the compared
    // mesh's current positions.
    std::this_thread::sleep_for(kOctreeRebuildPause);
    record_->comparedOctree->build();

    DistanceReferenceMesh reference(record_->referenceMesh.get(), record_->comparedCloud.get());
    const int result = CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(
        record_->comparedCloud.get(), &reference, params, nullptr, nullptr);
    // CCCoreLib reports failure as a negative result.
    if (result < 0) {
      std::cout << "[ComputeDistances] Error (" << result << ")" << std::endl;
      return false;
    }
    if (!DistancesAreSet(*record_, reference)) {
      std::cout << "[ComputeDistances] Error (no distance to the reference mesh)" << std::endl;
      return false;
    }
    // Bounds are refreshed only after an exact run; the approximate run leaves them as they were.
    record_->comparedMesh->DistanceField()->computeMinAndMax();
    PrintMeanAndDeviation(*record_, "[ComputeDistances] ");
    return true;
  });
  // Set on every run, including one that threw, so a stale success never lets the export go ahead.
  record_->distancesFailed = !computed;
  return computed;
}

bool MeshComparison::ComputeMeshAproxDistance() {
  if (!isValid()) return false;
  const bool computed = GuardedCall("MeshComparison::ComputeMeshAproxDistance()", false, [&] {
    DistanceParams params;
    params.octreeLevel = kDefaultOctreeLevel;
    params.maxSearchDist = 0;
    // Approximate mode uses a distance map and unsigned distances on one thread, and passes the
    // existing compared octree instead of building one.
    params.useDistanceMap = true;
    params.signedDistances = false;
    params.flipNormals = false;
    params.multiThread = false;
    params.maxThreadCount = 0;
    params.CPSet = nullptr;
    DistanceReferenceMesh reference(record_->referenceMesh.get(), record_->comparedCloud.get());
    const int result = CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(
        record_->comparedCloud.get(), &reference, params, nullptr, record_->comparedOctree.get());
    if (result < 0) {
      std::cout << "[computeApproxDistances] Computation failed (error code " << result << ")" << std::endl;
      return false;
    }
    if (!DistancesAreSet(*record_, reference)) {
      std::cout << "[computeApproxDistances] Computation failed (no distance to the reference mesh)"
                << std::endl;
      return false;
    }
    PrintMeanAndDeviation(*record_, "[computeApproxDistances] ");
    return true;
  });
  record_->distancesFailed = !computed;
  return computed;
}

// The argument is ignored. The result is -1 without meshes or on an exception, and
// kFirstCandidateOctreeLevel when there is no compared octree.
int MeshComparison::determineBestOctreeLevel(double) {
  if (!isValid()) return -1;
  if (!record_->comparedOctree) return kFirstCandidateOctreeLevel;
  return GuardedCall("MeshComparison::determineBestOctreeLevel()", -1, [&] {
    return CheapestOctreeLevel(*record_->comparedOctree, record_->referenceOctree.get());
  });
}

int MeshComparison::getBestOctreeLevel() {
  const int level = determineBestOctreeLevel(0);
  // Only a positive level is stored. A failure shows the box and returns -1, leaving the stored
  // level unchanged.
  if (level > 0) {
    record_->octreeLevel = level;
    return level;
  }
  ShowMessageBox(kNoBestLevelText, kNoBestLevelCaption, kMbOk);
  return -1;
}

}  // namespace ulvo

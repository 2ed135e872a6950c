#pragma once

#include <DgmOctree.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cc_generic_mesh.h"
#include "comparison/cccorelib.h"
#include "comparison/point_pair_registration.h"
#include "tarvel3d/mesh_comparison.h"

namespace ulvo {

// The private record behind MeshComparison. It owns the adapters, clouds,
// octrees and colour scales; members are declared so that octrees go before
// the clouds and clouds before the mesh adapters they point into.
struct MeshComparisonRecord {
  std::unique_ptr<ULVOccGenericMesh> comparedMesh;
  std::unique_ptr<ULVOccGenericMesh> referenceMesh;
  std::unique_ptr<ULVOccGenericCloud> comparedCloud;
  std::unique_ptr<ULVOccGenericCloud> referenceCloud;
  std::unique_ptr<CCCoreLib::DgmOctree> comparedOctree;
  std::unique_ptr<CCCoreLib::DgmOctree> referenceOctree;
  AnchorList comparedAnchors;
  AnchorList referenceAnchors;
  int octreeLevel = 0;
  float maxSearchDistance = 0;
  // The compared mesh's distances are what a failed computation left; set
  // by every computation, cleared when the compared mesh is replaced.
  bool distancesFailed = false;
  std::vector<uint32_t> histogramBins;
  std::map<std::string, std::unique_ptr<ColorScale>> colorScales;
  // Handles sharing the record; the last one to go deletes it.
  std::atomic<int> handleCount{1};

  bool HasMeshes() const { return comparedMesh && referenceMesh; }
  bool HasMeshesAndClouds() const { return HasMeshes() && comparedCloud && referenceCloud; }
};

// After the compared mesh moved in place: its vertex copies follow the mesh
// and its octree is rebuilt on them.
void ComparedMeshMoved(MeshComparisonRecord& record);

// Mean and standard deviation of the compared mesh's distances (NaN values
// left out); needs the compared mesh.
void DistanceMeanAndDeviation(const MeshComparisonRecord& record, double& mean, double& deviation);

}  // namespace ulvo

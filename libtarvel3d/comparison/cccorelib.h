// The one place libtarvel3d includes CCCoreLib. The library is built from the
// core folder of cloudcompare 2.11.3, whose namespace is still CCLib; the
// alias lets the comparison code say CCCoreLib:: as newer releases do.
//
// Differences from newer CCCoreLib releases that callers must respect:
// - PointProjectionTools::computeTriangulation takes the global enum
//   CC_TRIANGULATION_TYPES and a char* error buffer.
// - Cloud2MeshDistanceComputationParams::CPSet is a PointCloud*.
// - A successful distance computation returns
//   DistanceComputationTools::SUCCESS, which is 1 (not 0).
// - The multi-threaded cloud-to-mesh distance keeps its state in globals, so
//   only one such computation may run at a time in the process.
// - ICPRegistrationTools::Register honours nbMaxIterations only with
//   MAX_ITER_CONVERGENCE; see icp_iteration_limit.h for the RMS decrease.
#pragma once

#include <DistanceComputationTools.h>
#include <GenericIndexedCloudPersist.h>
#include <GenericIndexedMesh.h>
#include <GenericProgressCallback.h>
#include <GenericTriangle.h>
#include <PointCloud.h>
#include <PointProjectionTools.h>
#include <RegistrationTools.h>
#include <ScalarField.h>
#include <SimpleMesh.h>

namespace CCCoreLib = CCLib;

#pragma once

// Engines fused from synthetic surfaces, shared by the engine tests.

#include <memory>

#include "support/synthetic_surfaces.h"
#include "tarvel3d/merger_mt.h"

namespace engine_test {

inline const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// A colour engine of 1 mm voxels, 256^3 voxels about (0, 0, 200) mm, with a
// 64 MB pool and the given number of workers.
inline std::unique_ptr<MergerMT> MakeEngine(int workers, bool colour = true) {
  auto engine = std::make_unique<MergerMT>(1.0f, 256, 256, 256, 0.0f, 0.0f, 200.0f, colour, 64);
  engine->SetWorkerThreadNum(workers);
  engine->Set3DDataCharacteristics(0.5f, 1.0f);
  engine->SetColorSpreadRange(0.5f);
  engine->SetSearchRanges(20.0f);
  engine->ResetVolume();
  return engine;
}

// Integrates the set at the identity pose (the set must outlive the call).
inline bool Fuse(MergerMT* engine, synthetic::PointSet& set) {
  engine->AssignPointAndNormal(set.points.data(), set.normals.data(), set.colors.data(), set.size());
  return engine->UpdateVolume(const_cast<double*>(kIdentity));
}

inline const double kSphereCentre[3] = {3.3, -2.7, 201.4};
constexpr double kSphereRadius = 20.0;
inline const double kTorusCentre[3] = {-1.7, 2.2, 198.6};
constexpr double kTorusMajor = 20.0, kTorusMinor = 8.0;

}  // namespace engine_test

/*
 * Aligns the compared mesh onto the reference mesh from the picked anchor pairs.
 * MeshComparison::Align solves the rigid transform and logs its RMS. It then moves the compared
 * mesh and its anchor list by the same transform, calls ComparedMeshMoved on the record and prints
 * the matrix.
 */
#include <iostream>

#include "comparison/comparison_record.h"
#include "comparison/fixed_text.h"
#include "comparison/point_pair_registration.h"
#include "tarvel3d/view_state.h"

namespace ulvo {

namespace {

void PrintTransformation(const ScaledTransformation& trans) {
  std::cout << "Point pair matching - Trasformation Matrix:" << std::endl;
  for (int i = 0; i < 3; ++i) std::cout << "T[" << i << "]:" << trans.T[i] << std::endl;
  std::cout << "R[3][3]:" << std::endl;
  double R[9];
  RotationAsDoubles(trans, R);
  for (int row = 0; row < 3; ++row)
    std::cout << static_cast<float>(R[3 * row]) << static_cast<float>(R[3 * row + 1])
              << static_cast<float>(R[3 * row + 2]) << std::endl;
}

}  // namespace

bool MeshComparison::Align() {
  if (!isValid()) return false;
  ScaledTransformation trans;
  double rms = 0;
  if (!RegisterPointPairs(record_->comparedAnchors, record_->referenceAnchors, trans, rms)) {
    std::cout << "MeshComparison::Align(), failed!" << std::endl;
    return false;
  }
  if (rms < 0) {
    std::cout << "[PointPairRegistration] Internal error (negative RMS?!)" << std::endl;
    return false;
  }
  std::cout << "[PointPairRegistration] "
            << "Current RMS: " << FixedText(rms) << std::endl;
  std::cout << "[PointPairRegistration] Scale: fixed (1.0)" << std::endl;

  double R[9];
  RotationAsDoubles(trans, R);
  // With a zero centre, both point transforms reduce to s R p + T, which is the formula
  // ApplyScaledTransformation used when the RMS was measured.
  const float centre[3] = {0, 0, 0};
  const float scale[3] = {trans.s, trans.s, trans.s};
  ulvoApplyTransformMesh(record_->comparedMesh.get(), R, trans.T, centre, scale);
  // The anchors move with the mesh, so a later Align starts from the positions the mesh now has.
  TransformPointList(record_->comparedAnchors, R, trans.T, centre, scale);
  ComparedMeshMoved(*record_);

  PrintTransformation(trans);
  std::cout << "MeshComparison::Align(), success!" << std::endl;
  return true;
}

}  // namespace ulvo

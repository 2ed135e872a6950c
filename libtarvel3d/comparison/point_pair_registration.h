#pragma once

#include <vector>

#include "tarvel3d/mesh_comparison.h"
#include "tarvel3d/types.h"

// The coarse alignment of the comparison: the rigid transform that maps three
// anchor points picked on one mesh onto three picked on the other, pair by
// pair. Not part of the public interface.

namespace ulvo {

using AnchorList = std::vector<Point3f>;

// Mean of the points, summed in double; (0, 0, 0) for an empty list.
Point3f ComputeCentroid(const AnchorList& points);

// p := R * ((p - centre) o scale) + centre + T for every point (double
// arithmetic, stored as float); the formula the mesh transform uses.
void TransformPointList(AnchorList& points, const double R[9], const float T[3], const float centre[3],
                        const float scale[3]);

// Absolute orientation for exactly three pairs: first the rotation that turns
// P's plane normal onto X's, then the in-plane rotation about X's normal that
// best fits the pairs. The scale stays 1. False for sizes other than three,
// collinear triples, or pairs that leave no defined in-plane rotation.
bool SolveRigidTransform(const AnchorList& P, const AnchorList& X, ScaledTransformation& trans);

// Checks the lists (a message box when they differ in size or hold fewer
// than three points), solves the transform (a box when that fails) and
// computes the RMS of the residuals.
bool RegisterPointPairs(const AnchorList& P, const AnchorList& X, ScaledTransformation& trans, double& rms);

// R as nine doubles, row by row (the identity when trans has no rotation).
void RotationAsDoubles(const ScaledTransformation& trans, double R[9]);

// s * R * p + T in float.
Point3f ApplyScaledTransformation(const ScaledTransformation& trans, const Point3f& p);

}  // namespace ulvo

/*
 * Presents the reference mesh to the distance computation with a bounding box that differs from
 * the reference adapter's own box. The constructor takes the union of the reference box and the
 * compared cloud's box, then raises every upper coordinate by kBoxWidening times the largest
 * extent. Every other call forwards to the reference adapter, which must outlive this object
 * because only a raw pointer is kept.
 */
#include "comparison/distance_reference_mesh.h"

#include <algorithm>

namespace ulvo {

namespace {

// Widening of the box, as a part of its largest extent: far above the
// rounding of the grid's coordinates, far below a grid cell (1/128 of the
// extent at the usual octree level 7).
constexpr float kBoxWidening = 1e-3f;

}  // namespace

DistanceReferenceMesh::DistanceReferenceMesh(ULVOccGenericMesh* reference, ULVOccGenericCloud* compared)
    : reference_(reference) {
  // For example, a union box from (0, 0, 0) to (10, 4, 0) has extent 10 and widening 0.01, so the
  // reported maximum becomes (10.01, 4.01, 0.01).
  CCVector3 cloudMin, cloudMax;
  compared->getBoundingBox(cloudMin, cloudMax);
  reference->getBoundingBox(boxMin_, boxMax_);
  for (int axis = 0; axis < 3; ++axis) {
    boxMin_.u[axis] = std::min(boxMin_.u[axis], cloudMin.u[axis]);
    boxMax_.u[axis] = std::max(boxMax_.u[axis], cloudMax.u[axis]);
  }
  // Extent is measured before widening, and only boxMax_ moves, so the lower corner stays on the
  // data.
  const float widening = kBoxWidening * Extent();
  for (int axis = 0; axis < 3; ++axis) boxMax_.u[axis] += widening;
}

float DistanceReferenceMesh::Extent() const {
  const CCVector3 diagonal = boxMax_ - boxMin_;
  return std::max({diagonal.x, diagonal.y, diagonal.z});
}

unsigned DistanceReferenceMesh::size() const { return reference_->size(); }

// Forwarding shares the reference adapter's iterator and its reused triangle, so this and direct
// calls on the reference interleave.
void DistanceReferenceMesh::forEach(genericTriangleAction action) { reference_->forEach(action); }

void DistanceReferenceMesh::getBoundingBox(CCVector3& bbMin, CCVector3& bbMax) {
  bbMin = boxMin_;
  bbMax = boxMax_;
}

void DistanceReferenceMesh::placeIteratorAtBeginning() { reference_->placeIteratorAtBeginning(); }

CCCoreLib::GenericTriangle* DistanceReferenceMesh::_getNextTriangle() {
  return reference_->_getNextTriangle();
}

CCCoreLib::GenericTriangle* DistanceReferenceMesh::_getTriangle(unsigned triangleIndex) {
  return reference_->_getTriangle(triangleIndex);
}

CCCoreLib::VerticesIndexes* DistanceReferenceMesh::getTriangleVertIndexes(unsigned triangleIndex) {
  return reference_->getTriangleVertIndexes(triangleIndex);
}

void DistanceReferenceMesh::getTriangleVertices(unsigned triangleIndex, CCVector3& A, CCVector3& B,
                                                CCVector3& C) const {
  reference_->getTriangleVertices(triangleIndex, A, B, C);
}

CCCoreLib::VerticesIndexes* DistanceReferenceMesh::getNextTriangleVertIndexes() {
  return reference_->getNextTriangleVertIndexes();
}

}  // namespace ulvo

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
    : reference(reference) {
  CCVector3 cloudMin, cloudMax;
  compared->getBoundingBox(cloudMin, cloudMax);
  reference->getBoundingBox(boxMin, boxMax);
  for (int axis = 0; axis < 3; ++axis) {
    boxMin.u[axis] = std::min(boxMin.u[axis], cloudMin.u[axis]);
    boxMax.u[axis] = std::max(boxMax.u[axis], cloudMax.u[axis]);
  }
  const float widening = kBoxWidening * Extent();
  for (int axis = 0; axis < 3; ++axis) boxMax.u[axis] += widening;
}

float DistanceReferenceMesh::Extent() const {
  const CCVector3 diagonal = boxMax - boxMin;
  return std::max({diagonal.x, diagonal.y, diagonal.z});
}

unsigned DistanceReferenceMesh::size() const { return reference->size(); }

void DistanceReferenceMesh::forEach(genericTriangleAction action) { reference->forEach(action); }

void DistanceReferenceMesh::getBoundingBox(CCVector3& bbMin, CCVector3& bbMax) {
  bbMin = boxMin;
  bbMax = boxMax;
}

void DistanceReferenceMesh::placeIteratorAtBeginning() { reference->placeIteratorAtBeginning(); }

CCCoreLib::GenericTriangle* DistanceReferenceMesh::_getNextTriangle() {
  return reference->_getNextTriangle();
}

CCCoreLib::GenericTriangle* DistanceReferenceMesh::_getTriangle(unsigned triangleIndex) {
  return reference->_getTriangle(triangleIndex);
}

CCCoreLib::VerticesIndexes* DistanceReferenceMesh::getTriangleVertIndexes(unsigned triangleIndex) {
  return reference->getTriangleVertIndexes(triangleIndex);
}

void DistanceReferenceMesh::getTriangleVertices(unsigned triangleIndex, CCVector3& A, CCVector3& B,
                                                CCVector3& C) const {
  reference->getTriangleVertices(triangleIndex, A, B, C);
}

CCCoreLib::VerticesIndexes* DistanceReferenceMesh::getNextTriangleVertIndexes() {
  return reference->getNextTriangleVertIndexes();
}

}  // namespace ulvo

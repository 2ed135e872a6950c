/*
 * Adapts a mesh adapter's vertex copies to CCCoreLib's indexed cloud interface. Each cloud index
 * maps through pointIndices to a vertex. That vertex's point is a stored pointer, and its scalar
 * value is its slot in the mesh's distance field. Iteration uses an atomic cursor, and the
 * bounding box is rebuilt under a mutex at each call.
 */
#include "comparison/cc_generic_cloud.h"

#include <algorithm>

namespace ulvo {

// Builds the identity map, so cloud index i is mesh vertex i.
ULVOccGenericCloud::ULVOccGenericCloud(ULVOccGenericMesh* mesh)
    : distanceField(mesh->DistanceField()), mesh_(mesh) {
  const unsigned n = mesh->VertexCount();
  pointIndices.resize(n);
  points.resize(n);
  for (unsigned i = 0; i < n; ++i) {
    pointIndices[i] = i;
    points[i] = mesh->VertexCopy(i);
  }
}

const CCVector3* ULVOccGenericCloud::getPointPersistentPtr(unsigned index) const {
  return index < pointIndices.size() ? points[pointIndices[index]] : nullptr;
}

unsigned ULVOccGenericCloud::size() const { return static_cast<unsigned>(pointIndices.size()); }

// The action works on a copy of the value, which is written back only when it changed.
void ULVOccGenericCloud::forEach(genericPointAction action) {
  const unsigned n = size();
  for (unsigned i = 0; i < n; ++i) {
    const ScalarType before = getPointScalarValue(i);
    ScalarType value = before;
    action(*points[pointIndices[i]], value);
    // NaN never compares equal, so a NaN on either side is written back.
    if (!(value == before)) setPointScalarValue(i, value);
  }
}

void ULVOccGenericCloud::getBoundingBox(CCVector3& bbMin, CCVector3& bbMax) {
  std::lock_guard<std::mutex> lock(boundingBoxMutex);
  boundingBoxMin = boundingBoxMax = CCVector3(0, 0, 0);
  boundingBoxValid = false;
  for (unsigned index : pointIndices) {
    const CCVector3& p = *points[index];
    if (!boundingBoxValid) {
      boundingBoxMin = boundingBoxMax = p;
      boundingBoxValid = true;
      continue;
    }
    // An else-if is enough because min never exceeds max, so a coordinate below the minimum cannot
    // also be above the maximum. For (1,5,0) then (3,2,0) this gives min (1,2,0) and max (3,5,0).
    for (int c = 0; c < 3; ++c) {
      if (p.u[c] < boundingBoxMin.u[c])
        boundingBoxMin.u[c] = p.u[c];
      else if (p.u[c] > boundingBoxMax.u[c])
        boundingBoxMax.u[c] = p.u[c];
    }
  }
  bbMin = boundingBoxMin;
  bbMax = boundingBoxMax;
}

void ULVOccGenericCloud::placeIteratorAtBeginning() { pointIterator.exchange(0); }

const CCVector3* ULVOccGenericCloud::getNextPoint() {
  // Claim an index first, then test it: a test before the increment would let
  // two threads take the last point and run past the end.
  const uint64_t index = pointIterator.fetch_add(1);
  if (index >= pointIndices.size()) return nullptr;
  return points[pointIndices[index]];
}

bool ULVOccGenericCloud::enableScalarField() {
  mesh_->EnableDistanceField();
  return true;
}

bool ULVOccGenericCloud::isScalarFieldEnabled() const { return mesh_->IsDistanceFieldEnabled(); }

void ULVOccGenericCloud::setPointScalarValue(unsigned pointIndex, ScalarType value) {
  if (pointIndex >= pointIndices.size()) return;
  const unsigned vertex = pointIndices[pointIndex];
  // A vertex with no slot in the field is ignored.
  if (vertex < distanceField->size()) (*distanceField)[vertex] = value;
}

ScalarType ULVOccGenericCloud::getPointScalarValue(unsigned pointIndex) const {
  if (pointIndex >= pointIndices.size()) return CCCoreLib::ScalarField::NaN();
  const unsigned vertex = pointIndices[pointIndex];
  return vertex < distanceField->size() ? (*distanceField)[vertex] : CCCoreLib::ScalarField::NaN();
}

// index must be below size(), unlike getPointPersistentPtr, which returns null past the end.
void ULVOccGenericCloud::getPoint(unsigned index, CCVector3& P) const { P = *points[pointIndices[index]]; }

const CCVector3* ULVOccGenericCloud::getPoint(unsigned index) const { return points[pointIndices[index]]; }

}  // namespace ulvo

#pragma once

#include <GenericIndexedMesh.h>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cc_generic_mesh.h"
#include "comparison/cccorelib.h"

namespace ulvo {

// The reference mesh as the cloud-to-mesh distance computations see it. The
// distances are measured on a grid over the cube about the box of both
// meshes, and CCCoreLib's mesh/grid intersection misses a triangle lying
// exactly on a cell boundary with its normal towards the boundary's upper
// side. A mesh in the middle plane of that box lies on a boundary at every
// level, and a flat box (both meshes in one axis-aligned plane) always puts
// them there: every distance is then left unset. So this mesh reports the
// box of both meshes widened on its upper side by a little of its largest
// extent on every axis, which moves the middle planes off the meshes; it
// answers everything else from the reference adapter.
class DistanceReferenceMesh : public CCCoreLib::GenericIndexedMesh {
 public:
  DistanceReferenceMesh(ULVOccGenericMesh* reference, ULVOccGenericCloud* compared);

  // Largest extent of the reported box.
  float Extent() const;

  unsigned size() const override;
  void forEach(genericTriangleAction action) override;
  void getBoundingBox(CCVector3& bbMin, CCVector3& bbMax) override;
  void placeIteratorAtBeginning() override;
  CCCoreLib::GenericTriangle* _getNextTriangle() override;
  CCCoreLib::GenericTriangle* _getTriangle(unsigned triangleIndex) override;
  CCCoreLib::VerticesIndexes* getTriangleVertIndexes(unsigned triangleIndex) override;
  void getTriangleVertices(unsigned triangleIndex, CCVector3& A, CCVector3& B, CCVector3& C) const override;
  CCCoreLib::VerticesIndexes* getNextTriangleVertIndexes() override;

 private:
  ULVOccGenericMesh* reference_;
  CCVector3 boxMin_, boxMax_;
};

}  // namespace ulvo

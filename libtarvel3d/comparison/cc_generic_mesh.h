#pragma once

#include <GenericIndexedMesh.h>
#include <ScalarField.h>
#include <SimpleTriangle.h>

#include <atomic>
#include <vector>

#include "comparison/cccorelib.h"
#include "tarvel3d/triangle_mesh.h"

namespace ulvo {

// Presents a private copy of a TriangleMesh to CCCoreLib as an indexed mesh.
// The TriangleMesh base is the copy that the comparison lends to the
// application and that the alignment moves; CCCoreLib works on the vertex and
// triangle copies taken at construction (and refreshed from the mesh after a
// move), so edits of the lent mesh never reach it. Triangles whose indices do
// not name a vertex are dropped at construction. Const members and
// getTriangleVertIndexes may be called from several threads; the iteration
// (placeIteratorAtBeginning, _getNextTriangle, _getTriangle) serves one
// caller at a time.
class ULVOccGenericMesh : public CCCoreLib::GenericIndexedMesh, public TriangleMesh {
 public:
  // Copies source's vertices, normals (generated on source first when it has
  // none), colours (bytes 1 when it has none) and triangles. Throws
  // std::bad_alloc when memory runs out.
  explicit ULVOccGenericMesh(TriangleMesh* source);
  ~ULVOccGenericMesh() override;
  ULVOccGenericMesh(const ULVOccGenericMesh&) = delete;
  ULVOccGenericMesh& operator=(const ULVOccGenericMesh&) = delete;

  unsigned size() const override;
  void forEach(genericTriangleAction action) override;
  // The box of the vertex copies; (0, 0, 0) twice without vertices.
  void getBoundingBox(CCVector3& bbMin, CCVector3& bbMax) override;
  void placeIteratorAtBeginning() override;
  CCCoreLib::GenericTriangle* _getNextTriangle() override;
  CCCoreLib::GenericTriangle* _getTriangle(unsigned triangleIndex) override;
  CCCoreLib::VerticesIndexes* getTriangleVertIndexes(unsigned triangleIndex) override;
  void getTriangleVertices(unsigned triangleIndex, CCVector3& A, CCVector3& B, CCVector3& C) const override;
  CCCoreLib::VerticesIndexes* getNextTriangleVertIndexes() override;

  // Copies the TriangleMesh's vertices into the vertex copies, after the
  // mesh was moved in place.
  void RefreshVertexCopies();

  // The vertex copies; their addresses stay valid for the adapter's life.
  unsigned VertexCount() const { return static_cast<unsigned>(vertexCopies.size()); }
  const CCVector3* VertexCopy(unsigned index) const { return &vertexCopies[index]; }

  // One distance per vertex ("Default"), shared with the cloud adapter.
  CCCoreLib::ScalarField* DistanceField() const { return distanceField; }
  void EnableDistanceField() { distanceFieldEnabled.store(true); }
  bool IsDistanceFieldEnabled() const { return distanceFieldEnabled.load(); }

 private:
  unsigned triangleIterator = 0;
  CCCoreLib::SimpleRefTriangle dummyTriangle;
  std::vector<CCCoreLib::VerticesIndexes> triangleCopies;
  std::vector<CCVector3> vertexCopies;
  CCCoreLib::ScalarField* distanceField = nullptr;
  // Set by the cloud adapter when CCCoreLib asks for the field, read by it.
  std::atomic<bool> distanceFieldEnabled{false};
};

}  // namespace ulvo

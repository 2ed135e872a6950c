#pragma once

#include <GenericIndexedCloudPersist.h>
#include <ScalarField.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "comparison/cc_generic_mesh.h"
#include "comparison/cccorelib.h"

namespace ulvo {

// Presents the vertex copies of a mesh adapter to CCCoreLib as a cloud whose
// scalar values are the adapter's per-vertex distances. Must not outlive the
// mesh adapter. CCCoreLib calls it from several threads: the iterator is
// atomic, the bounding box is computed under a mutex, and every other member
// reads the vectors or writes one scalar value per index.
class ULVOccGenericCloud : public CCCoreLib::GenericIndexedCloudPersist {
 public:
  // Throws std::bad_alloc when memory runs out.
  explicit ULVOccGenericCloud(ULVOccGenericMesh* mesh);
  ~ULVOccGenericCloud() override = default;
  ULVOccGenericCloud(const ULVOccGenericCloud&) = delete;
  ULVOccGenericCloud& operator=(const ULVOccGenericCloud&) = delete;

  const CCVector3* getPointPersistentPtr(unsigned index) const override;

  unsigned size() const override;
  void forEach(genericPointAction action) override;
  // Computed anew at every call; (0, 0, 0) twice for an empty cloud.
  void getBoundingBox(CCVector3& bbMin, CCVector3& bbMax) override;
  void placeIteratorAtBeginning() override;
  const CCVector3* getNextPoint() override;
  bool enableScalarField() override;
  bool isScalarFieldEnabled() const override;
  // Indices past the cloud are ignored (set) or read as NaN (get): these run
  // on CCCoreLib's worker threads, where an exception would end the process.
  void setPointScalarValue(unsigned pointIndex, ScalarType value) override;
  ScalarType getPointScalarValue(unsigned pointIndex) const override;

  void getPoint(unsigned index, CCVector3& P) const override;
  const CCVector3* getPoint(unsigned index) const override;

 private:
  std::vector<unsigned> pointIndices;
  // Reset and advanced by whichever CCCoreLib thread iterates.
  std::atomic<uint64_t> pointIterator{0};
  CCVector3 boundingBoxMin{0, 0, 0};
  CCVector3 boundingBoxMax{0, 0, 0};
  bool boundingBoxValid = false;
  std::vector<const CCVector3*> points;
  CCCoreLib::ScalarField* distanceField;
  ULVOccGenericMesh* mesh_;
  // Guards the stored box; taken by every getBoundingBox caller.
  std::mutex boundingBoxMutex;
};

}  // namespace ulvo

/*
 * Keeps the shared MeshComparisonRecord behind MeshComparison handles and loads its two roles,
 * compared and reference. Copies of a handle share one record through handleCount, and the handle
 * that drops the count from 1 deletes it. Loading a role either imports a file or takes a caller's
 * TriangleMesh. It regenerates normals, builds the adapter, a cloud over it and an octree over the
 * cloud, and only then swaps them into the record. Replacing the compared mesh clears
 * distancesFailed. The same record also holds the anchor point lists that the getters return as
 * VERTEX3F values, plus the reset and bounding-box printing.
 */
#include <iostream>
#include <memory>
#include <utility>

#include "comparison/comparison_record.h"
#include "comparison/comparison_texts.h"
#include "guarded_call.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/mesh_files.h"

namespace ulvo {

namespace {

// The adapter, cloud and octree of one role, built completely before they
// replace the role's current ones, so that a failed load changes nothing.
struct RoleObjects {
  // Declared in dependency order: the cloud points into the mesh and the octree into the cloud.
  std::unique_ptr<ULVOccGenericMesh> mesh;
  std::unique_ptr<ULVOccGenericCloud> cloud;
  std::unique_ptr<CCCoreLib::DgmOctree> octree;
};

// Built in dependency order with the octree built at once. If any step throws, role frees what was
// made, the exception reaches the caller's GuardedCall, and the record is untouched.
RoleObjects BuildRole(TriangleMesh* source) {
  RoleObjects role;
  role.mesh = std::make_unique<ULVOccGenericMesh>(source);
  role.cloud = std::make_unique<ULVOccGenericCloud>(role.mesh.get());
  role.octree = std::make_unique<CCCoreLib::DgmOctree>(role.cloud.get());
  role.octree->build();
  return role;
}

// Drops the role's objects (octree, cloud, then the mesh they point into)
// and stores the new ones.
void StoreRole(RoleObjects&& role, std::unique_ptr<ULVOccGenericMesh>& mesh,
               std::unique_ptr<ULVOccGenericCloud>& cloud, std::unique_ptr<CCCoreLib::DgmOctree>& octree) {
  // Reset passes an empty RoleObjects here, which leaves all three pointers null.
  octree.reset();
  cloud.reset();
  mesh.reset();
  mesh = std::move(role.mesh);
  cloud = std::move(role.cloud);
  octree = std::move(role.octree);
}

// What a load does with the mesh read from its file: its normals computed
// afresh (a file's own may not fit its triangles), then the role rebuilt on
// a copy of it. The caller keeps the mesh.
bool TakeRole(const char* operation, TriangleMesh* read, std::unique_ptr<ULVOccGenericMesh>& mesh,
              std::unique_ptr<ULVOccGenericCloud>& cloud, std::unique_ptr<CCCoreLib::DgmOctree>& octree) {
  // A null mesh fails before anything is touched.
  if (!read) return false;
  // This changes the caller's own mesh, not the copy.
  read->GenerateNormal();
  return GuardedCall(operation, false, [&] {
    StoreRole(BuildRole(read), mesh, cloud, octree);
    return true;
  });
}

bool LoadRole(const char* operation, const char* path, std::unique_ptr<ULVOccGenericMesh>& mesh,
              std::unique_ptr<ULVOccGenericCloud>& cloud, std::unique_ptr<CCCoreLib::DgmOctree>& octree) {
  if (!path) return false;
  // The kind ImportFile reports is not used.
  int kind = -1;
  TriangleMesh* imported = ImportFile(path, &kind);
  if (!imported) return false;
  const bool built = TakeRole(operation, imported, mesh, cloud, octree);
  // Released whether or not the build succeeded, since the role keeps no pointer to the imported
  // mesh.
  ReleaseTriMeshModel(imported);
  return built;
}

// A new compared mesh has no distances yet, failed or not.
bool ComparedMeshReplaced(MeshComparisonRecord& record, bool replaced) {
  // A failed load keeps the old compared mesh, so its failure flag stays as it was.
  if (replaced) record.distancesFailed = false;
  return replaced;
}

std::vector<VERTEX3F> AsVertices(const AnchorList& anchors) {
  std::vector<VERTEX3F> vertices;
  vertices.reserve(anchors.size());
  // Each anchor fills both coordinate triples of VERTEX3F with the same position.
  for (const Point3f& p : anchors) vertices.push_back(VERTEX3F{p.x, p.y, p.z, p.x, p.y, p.z});
  return vertices;
}

void PrintBox(const char* title, const CCVector3& bbMin, const CCVector3& bbMax) {
  std::cout << title << std::endl;
  std::cout << "Mix:" << bbMin.x << "," << bbMin.y << "," << bbMin.z << std::endl;
  std::cout << "Max:" << bbMax.x << "," << bbMax.y << "," << bbMax.z << std::endl;
}

void ReleaseRecord(MeshComparisonRecord* record) {
  // fetch_sub returns the count before the decrement, so 1 means this handle was the last one.
  if (record && record->handleCount.fetch_sub(1) == 1) delete record;
}

}  // namespace

void ComparedMeshMoved(MeshComparisonRecord& record) {
  // The octree is rebuilt after the copies so that it indexes the moved points; it may be null
  // when no octree was built.
  record.comparedMesh->RefreshVertexCopies();
  if (record.comparedOctree) record.comparedOctree->build();
}

MeshComparison::MeshComparison() : record_(new MeshComparisonRecord) {}

// The copy shares the record instead of duplicating it.
MeshComparison::MeshComparison(const MeshComparison& other) : record_(other.record_) {
  record_->handleCount.fetch_add(1);
}

MeshComparison::~MeshComparison() { ReleaseRecord(record_); }

MeshComparison& MeshComparison::operator=(const MeshComparison& other) {
  // Assigning a handle of the same record does nothing, so its count is unchanged.
  if (record_ != other.record_) {
    other.record_->handleCount.fetch_add(1);
    ReleaseRecord(record_);
    record_ = other.record_;
  }
  return *this;
}

bool MeshComparison::loadCompMesh(const char* path) {
  return ComparedMeshReplaced(*record_,
                              LoadRole("MeshComparison::loadCompMesh()", path, record_->comparedMesh,
                                       record_->comparedCloud, record_->comparedOctree));
}

bool MeshComparison::loadRefMesh(const char* path) {
  return LoadRole("MeshComparison::loadRefMesh()", path, record_->referenceMesh, record_->referenceCloud,
                  record_->referenceOctree);
}

bool MeshComparison::loadCompMeshFrom(void* mesh) {
  return ComparedMeshReplaced(
      *record_, TakeRole("MeshComparison::loadCompMeshFrom()", static_cast<TriangleMesh*>(mesh),
                         record_->comparedMesh, record_->comparedCloud, record_->comparedOctree));
}

bool MeshComparison::loadRefMeshFrom(void* mesh) {
  return TakeRole("MeshComparison::loadRefMeshFrom()", static_cast<TriangleMesh*>(mesh),
                  record_->referenceMesh, record_->referenceCloud, record_->referenceOctree);
}

// Unlike loadCompMeshFrom, this keeps the mesh's existing normals.
bool MeshComparison::setCompMesh(void* mesh) {
  if (!mesh) return false;
  return ComparedMeshReplaced(*record_, GuardedCall("MeshComparison::setCompMesh()", false, [&] {
    StoreRole(BuildRole(static_cast<TriangleMesh*>(mesh)), record_->comparedMesh, record_->comparedCloud,
              record_->comparedOctree);
    return true;
  }));
}

// The TriangleMesh is the adapter's second base: the static_cast adjusts the
// pointer to it.
void* MeshComparison::getCompMesh() {
  // Null when the role has no mesh.
  return record_->comparedMesh ? static_cast<TriangleMesh*>(record_->comparedMesh.get()) : nullptr;
}

void* MeshComparison::getRefMesh() {
  return record_->referenceMesh ? static_cast<TriangleMesh*>(record_->referenceMesh.get()) : nullptr;
}

void MeshComparison::addAlignedPoint(float x, float y, float z) {
  // The push runs in GuardedCall, so an allocation failure is logged there instead of escaping.
  GuardedCall("MeshComparison::addAlignedPoint()", false, [&] {
    record_->comparedAnchors.push_back(Point3f{x, y, z});
    return true;
  });
}

void MeshComparison::addReferencePoint(float x, float y, float z) {
  GuardedCall("MeshComparison::addReferencePoint()", false, [&] {
    record_->referenceAnchors.push_back(Point3f{x, y, z});
    return true;
  });
}

void MeshComparison::clearAlignedPoints() { record_->comparedAnchors.clear(); }

void MeshComparison::clearRefPoints() { record_->referenceAnchors.clear(); }

std::vector<VERTEX3F> MeshComparison::getAlignedPoints() {
  return GuardedCall("MeshComparison::getAlignedPoints()", std::vector<VERTEX3F>(),
                     [&] { return AsVertices(record_->comparedAnchors); });
}

std::vector<VERTEX3F> MeshComparison::getReferencePoints() {
  return GuardedCall("MeshComparison::getReferencePoints()", std::vector<VERTEX3F>(),
                     [&] { return AsVertices(record_->referenceAnchors); });
}

// Leaves both roles empty, so isValid fails until both meshes are loaded again.
void MeshComparison::Reset() {
  StoreRole(RoleObjects(), record_->comparedMesh, record_->comparedCloud, record_->comparedOctree);
  StoreRole(RoleObjects(), record_->referenceMesh, record_->referenceCloud, record_->referenceOctree);
  record_->comparedAnchors.clear();
  record_->referenceAnchors.clear();
  record_->histogramBins.clear();
  record_->octreeLevel = 0;
  record_->maxSearchDistance = 0;
  record_->distancesFailed = false;
}

void MeshComparison::GetBBoxInfos() {
  // Prints nothing unless both meshes and both clouds exist.
  if (!record_->HasMeshesAndClouds()) return;
  CCVector3 bbMin, bbMax;
  record_->comparedMesh->getBoundingBox(bbMin, bbMax);
  PrintBox("Comp Mesh BBox:", bbMin, bbMax);
  record_->referenceMesh->getBoundingBox(bbMin, bbMax);
  PrintBox("Ref Mesh BBox:", bbMin, bbMax);
  record_->comparedCloud->getBoundingBox(bbMin, bbMax);
  PrintBox("Comp Cloud BBox:", bbMin, bbMax);
  record_->referenceCloud->getBoundingBox(bbMin, bbMax);
  PrintBox("Ref Cloud BBox:", bbMin, bbMax);
}

bool MeshComparison::isValid() {
  // Only the meshes are checked here, not the clouds or the octrees.
  if (record_->HasMeshes()) return true;
  std::cout << kVoidEntityMessage << std::endl;
  return false;
}

}  // namespace ulvo

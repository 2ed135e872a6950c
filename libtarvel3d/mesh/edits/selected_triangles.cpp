/*
 * Deletes selected triangles and swaps the edited mesh into its slot as a copy, and replaces a
 * slot's selection with zeros sized to the triangle count. OnEditDelTriangles edits in place
 * first, then copies the context into a new mesh.
 */
#include <memory>
#include <vector>

#include "guarded_call.h"
#include "mesh/lent_meshes.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/triangle_mesh_context.h"
#include "tarvel3d/mesh_edits.h"

void DeleteSelectedTriangles(TriangleMesh** meshes, int i, char** selections) {
  if (meshes == nullptr || selections == nullptr || i < 0) return;
  TriangleMesh* mesh = meshes[i];
  const char* selection = selections[i];
  if (mesh == nullptr || selection == nullptr) return;
  // The selection needs one byte per triangle; a byte other than zero selects it.
  int triangleCount = 0;
  mesh->GetTriangleBuffer(&triangleCount);
  std::vector<int> selected;
  for (int t = 0; t < triangleCount; ++t) {
    if (selection[t] != 0) selected.push_back(t);
  }
  // With nothing selected the mesh, its context and normals are left untouched.
  if (selected.empty()) return;
  mesh->DeleteTriangles(selected.data(), static_cast<int>(selected.size()));
  mesh->RemoveIsolatedPoints();
  // The slot is passed by address and read again below, rather than through mesh.
  RebuildMeshContext(&meshes[i]);
  // Also covers a failed rebuild, which leaves the compacted mesh without
  // fresh normals.
  meshes[i]->GenerateNormal();
}

bool OnEditDelTriangles(TriangleMesh** meshes, int i, char** selections) {
  if (meshes == nullptr || selections == nullptr || i < 0 || meshes[i] == nullptr) return false;
  return ulvo::GuardedCall("OnEditDelTriangles", false, [&] {
    DeleteSelectedTriangles(meshes, i, selections);
    auto copy = std::make_unique<TriangleMesh>();
    if (!CopyMeshContext(static_cast<TriangleMeshContext*>(copy->GetContext()),
                         static_cast<const TriangleMeshContext*>(meshes[i]->GetContext()))) {
      // The copy is freed by its unique_ptr; the slot keeps the edited mesh.
      return false;
    }
    // A mesh lent by the comparison stays its owner's; the slot just moves on
    // to the copy.
    if (!IsLentMesh(meshes[i])) delete meshes[i];
    meshes[i] = copy.release();
    return true;
  });
}

unsigned char* ResetSelectLabel(TriangleMesh** meshes, int i, unsigned char** selections) {
  if (meshes == nullptr || selections == nullptr || i < 0) return nullptr;
  int triangleCount = 0;
  if (meshes[i] != nullptr) meshes[i]->GetTriangleBuffer(&triangleCount);
  // The () zero-fills; a missing mesh gives an empty buffer.
  unsigned char* fresh = new (std::nothrow) unsigned char[triangleCount > 0 ? triangleCount : 0]();
  if (fresh == nullptr) return nullptr;
  // The old buffer is freed only after allocation succeeded, so a failure leaves the slot's
  // selection as it was.
  delete[] selections[i];
  selections[i] = fresh;
  return fresh;
}

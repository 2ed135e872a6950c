/*
 * Copies a fixed list of process-wide view globals into the private struct saved_ when constructed
 * and copies them back when destroyed, so each test can move the view freely inside the guard's
 * scope. Save and Restore are both expanded from one X-macro list, so they always cover the same
 * names in the same order. Each copy is a raw memcpy sized by the global, so the snapshot is byte
 * for byte and needs no per-field code.
 */
#pragma once

#include <cstring>

#include "tarvel3d/view_state.h"

// Saves the process-wide view state and puts it back when the test ends, so
// tests that move the view do not leak into each other.
class ViewStateGuard {
 public:
  // Saving in the constructor makes the snapshot the state before the test changed anything.
  ViewStateGuard() { Save(); }
  ~ViewStateGuard() { Restore(); }
  // A copy would restore the same snapshot a second time when it is destroyed, possibly after
  // later changes.
  ViewStateGuard(const ViewStateGuard&) = delete;
  ViewStateGuard& operator=(const ViewStateGuard&) = delete;

 private:
  // Each field must keep the same type and extent as the global of the same name, because every
  // memcpy takes its size from the global, not from this struct.
  struct Copy {
    // Only the pointers are kept; the meshes they point to are neither copied nor freed.
    TriangleMesh* pObj[kMeshSlots];
    int MeshNum;
    double Roate[kMeshSlots][9];
    float Scale[kMeshSlots][3], Center[kMeshSlots][3], Trans[kMeshSlots][3], Pivot[kMeshSlots][3];
    double CameraRotate[9], RoateVector[9], Roate_tmp[9];
    float CameraTrans[3];
    double ScaleObj;
    int iWidth, iHeight;
    int SelectNode, SelectTri, SelectEdge;
    bool seltri_scale, after_seltri_scale;
    int preindex_Triangle, seltripos_x, seltripos_y, pre_seltirpos_x, pre_seltirpos_y;
    float local_obj_centerx, local_obj_centery;
  } saved_;

// A global added here needs a field of the same name in Copy, or the expansion does not compile.
#define TARVEL_VIEW_FIELDS(X) \
  X(pObj)                     \
  X(MeshNum)                  \
  X(Roate)                    \
  X(Scale)                    \
  X(Center)                   \
  X(Trans)                    \
  X(Pivot)                    \
  X(CameraRotate)             \
  X(RoateVector)              \
  X(Roate_tmp)                \
  X(CameraTrans)              \
  X(ScaleObj)                 \
  X(iWidth)                   \
  X(iHeight)                  \
  X(SelectNode)               \
  X(SelectTri)                \
  X(SelectEdge)               \
  X(seltri_scale)             \
  X(after_seltri_scale)       \
  X(preindex_Triangle)        \
  X(seltripos_x)              \
  X(seltripos_y)              \
  X(pre_seltirpos_x)          \
  X(pre_seltirpos_y)          \
  X(local_obj_centerx)        \
  X(local_obj_centery)
#define TARVEL_SAVE(name) std::memcpy(&saved_.name, &name, sizeof(name));
#define TARVEL_RESTORE(name) std::memcpy(&name, &saved_.name, sizeof(name));
  void Save() { TARVEL_VIEW_FIELDS(TARVEL_SAVE) }
  void Restore() { TARVEL_VIEW_FIELDS(TARVEL_RESTORE) }
#undef TARVEL_SAVE
#undef TARVEL_RESTORE
#undef TARVEL_VIEW_FIELDS
};

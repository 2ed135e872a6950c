#include "tarvel3d/view_state.h"

namespace {

// v' = R * ((v - centre) o scale) + centre + T in doubles, normals n' = R * n
// (not renormalised). Returns false when the mesh has no normals.
bool ApplyPose(TriangleMesh* mesh, const double R[9], const float T[3], const float centre[3],
               const float scale[3]) {
  int count = 0;
  Point3f* v = mesh->GetVertexBuffer(&count);
  for (int i = 0; i < count; ++i) {
    const double d[3] = {(static_cast<double>(v[i].x) - centre[0]) * scale[0],
                         (static_cast<double>(v[i].y) - centre[1]) * scale[1],
                         (static_cast<double>(v[i].z) - centre[2]) * scale[2]};
    double out[3];
    for (int r = 0; r < 3; ++r) {
      out[r] = R[3 * r] * d[0] + R[3 * r + 1] * d[1] + R[3 * r + 2] * d[2] + centre[r] + T[r];
    }
    v[i] = Point3f{static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
  }
  Point3f* normals = mesh->GetNormalBuffer();
  if (normals == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    const double n[3] = {normals[i].x, normals[i].y, normals[i].z};
    double out[3];
    for (int r = 0; r < 3; ++r) out[r] = R[3 * r] * n[0] + R[3 * r + 1] * n[1] + R[3 * r + 2] * n[2];
    normals[i] = Point3f{static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
  }
  return true;
}

}  // namespace

bool TransformObject(TriangleMesh** meshes, int i) {
  if (meshes == nullptr || i < 0 || i >= kMeshSlots || meshes[i] == nullptr) return false;
  NormalizeRotMatrix(Roate[i]);
  ApplyPose(meshes[i], Roate[i], Trans[i], Center[i], Scale[i]);
  for (int k = 0; k < 9; ++k) Roate[i][k] = k % 4 == 0 ? 1.0 : 0.0;
  for (int k = 0; k < 3; ++k) {
    Scale[i][k] = 1.0f;
    Trans[i][k] = 0.0f;
  }
  return true;
}

bool ulvoApplyTransformMesh(TriangleMesh* mesh, const double R[9], const float T[3], const float centre[3],
                            const float scale[3]) {
  if (mesh == nullptr || R == nullptr || T == nullptr || centre == nullptr || scale == nullptr) return false;
  // Normals made here come from the moved vertices and need no rotation; a
  // mesh without vertices simply gets none.
  if (!ApplyPose(mesh, R, T, centre, scale)) mesh->GenerateNormal();
  return true;
}

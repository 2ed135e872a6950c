#pragma once

// Process-wide view state, rotations, transforms and picking. All of it
// belongs to the application's main thread; nothing here is locked.
#include "tarvel3d/export.h"
#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// Number of mesh slots of the view.
constexpr int kMeshSlots = 10;

// Mesh slots: the mesh of each slot (null = empty) and the slots in use.
TARVEL3D_API extern TriangleMesh* pObj[kMeshSlots];
TARVEL3D_API extern int MeshNum;

// Per-slot pending pose: rotation (row-major 3x3, applied to column
// vectors), scale per axis about Center, translation; Pivot is used when
// drawing and picking. SelTriLabel holds one selection byte per triangle.
TARVEL3D_API extern double Roate[kMeshSlots][9];
TARVEL3D_API extern float Scale[kMeshSlots][3];
TARVEL3D_API extern float Center[kMeshSlots][3];
TARVEL3D_API extern float Trans[kMeshSlots][3];
TARVEL3D_API extern float Pivot[kMeshSlots][3];
TARVEL3D_API extern unsigned char* SelTriLabel[kMeshSlots];
TARVEL3D_API extern int BasePointNum[kMeshSlots];

// The view: camera rotation, pan in window pixels at the current zoom, the
// matrices of the last mouse rotation, zoom (window pixels per model unit),
// lighting, view size in pixels and the view box.
TARVEL3D_API extern double CameraRotate[9];
TARVEL3D_API extern float CameraTrans[3];
TARVEL3D_API extern double RoateVector[9];
TARVEL3D_API extern double Roate_tmp[9];
TARVEL3D_API extern double ScaleObj;
TARVEL3D_API extern bool IsLighting;
TARVEL3D_API extern int iWidth;
TARVEL3D_API extern int iHeight;
TARVEL3D_API extern double Vx1, Vx2, Vy1, Vy2, Vz1, Vz2;

// Picking state: slot, triangle and edge code of the last pick (-1 = none),
// the zoom-about-a-picked-triangle mode and the window positions it keeps.
TARVEL3D_API extern int SelectNode;
TARVEL3D_API extern int SelectTri;
TARVEL3D_API extern int SelectEdge;
TARVEL3D_API extern bool seltri_scale;
TARVEL3D_API extern bool after_seltri_scale;
TARVEL3D_API extern int preindex_Triangle;
TARVEL3D_API extern int seltripos_x, seltripos_y;
TARVEL3D_API extern int pre_seltirpos_x, pre_seltirpos_y;
TARVEL3D_API extern float local_obj_centerx, local_obj_centery;
TARVEL3D_API extern int aftersel_mousex, aftersel_mousey;

// m = rotation about the unit axis (x, y, z) by angleDeg degrees
// (right-hand rule).
TARVEL3D_C void GetRotMatrix(double m[9], double x, double y, double z, double angleDeg);

// m = rotation about the axis (x, y, z) of any non-zero length by angleRad
// radians (right-hand rule).
TARVEL3D_C void GetRotateMatrixByVector(double m[9], float x, float y, float z, double angleRad);

// out = A * B for row-major 3x3 matrices; out may be A or B.
TARVEL3D_C void MultiplyMatrix33(const double A[9], const double B[9], double out[9]);

// Re-orthonormalises m by columns; the first column keeps its direction.
TARVEL3D_C void NormalizeRotMatrix(double m[9]);

// Trackball step of the camera matrix for a mouse drag (dx, dy, dz) in
// pixels: one degree per pixel, a horizontal drag turns about y. Keeps the
// matrix before the step in Roate_tmp and the result in RoateVector. A drag
// of length 0 changes nothing.
TARVEL3D_C void RotateObj(double m[9], float dx, float dy, float dz);

// Trackball step of a mesh matrix about an axis taken from the camera matrix
// cam (rows 1 and 0), 180 pixels per radian. Keeps the matrix before the step
// in Roate_tmp. A drag of length 0 changes nothing.
TARVEL3D_C void RotateObjByAxis(double m[9], const double cam[9], float dx, float dy);

// Picks the front-most triangle of the meshes under window point (mx, my),
// all projected with slot 0's pose. outEdge receives the edge code (1 to 3)
// nearest the point. True when a triangle is hit; else outMesh and
// outTriangle are -1.
TARVEL3D_C bool SelectTriangle(int mx, int my, TriangleMesh** meshes, int count, int* outMesh,
                               int* outTriangle, int* outEdge);

// Pans CameraTrans for one wheel step so that the picked point stays under
// the cursor (prevMx, prevMy: the cursor at the previous step). Returns the
// result of its last pick.
TARVEL3D_C bool SpecificPointScale(int mx, int my, int prevMx, int prevMy, int wheel, bool pickZoom);

// Bakes slot i's pending pose into meshes[i] and returns the slot to the
// neutral pose (Center stays). True.
TARVEL3D_C bool TransformObject(TriangleMesh** meshes, int i);

// v' = R * ((v - centre) o scale) + centre + T on every vertex; normals are
// rotated, or generated from the moved vertices when the mesh has none.
TARVEL3D_C bool ulvoApplyTransformMesh(TriangleMesh* mesh, const double R[9], const float T[3],
                                       const float centre[3], const float scale[3]);

/*
 * Holds the shared view state that picking, rotation and pose transforms read and write: per-slot
 * poses indexed by mesh slot, the camera's rotation, pan and zoom, the window size, and the pick
 * bookkeeping.
 */
#include "tarvel3d/view_state.h"

// Start values of the view state: neutral poses, no meshes, no pick.
#define TARVEL_IDENTITY_3X3 \
  { 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0 }

TriangleMesh* pObj[kMeshSlots] = {};
int MeshNum = 0;

// The initialisers list ten entries per array, so any slot past them would start all zero rather
// than identity.
double Roate[kMeshSlots][9] = {
    TARVEL_IDENTITY_3X3, TARVEL_IDENTITY_3X3, TARVEL_IDENTITY_3X3, TARVEL_IDENTITY_3X3, TARVEL_IDENTITY_3X3,
    TARVEL_IDENTITY_3X3, TARVEL_IDENTITY_3X3, TARVEL_IDENTITY_3X3, TARVEL_IDENTITY_3X3, TARVEL_IDENTITY_3X3};
float Scale[kMeshSlots][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},
                              {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
float Center[kMeshSlots][3] = {};
float Trans[kMeshSlots][3] = {};
float Pivot[kMeshSlots][3] = {};
unsigned char* SelTriLabel[kMeshSlots] = {};
int BasePointNum[kMeshSlots] = {};

double CameraRotate[9] = TARVEL_IDENTITY_3X3;
float CameraTrans[3] = {};
double RoateVector[9] = TARVEL_IDENTITY_3X3;
double Roate_tmp[9] = TARVEL_IDENTITY_3X3;
// Picking's projection maps one view unit to exactly this many pixels.
double ScaleObj = 1.0;
bool IsLighting = true;
int iWidth = 640;
int iHeight = 480;
double Vx1 = 0.0, Vx2 = 1.0, Vy1 = 0.0, Vy2 = 1.0, Vz1 = 0.0, Vz2 = 1.0;

int SelectNode = -1;
int SelectTri = -1;
int SelectEdge = -1;
bool seltri_scale = false;
bool after_seltri_scale = false;
int preindex_Triangle = 0;
int seltripos_x = 0, seltripos_y = 0;
// Window centroid of triangle preindex_Triangle, written by SelectTriangle while it handles the
// last mesh.
int pre_seltirpos_x = 0, pre_seltirpos_y = 0;
float local_obj_centerx = 0.0f, local_obj_centery = 0.0f;
int aftersel_mousex = 0, aftersel_mousey = 0;

#undef TARVEL_IDENTITY_3X3

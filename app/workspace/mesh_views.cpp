// View set-up of the mesh slots.
#include "workspace/mesh_views.h"

#include <GL/gl.h>

#include <algorithm>
#include <iostream>
#include <limits>

#include "shell/shell_services.h"
#include "tarvel3d.h"

namespace {

// Only slot 0 takes this zoom, each time a mesh arrives in it.
constexpr double kNewMeshZoom = 0.8;
// Every slot set up resets the depth range to these fixed planes, whatever the mesh's extents.
constexpr double kViewDepthNear = -5000.0;
constexpr double kViewDepthFar = 5000.0;

// Pivot, centre, pose and (slot 0) view box of slot s from its mesh.
void SetupSlotView(int s) {
  TriangleMesh* mesh = pObj[s];
  int count = 0;
  // With no vertex buffer or a count of 0, the loop does nothing: low stays max and high stays
  // lowest, so the pivot is 0 and slot 0's view box takes those extremes.
  const Point3f* vertices = GetVertexBuffer(mesh, &count);
  // The maxima start at the lowest float, not at FLT_MIN (the smallest
  // positive one), so a mesh lying wholly at negative x keeps its box.
  float low[3];
  float high[3];
  std::fill(low, low + 3, std::numeric_limits<float>::max());
  std::fill(high, high + 3, std::numeric_limits<float>::lowest());
  for (int i = 0; vertices != nullptr && i < count; ++i) {
    const float p[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], p[a]);
      high[a] = std::max(high[a], p[a]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    Pivot[s][a] = 0.5f * (low[a] + high[a]);
    // Other slots copy slot 0's centre, so slot 0 must be set up first for them to share it, as
    // the ascending loop of ResetAllMeshViews does.
    Center[s][a] = s == 0 ? Pivot[s][a] : Center[0][a];
  }
  if (s == 0) {
    Vx1 = low[0];
    Vx2 = high[0];
    Vy1 = low[1];
    Vy2 = high[1];
    ScaleObj = kNewMeshZoom;
  }
  Vz1 = kViewDepthNear;
  Vz2 = kViewDepthFar;
  // Normals are generated only when the mesh has none, so existing normals are kept.
  if (GetNormalBuffer(mesh) == nullptr) {
    GenerateNormal(mesh);
  }
  std::fill(Scale[s], Scale[s] + 3, 1.0f);
  std::fill(Trans[s], Trans[s] + 3, 0.0f);
  std::fill(Roate[s], Roate[s] + 9, 0.0);
  // Roate holds the 3 x 3 rotation; 1 on entries 0, 4 and 8 makes it the identity.
  Roate[s][0] = Roate[s][4] = Roate[s][8] = 1.0;
  BasePointNum[s] = 0;
}

}  // namespace

void SetupLight() {
  IsLighting = true;
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightParameters.ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, lightParameters.diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, lightParameters.specular);
  glLightfv(GL_LIGHT0, GL_POSITION, lightParameters.position);
  glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, lightParameters.spotDirection);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
}

void SetupNewMesh() {
  const int s = MeshNum;
  // A MeshNum outside the slots sets up nothing, not even the light.
  if (s < 0 || s >= kMeshSlots) {
    return;
  }
  SetupSlotView(s);
  SetupLight();
  ResetSelectLabel(pObj, s, SelTriLabel);
  if (GetColorBuffer(pObj[s]) == nullptr) {
    std::cout << " pObj[" << s << "] has no color buffer!" << std::endl;
  }
}

void ResetAllMeshViews() {
  for (int s = 0; s < kMeshSlots; ++s) {
    if (pObj[s] != nullptr) {
      SetupSlotView(s);
    }
  }
  SetupLight();
}

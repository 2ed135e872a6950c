#pragma once

// Setting up the view of a mesh slot when a mesh arrives: pivot and centre
// from its bounding box, the neutral pose, the view box of slot 0, normals and
// the light. Main thread, OpenGL context current.

// Sets up slot MeshNum (the caller counts it into MeshNum afterwards): its
// view, the light, a fresh all-zero selection array; logs
// " pObj[<s>] has no color buffer!" for a mesh without colours.
void SetupNewMesh();

// Sets up the view of every slot that holds a mesh, then the light once.
void ResetAllMeshViews();

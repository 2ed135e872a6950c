#pragma once

// Drawing the mesh slots and the orientation axes of the 3D view with
// fixed-function OpenGL. Main thread, OpenGL context current.
#include "shell/drawing_2d.h"
#include "workspace/render_buffer.h"

// A rotation as the view state keeps it: row-major 3x3, applied to column
// vectors.
using RotationMatrix = double[9];

// Draws slots 0 .. count - 1 whose buffer holds triangles and visible[i] is
// set, under glOrtho(box) and CameraRotate, each with its pose about slot 0's
// pivot and centre: the surface (Editor.CheckSurface; selected triangles
// blue, else the corner colours of channel 0 (all), 1, 2 or 3 (red, green or
// blue only) with Editor.CheckColor, else white), the wireframe
// (Editor.CheckLine; grey, or the corner colours over no surface) and the
// comparison's anchor points (slot 0 red, slot 1 green). Light as
// Editor.CheckLight says. Nothing when count is 0.
void RenderMeshes(RenderBuffer* buffers, const OrthoBox& box, int channel, int count, const bool* visible);

// Draws the x (red), y (green) and z (blue) axes with cones and letters,
// turned by rotation, under glOrtho(box).
void DrawAxisGizmo(const RotationMatrix& rotation, const OrthoBox& box);

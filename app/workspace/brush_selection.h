#pragma once

// Selecting triangles by the window picture: the brush marks the triangles
// around every vertex that projects within a radius of the mouse, the split
// tool's rectangle does so on a grid of small circles. Selections are the
// render buffers' selected bytes. Main thread, OpenGL context current.
#include "shell/input_state.h"
#include "tarvel3d/triangle_mesh.h"
#include "workspace/render_buffer.h"

// For slots k < count, every vertex of meshes[k] whose window point lies
// within radius pixels of (x, y) (origin top left) and, unless throughAll,
// is not hidden in the depth buffer (nor outside the window) gives the
// triangles that use it selected value in buffers[k]. *node := -1;
// *triangle := the last hit vertex's index, or -1. True when a vertex was
// hit; false with -1 in both when no mesh has vertices. Throws
// std::bad_alloc when memory runs short (for the depths under the brush or
// a vertex's triangles): the step then marked less than it covered.
bool BrushSelect(int x, int y, double radius, TriangleMesh** meshes, RenderBuffer* buffers, int count,
                 int* node, int* triangle, bool throughAll, unsigned char value);

// Selects (value 1, through everything) what BrushSelect with radius 10 would
// at every point of a 15-pixel grid starting 10 pixels inside the rectangle
// with corners p1 and p2 (window pixels, origin top left), over pObj,
// renderBuffers and MeshNum; SelectNode and SelectTri take the last point's
// results. A rectangle of zero width or height selects nothing.
void SelectTrianglesInRect(PixelPoint p1, PixelPoint p2);

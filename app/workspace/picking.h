#pragma once

// Picking the front-most triangle under the mouse in the 3D view (the
// comparison's anchor points). Main thread.
#include "tarvel3d/triangle_mesh.h"

// Picks among slots k < count whose mesh is not null and visible[k] is set,
// every mesh placed with slot 0's pose: *mesh and *triangle receive the
// nearest triangle under window point (x, y) (origin top left) and *edge
// (when not null) its edge nearest the point (1: corners 0-1, 2: 1-2,
// 3: 2-0). Publishes the view's origin (local_obj_centerx, _y), the hit
// triangle's centre (seltripos_x, _y) and that of triangle
// preindex_Triangle of the last slot tested (pre_seltirpos_x, _y). False,
// with -1 in *mesh and *triangle, when nothing is hit.
bool PickTriangle(int x, int y, TriangleMesh** meshes, const bool* visible, int count, int* mesh,
                  int* triangle, int* edge);

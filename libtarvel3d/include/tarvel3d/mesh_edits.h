#pragma once

// Mesh edits: abnormal triangles, deletion of selected triangles, hole
// filling and smoothing. Every function accepts a null mesh and then reports
// failure (false, -1 or null) without touching anything. No exception leaves
// them: one that stops an edit (memory running short) prints one line naming
// the function and gives the failure result.
#include "tarvel3d/export.h"
#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// Flags (marks[t] = 1) every triangle with a non-manifold edge, a degenerate
// shape, a duplicate or an orientation that disagrees with a neighbour;
// other entries of marks (one per triangle) stay as they are. Returns the
// number flagged, -1 when its scratch list cannot be allocated.
TARVEL3D_C int KZE_SelectAbnormalTriangles(TriangleMesh* mesh, char* marks);

// Deletes from meshes[i] the triangles whose byte in selections[i] is
// non-zero, drops vertices no triangle uses, compacts the mesh and then gives
// the slot a fresh deep copy (a new handle, even when nothing was selected).
// The selection array is left as it is. False only for null arguments or
// when memory runs out.
TARVEL3D_C bool OnEditDelTriangles(TriangleMesh** meshes, int i, char** selections);

// Releases selections[i] (delete[]) and gives the slot a new all-zero
// selection array (new[]) with one byte per triangle of meshes[i] (none for
// an empty slot); returns it, or null for null arguments.
TARVEL3D_C unsigned char* ResetSelectLabel(TriangleMesh** meshes, int i, unsigned char** selections);

// Closes every boundary loop of 3 to maxLoopVertices vertices with a patch of
// about the hole's mean edge length (a patch that would only repeat triangles
// of the mesh is not added), then removes the abnormal patch triangles and
// isolated vertices and compacts the mesh (it loses its texture coordinates
// and boundary labels and gets fresh normals). No triangle the mesh had is
// removed. True when at least one patch triangle stays; false leaves the
// triangles, vertices and their attributes as they were (normals are made
// afresh).
TARVEL3D_C bool KZE_ObjectFillHole(TriangleMesh* mesh, int maxLoopVertices);

// What KZE_FillHoles did.
enum FillHoleOutcome {
  kFillHoleFilled = 0,         // KZE_ObjectFillHole's true
  kFillHoleNothingFilled = 1,  // no hole to fill, or no patch stayed
  kFillHoleOutOfMemory = 2,    // memory ran short; the mesh is as it was
};

// KZE_ObjectFillHole telling a fill that found nothing to fill from one
// that memory ran short for: the caller can give the user the reason.
TARVEL3D_C int KZE_FillHoles(TriangleMesh* mesh, int maxLoopVertices);

// One area-weighted averaging pass over the interior vertices (those whose
// mask byte is non-zero when mask is given); meanShift receives the mean
// displacement over all vertices. False only for a mesh without vertices.
TARVEL3D_C bool KZE_AverageMesh(TriangleMesh* mesh, float* meanShift, const char* mask);

// Runs iterations passes of HC Laplacian smoothing over the interior
// vertices; beta weighs the pull back towards the previous positions, alpha
// is accepted for compatibility and has no effect. meanShift receives the
// mean distance between final and starting positions. Normals are not
// recomputed. False only for a mesh without vertices.
TARVEL3D_C bool HC_Laplacian_SmoothMesh(TriangleMesh* mesh, int iterations, float alpha, float beta,
                                        float* meanShift);

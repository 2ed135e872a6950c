#pragma once

// Turning a camera frame's point grid into a small cleaned mesh. Internal to
// the scan pipeline.
#include <memory>

#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// Depths of neighbouring grid points that differ by this much or more are
// not joined, mm.
constexpr float kGridEdgeDepthLimitMm = 20.0f;

// Mirrors x of every grid point in place, then writes two triangles per grid
// cell whose tested corners lie strictly inside (depthMin / 2, 2 depthMax)
// and agree in depth. triangles holds 2 (width - 1)(height - 1) entries.
// Returns the number written.
int TriangulatePointGrid(float* points, Index3i* triangles, int width, int height, int depthMin,
                         int depthMax);

// Drops the points no triangle uses, moving the others (and their colours,
// when given) down in order and renumbering the triangles. indexMap and
// points hold *vertexCount entries on entry; *vertexCount becomes the number
// kept.
void CompactGridMesh(int* indexMap, int* vertexCount, float* points, unsigned char* colours,
                     int triangleCount, Index3i* triangles);

// Deletes the candidate triangles (all when candidates is null) that touch a
// boundary vertex: one ring per call. Vertices stay. Returns the number
// deleted.
int ErodeMeshBorder(TriangleMesh* mesh, const int* candidates, int candidateCount);

// Removes every edge-connected piece whose walk count (triangles + 1) is
// below minTriangles, or below the largest piece's when minTriangles is
// negative, together with the vertices left unused. Nothing changes when no
// piece is removed; a piece whose walk ran out of memory is kept.
void RemoveSmallComponents(TriangleMesh* mesh, int minTriangles);

// Builds the frame mesh from n compacted grid points (mm, x already mirrored),
// their colours (may be null) and t triangles, and cleans it with the mesh's
// own edits: vertex normals, averagingPasses vertex-averaging passes, removal
// of the vertices that face away from the camera, erosionPasses border rings,
// removal of pieces below the frame's walk count and of the vertices left
// without triangles (which would otherwise be fused with the made-up normal of
// a lone vertex). *isolatedRemoved receives the number the last step removed.
// Throws std::bad_alloc when memory runs out.
std::unique_ptr<TriangleMesh> BuildFrameMesh(const float* points, const unsigned char* colours, int n,
                                             const Index3i* triangles, int t, int averagingPasses,
                                             int erosionPasses, int* isolatedRemoved);

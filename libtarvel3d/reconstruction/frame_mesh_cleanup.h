#pragma once

// The clean-up that turns a frame's compacted grid mesh into the mesh the
// scan fuses. Internal to the scan pipeline; exported only so that the tests
// can reach it.
#include <cstdint>
#include <vector>

#include "tarvel3d/export.h"
#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// Work arrays of BuildFrameMesh, kept from frame to frame so that a frame
// allocates only its mesh.
struct FrameMeshWork {
  std::vector<Point3f> positions;
  std::vector<Point3f> normals;
  std::vector<int32_t> fanStart;  // vertex -> first entry in fans (n + 1)
  std::vector<int32_t> fans;      // triangles of each vertex, ascending
  std::vector<int32_t> fanEnd;    // fill positions while listing
  std::vector<float> weights;     // twice the triangle areas of an averaging pass
  std::vector<uint8_t> labels;    // vertex on the border
  std::vector<uint8_t> vertexGone;
  std::vector<uint8_t> triangleGone;
  std::vector<int32_t> piece;   // triangle -> piece id
  std::vector<int32_t> walked;  // triangle -> last walk that reached it
  std::vector<int32_t> queue;
  std::vector<int32_t> pieceCounts;
  std::vector<int32_t> renumber;  // vertex -> index in the result
};

// Builds the frame mesh from n compacted grid points (mm, x already mirrored),
// their colours (may be null) and t triangles: vertex normals, averagingPasses
// vertex-averaging passes, removal of the vertices that face away from the
// camera, erosionPasses border rings, removal of pieces whose walk count is
// below the frame limit and of the vertices left without triangles. mesh must
// be empty; it receives the result with fresh normals. Returns the number of
// vertices the last step removed. Throws std::bad_alloc when memory runs
// out.
TARVEL3D_API int BuildFrameMesh(const float* points, const unsigned char* colours, int n,
                                const Index3i* triangles, int t, int averagingPasses, int erosionPasses,
                                FrameMeshWork* work, TriangleMesh* mesh);

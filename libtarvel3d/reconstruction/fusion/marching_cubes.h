#pragma once

// Marching cubes over the grains of a TSDF volume: the cube numbering, the
// per-cube kernel and the vertex weld table that merges the vertices which
// neighbouring cubes compute for a shared edge.

#include <cmath>
#include <cstdint>
#include <vector>

#include "reconstruction/fusion/grain_volume.h"

// Corner offsets (dx, dy, dz) of the cube at voxel (x, y, z).
constexpr int kCubeCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                   {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
// Each edge runs from a first to a second corner, always along +x, +y or +z.
constexpr int kCubeEdge[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                  {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
constexpr int kMaxCubeEntries = 15;  // five triangles per cube at most

// Triangle table: edge triples per cube index, ended by -1.
extern const int8_t kTriangleTable[256][kMaxCubeEntries];

// The eight corners of one cube: grid cell, in-grain index and tsdf of each,
// and the volume colour (colour volume) of each.
struct CubeCorners {
  int cell[8];
  int index[8];
  int16_t tsdf[8];
  uint8_t color[8][3];
  int cubeIndex;  // bit i set when corner i has tsdf >= 0
};

// Loads the cube at (x, y, z) whose corner 0 is observed; false when any other
// corner lies in an empty grain or is unobserved.
template <typename Voxel>
inline bool LoadCube(const GrainVolumeT<Voxel>& vol, int x, int y, int z, CubeCorners* c) {
  c->cubeIndex = 0;
  for (int i = 0; i < 8; ++i) {
    const int cx = x + kCubeCorner[i][0], cy = y + kCubeCorner[i][1], cz = z + kCubeCorner[i][2];
    const int cell = vol.CellIndex(cx, cy, cz);
    const int slot = vol.SlotOf(cell);
    const int index = vol.InGrainIndex(cx, cy, cz);
    const Voxel& voxel = vol.VoxelIn(slot, index);
    if (slot == 0 || voxel.weight == 0) return false;
    c->cell[i] = cell;
    c->index[i] = index;
    c->tsdf[i] = voxel.tsdf;
    if constexpr (VoxelTraits<Voxel>::kColor) {
      c->color[i][0] = voxel.color[0];
      c->color[i][1] = voxel.color[1];
      c->color[i][2] = voxel.color[2];
    }
    if (voxel.tsdf >= 0) c->cubeIndex |= 1 << i;
  }
  return true;
}

// The vertex of edge e of the cube at `base` (voxel coordinates): world
// position, colour in the frame's byte order, and the weld key of the edge's
// two voxels. Off the edge's own axis the coordinate is the exact integer, so
// every cube sharing the edge produces the same bits.
struct EdgeVertex {
  float position[3];
  uint8_t bgr[3];
  uint32_t key;
};

template <bool kColor>
inline EdgeVertex MakeEdgeVertex(const CubeCorners& c, const int base[3], int e, float invVoxelSize,
                                 const float axisMin[3]) {
  const int f = kCubeEdge[e][0], o = kCubeEdge[e][1];
  const float a = c.tsdf[f], b = c.tsdf[o];
  const float t = a == b ? 0.5f : std::fabs(a) / (std::fabs(a) + std::fabs(b));
  EdgeVertex v;
  for (int axis = 0; axis < 3; ++axis) {
    const int offF = kCubeCorner[f][axis], offO = kCubeCorner[o][axis];
    const float along = static_cast<float>(base[axis] + offF) + (offF != offO ? t : 0.0f);
    v.position[axis] = along / invVoxelSize + axisMin[axis];
  }
  if (kColor) {
    for (int k = 0; k < 3; ++k)
      v.bgr[2 - k] = static_cast<uint8_t>(static_cast<int>(static_cast<float>(c.color[o][k]) * t +
                                                           static_cast<float>(c.color[f][k]) * (1.0f - t)));
  } else {
    v.bgr[0] = v.bgr[1] = v.bgr[2] = 0;
  }
  // Wrapping 32-bit arithmetic: the key only picks a bucket.
  v.key = (static_cast<uint32_t>(c.cell[o]) * 32768u + static_cast<uint32_t>(c.index[o])) +
          (static_cast<uint32_t>(c.cell[f]) * 32768u + static_cast<uint32_t>(c.index[f]));
  return v;
}

// Hash of vertices by edge key, writing new vertices straight into the
// caller's buffers. Equal coordinates alone decide that two vertices are one.
class VertexWeldTable {
 public:
  // False when the tables cannot be allocated.
  bool Init(int maxVertices, float* vertices, uint8_t* colors);
  // Index of the vertex at this position, added when new; -1 when the table
  // cannot grow.
  int FindOrAdd(const float position[3], const uint8_t bgr[3], uint32_t key);
  int EntryCount() const { return entryCount_; }

 private:
  std::vector<int32_t> buckets_;  // 1-based first entry per bucket, 0 = empty
  std::vector<int32_t> links_;    // per entry number, the next entry in its bucket
  int entryCount_ = 0;
  float* vertices_ = nullptr;
  uint8_t* colors_ = nullptr;
};

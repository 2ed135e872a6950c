/*
 * Extracts a triangle mesh from the grain volume by marching cubes and lists observed voxels as a
 * coloured point surface. ExtractMesh walks each allocated grain and loads every cube with
 * LoadCube. It turns each triangle-table edge into a vertex with MakeEdgeVertex and merges
 * vertices that share a position through a VertexWeldTable. That table writes straight into the
 * caller's vertex and colour buffers, and the triangles index into those welded vertices.
 * GetVolumeSurface instead scans the voxel box given by dataLimits.
 */
#include "reconstruction/fusion/marching_cubes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// About 37 vertices share a bucket: maxVertices 3700 gives 100 buckets.
constexpr int kVerticesPerBucket = 37;  // bucket count = maxVertices / 37
// Start size of the entry links; they double as vertices are added, so a
// small surface in a large buffer does not clear links for the whole buffer.
constexpr int kInitialLinks = 1 << 16;
// The key is multiplied by this factor, with wrapping 32-bit arithmetic, before the modulus picks
// a bucket.
constexpr uint32_t kKeyHashFactor = 73856093u;
// The grey volume keeps no colour: its surface points all get this purple.
constexpr uint8_t kGreySurfaceColour[3] = {128, 0, 128};

}  // namespace

// The table writes into the caller's vertex and colour buffers but does not own them. Entries are
// numbered from 1 so that 0 can end a chain.
bool VertexWeldTable::Init(int maxVertices, float* vertices, uint8_t* colors) {
  vertices_ = vertices;
  colors_ = colors;
  entryCount_ = 0;
  try {
    // At least one bucket, so that small buffers still work.
    buckets_.assign(static_cast<size_t>(std::max(1, maxVertices / kVerticesPerBucket)), 0);
    // The +1 is there because slot 0 of links_ is never an entry; it is only the end-of-chain
    // value.
    links_.assign(static_cast<size_t>(std::min(maxVertices, kInitialLinks)) + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Walks the bucket's chain comparing exact float coordinates, so two positions that only share a
// bucket stay separate entries. A new position is appended at the tail and written into the
// buffers.
int VertexWeldTable::FindOrAdd(const float position[3], const uint8_t bgr[3], uint32_t key) {
  const uint32_t bucket = (key * kKeyHashFactor) % static_cast<uint32_t>(buckets_.size());
  int32_t last = 0;  // entry whose link gets the new entry; 0 = the bucket head
  for (int32_t e = buckets_[bucket]; e != 0; e = links_[e]) {
    const float* p = vertices_ + 3 * static_cast<size_t>(e - 1);
    if (p[0] == position[0] && p[1] == position[1] && p[2] == position[2]) return e - 1;
    last = e;
  }
  const int32_t entry = entryCount_ + 1;
  // Doubles the links when the next entry number would not fit: for example, 65537 links and entry
  // 65537 grow the table to 131074.
  if (static_cast<size_t>(entry) >= links_.size()) {
    try {
      links_.resize(links_.size() * 2, 0);
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  (last == 0 ? buckets_[bucket] : links_[last]) = entry;
  entryCount_ = entry;
  std::memcpy(vertices_ + 3 * static_cast<size_t>(entry - 1), position, 3 * sizeof(float));
  // Colours are written only when a colour buffer was given; the grey volume passes null.
  if (colors_) std::memcpy(colors_ + 3 * static_cast<size_t>(entry - 1), bgr, 3);
  return entry - 1;
}

template <typename Voxel>
bool GrainVolumeT<Voxel>::ExtractMesh(float* vertices, uint8_t* colors, int maxVertices, int* vertexCount,
                                      int* triangles, int maxTriangles, int* triangleCount) const {
  *vertexCount = 0;
  *triangleCount = 0;
  // An unusable volume gives false. A usable one with no room in a buffer gives true and an empty
  // mesh.
  if (!Usable() || maxVertices < 1 || maxTriangles < 1) return Usable();
  constexpr bool kColor = VoxelTraits<Voxel>::kColor;
  VertexWeldTable weld;
  if (!weld.Init(maxVertices, vertices, kColor ? colors : nullptr)) {
    std::printf("Marching cubes: cannot allocate the vertex weld table for %d vertices\n", maxVertices);
    return false;
  }
  const float axisMin[3] = {xMin, yMin, zMin};
  int nT = 0;
  // Reports the counts reached and returns true, both at the end and when a buffer fills.
  auto finish = [&]() {
    *vertexCount = weld.EntryCount();
    *triangleCount = nT;
    return true;
  };
  for (int gz = 0; gz < grainsZ; ++gz)
    for (int gy = 0; gy < grainsY; ++gy)
      for (int gx = 0; gx < grainsX; ++gx) {
        const int cell = gx + gy * grainsX + gz * grainsXY;
        // Slot 0 means the cell has no grain, so none of its voxels are observed.
        if (SlotOf(cell) == 0) continue;
        for (int lz = 0; lz < kGrainEdge; ++lz)
          for (int ly = 0; ly < kGrainEdge; ++ly)
            for (int lx = 0; lx < kGrainEdge; ++lx) {
              const int base[3] = {gx * kGrainEdge + lx, gy * kGrainEdge + ly, gz * kGrainEdge + lz};
              // Cubes at the last index on any axis are skipped, because their +1 corners would
              // fall outside the volume.
              if (base[0] == dimX - 1 || base[1] == dimY - 1 || base[2] == dimZ - 1) continue;
              CubeCorners c;
              // Corner 0 is checked cheaply first; LoadCube then rejects the cube if any other
              // corner is unobserved.
              if (VoxelAt(base[0], base[1], base[2]).weight == 0 ||
                  !LoadCube(*this, base[0], base[1], base[2], &c))
                continue;
              const int8_t* row = kTriangleTable[c.cubeIndex];
              for (int e = 0; e + 2 < kMaxCubeEntries && row[e] >= 0; e += 3) {
                int idx[3];
                for (int corner = 0; corner < 3; ++corner) {
                  const EdgeVertex v =
                      MakeEdgeVertex<kColor>(c, base, row[e + corner], invVoxelSize, axisMin);
                  const int i = weld.FindOrAdd(v.position, v.bgr, v.key);
                  if (i < 0) {
                    std::printf("Marching cubes: cannot grow the vertex weld table\n");
                    *vertexCount = 0;
                    *triangleCount = 0;
                    return false;
                  }
                  // Stops once the last vertex slot is used: with maxVertices 100, index 99 fills
                  // the buffer. The current triangle is dropped because nT is not incremented.
                  if (i + 1 == maxVertices) return finish();
                  idx[corner] = i;
                }
                // Welding can merge two corners of one triangle; such degenerate triangles are
                // skipped.
                if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2]) continue;
                // The order 1, 0, 2 reverses the winding given by the table.
                triangles[3 * nT + 0] = idx[1];
                triangles[3 * nT + 1] = idx[0];
                triangles[3 * nT + 2] = idx[2];
                if (++nT == maxTriangles) return finish();
              }
            }
      }
  return finish();
}

// Emits one point per observed voxel inside the data limits, at that voxel's world position,
// stopping at capacity.
template <typename Voxel>
int GrainVolumeT<Voxel>::GetVolumeSurface(float* points, uint8_t* colors, int capacity) const {
  int n = 0;
  if (!Usable()) return 0;
  const DataLimits& l = dataLimits;
  // If the limits are inverted on any axis, no points are produced.
  if (!(l.min[0] <= l.max[0] && l.min[1] <= l.max[1] && l.min[2] <= l.max[2])) return 0;
  // The limits are positions of integrated points, inside (-1, dim).
  for (int z = static_cast<int>(l.min[2]); static_cast<float>(z) <= l.max[2]; ++z)
    for (int y = static_cast<int>(l.min[1]); static_cast<float>(y) <= l.max[1]; ++y)
      for (int x = static_cast<int>(l.min[0]); static_cast<float>(x) <= l.max[0]; ++x) {
        const Voxel& voxel = VoxelAt(x, y, z);
        if (voxel.weight == 0) continue;
        // The capacity test comes after the weight test, so the scan stops only when one more
        // point would be needed. A capacity of 0 returns 0.
        if (n == capacity) return n;
        // World position is index times voxelSize plus the axis minimum: x 10, voxelSize 2 and
        // xMin -50 give -30.
        points[3 * n + 0] = static_cast<float>(x) * voxelSize + xMin;
        points[3 * n + 1] = static_cast<float>(y) * voxelSize + yMin;
        points[3 * n + 2] = static_cast<float>(z) * voxelSize + zMin;
        if constexpr (VoxelTraits<Voxel>::kColor) {
          std::memcpy(colors + 3 * n, voxel.color, 3);
        } else {
          // The grey volume has no voxel colour, so each point gets the fixed colour.
          std::memcpy(colors + 3 * n, kGreySurfaceColour, 3);
        }
        ++n;
      }
  return n;
}

template bool GrainVolumeT<GreyVoxel>::ExtractMesh(float*, uint8_t*, int, int*, int*, int, int*) const;
template bool GrainVolumeT<ColorVoxel>::ExtractMesh(float*, uint8_t*, int, int*, int*, int, int*) const;
template int GrainVolumeT<GreyVoxel>::GetVolumeSurface(float*, uint8_t*, int) const;
template int GrainVolumeT<ColorVoxel>::GetVolumeSurface(float*, uint8_t*, int) const;

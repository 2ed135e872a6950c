#pragma once

// Sparse TSDF volume made of grains of 32 x 32 x 32 voxels. A grain gets a
// slot of a fixed pool when a point first touches it; slot 0 is never handed
// out and stays all zero, so a look-up through an empty grid cell reads an
// unobserved voxel and readers need no test for missing grains.
//
// One template serves both variants: GrainVolume (grey, 3-byte voxels) and
// ColorGrainVolume (7-byte voxels with a colour running average). Quantities
// inside the volume are in voxels; poses and limits handed out are in mm.

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#pragma pack(push, 1)
struct GreyVoxel {
  int16_t tsdf;
  uint8_t weight;  // 0 = never observed; the tsdf is then meaningless
};
// Colour bytes hold the frame's B, G, R reversed (R, G, B).
struct ColorVoxel {
  int16_t tsdf;
  uint8_t weight;
  uint8_t color[3];
  uint8_t colorWeight;
};
#pragma pack(pop)
static_assert(sizeof(GreyVoxel) == 3, "grey voxel layout");
static_assert(sizeof(ColorVoxel) == 7, "colour voxel layout");

template <typename Voxel>
struct VoxelTraits;
template <>
struct VoxelTraits<GreyVoxel> {
  static constexpr bool kColor = false;
  static constexpr int kSlotCells = 32768;  // voxel cells per pool slot
};
template <>
struct VoxelTraits<ColorVoxel> {
  static constexpr bool kColor = true;
  // The colour pool keeps its historical slot stride: 128,000 cells, of which
  // the first 32,768 hold the grain.
  static constexpr int kSlotCells = 128000;
};

constexpr int kGrainEdge = 32;              // voxels per grain edge
constexpr int kGrainShift = 5;              // log2(kGrainEdge)
constexpr int kGrainVoxels = 32 * 32 * 32;  // voxels per grain
constexpr unsigned kDefaultPoolMB = 1024;   // pool when 0 or > 1024 MB is asked
constexpr uint8_t kMaxVoxelWeight = 250;    // running-average weight cap
// Occupancy of a grain: one bit per block of 4 x 4 x 4 voxels; the 8 x 8
// blocks of one layer of blocks along z make one 64-bit word.
constexpr int kBlockShift = 2;                           // log2(voxels per block edge)
constexpr int kBlockEdge = 1 << kBlockShift;             // voxels per block edge
constexpr int kBlocksPerEdge = kGrainEdge / kBlockEdge;  // blocks per grain edge, and words per grain

// Occupancy word (bz) and bit (bx + 8 by) of the block (bx, by, bz) that
// holds the voxel at an in-grain index.
inline int BlockWordOf(int index) { return index >> (2 * kGrainShift + kBlockShift); }
inline uint64_t BlockBitOf(int index) {
  constexpr int kMask = kBlocksPerEdge - 1;
  const int bx = (index >> kBlockShift) & kMask;
  const int by = (index >> (kGrainShift + kBlockShift)) & kMask;
  return uint64_t{1} << (bx + kBlocksPerEdge * by);
}

// Bounding box of integrated points in voxel coordinates. Each integrating
// worker fills its own copy; the driver merges them after the pass, so no
// update is lost to a race.
struct DataLimits {
  float min[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float max[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  void Include(const float x[3]) {
    for (int a = 0; a < 3; ++a) {
      if (x[a] < min[a]) min[a] = x[a];
      if (x[a] > max[a]) max[a] = x[a];
    }
  }
  void Merge(const DataLimits& o) {
    for (int a = 0; a < 3; ++a) {
      if (o.min[a] < min[a]) min[a] = o.min[a];
      if (o.max[a] > max[a]) max[a] = o.max[a];
    }
  }
};

// One chunk's ICP normal equations (upper triangle of the 6x6 matrix filled),
// written only by the worker that owns the chunk.
struct IcpChunkSums {
  double matrix[36];
  double vector[6];
  double meanResidual;  // mm
  int matched;
};

// Hands out the next pool slot to an empty grid cell under the process-wide
// grain-allocation lock. Returns 0 when the cell has a grain (possibly one
// another worker just gave it), 1 when the pool is full.
int procAssignGrain(std::atomic<int32_t>* gridCell, int* nextFree, int capacity);

// Columns [begin, end) of one preview row whose rays can meet observed
// voxels (see raycast_footprint.h).
struct RowSpan {
  int begin, end;
};

template <typename Voxel>
struct GrainVolumeT {
  // dims are rounded down to multiples of 32; memoryMB outside 1..1024 means
  // 1024. A failed allocation or unusable geometry sets errorFlag (and
  // Usable() is false); the object stays in place.
  GrainVolumeT(float voxelPitch, int dimX, int dimY, int dimZ, float cx, float cy, float cz,
               unsigned memoryMB);
  GrainVolumeT(const GrainVolumeT&) = delete;
  GrainVolumeT& operator=(const GrainVolumeT&) = delete;

  bool Usable() const { return grainGrid != nullptr && pool != nullptr; }

  // Empties the volume: only the slots in use are zeroed.
  bool ResetVolume();
  // Truncation, splat radius, weight cap and tsdf scale from the point spacing
  // and the noise level (mm).
  void Set3DDataCharacteristics(float pointSpacing, float dataNoise);
  // Colour splat radius in voxels (grey volume: ignored).
  void SetColorSpreadRange(float range);
  // World bounding box (mm) of the integrated points.
  void GetDataLimits(float* minX, float* maxX, float* minY, float* maxY, float* minZ, float* maxZ) const;

  // Integrates count points (3 floats each, mm) with unit normals and, in the
  // colour volume, B, G, R colours, under the pose; grows *limits. Returns
  // false when the grain pool ran full: the chunk stops at the first point
  // that needed a new grain.
  bool Integrate(const double pose[12], const float* points, const float* normals, const uint8_t* colors,
                 int count, DataLimits* limits);

  // ICP: search range (mm, at least 3 voxels), tracking pose, one chunk's
  // normal equations, and the solve into a new pose (false: pose untouched).
  void SetSearchRanges(float range);
  void SetTrackingPose(const double pose[12]);
  void AccumulateIcp(const float* points, const float* normals, int count, IcpChunkSums* sums) const;
  bool SolveIcp(double matrix[36], double vector[6], double newPose[12]) const;

  // Preview geometry; reallocates the depth buffer when the size changes.
  bool SetViewingParams(float scale, int width, int height, int centreX, int centreY);
  // Ray-casts preview rows firstRow .. firstRow + rowCount - 1; outputs may be
  // null; colorOut is used by the colour volume only. spans: these rows'
  // part of PreviewFootprint for the same pose and volume, or null to form
  // the band's own.
  bool RayCastRows(const double pose[12], int firstRow, int rowCount, bool fullTrace, float* depthOut,
                   uint8_t* shadeOut, uint8_t* colorOut, const RowSpan* spans = nullptr);
  // The footprint of every preview row under the pose, formed once for the
  // bands of one ray-cast; false when none is formed (every pixel is then
  // traced). Valid until the volume or the preview geometry changes.
  bool PreviewFootprint(const double pose[12], std::vector<RowSpan>* spans) const;

  // Marching cubes over the allocated grains into the caller's buffers; false
  // when the weld table cannot be allocated (both counts are then 0).
  bool ExtractMesh(float* vertices, uint8_t* colors, int maxVertices, int* vertexCount, int* triangles,
                   int maxTriangles, int* triangleCount) const;
  // One point (and colour) per observed voxel inside the data limits, at most
  // capacity of them; returns the number written.
  int GetVolumeSurface(float* points, uint8_t* colors, int capacity) const;

  // Voxel (x, y, z) through the grain grid; slot 0 answers empty cells.
  int CellIndex(int x, int y, int z) const {
    return (x >> kGrainShift) + (y >> kGrainShift) * grainsX + (z >> kGrainShift) * grainsXY;
  }
  static int InGrainIndex(int x, int y, int z) { return (x & 31) + 32 * (y & 31) + 1024 * (z & 31); }
  int SlotOf(int cell) const { return grainGrid[cell].load(std::memory_order_acquire); }
  const Voxel& VoxelIn(int slot, int index) const {
    return voxels[static_cast<int64_t>(slot) * VoxelTraits<Voxel>::kSlotCells + index];
  }
  Voxel& VoxelIn(int slot, int index) {
    return voxels[static_cast<int64_t>(slot) * VoxelTraits<Voxel>::kSlotCells + index];
  }
  const Voxel& VoxelAt(int x, int y, int z) const {
    return VoxelIn(SlotOf(CellIndex(x, y, z)), InGrainIndex(x, y, z));
  }
  // Voxel (x, y, z) and its +1 neighbours along x, y and z (out[0] .. out[3]);
  // a neighbour inside the same grain is reached from the voxel's address
  // without a second grid look-up.
  void WithPlusNeighbours(int x, int y, int z, const Voxel* out[4]) const {
    const Voxel* c = &VoxelAt(x, y, z);
    out[0] = c;
    out[1] = (x & 31) != 31 ? c + 1 : &VoxelAt(x + 1, y, z);
    out[2] = (y & 31) != 31 ? c + 32 : &VoxelAt(x, y + 1, z);
    out[3] = (z & 31) != 31 ? c + 1024 : &VoxelAt(x, y, z + 1);
  }
  // Voxel for writing, allocating its grain and marking its block in the
  // occupancy; null when the pool is full.
  Voxel* GrainVoxelForWrite(int x, int y, int z);

  // Marks blocks of one occupancy word of a slot (BlockWordOf, BlockBitOf)
  // as written. Bits are only set until ResetVolume, so a block whose bit is
  // clear holds no voxel with weight != 0. Integrating workers write
  // disjoint voxels but may share a grain, hence the atomic set, skipped
  // when the bits are there already.
  void MarkBlocks(int slot, int word, uint64_t blocks) {
    std::atomic<uint64_t>& w = occupancy[static_cast<int64_t>(slot) * kBlocksPerEdge + word];
    if ((w.load(std::memory_order_relaxed) & blocks) != blocks) w.fetch_or(blocks, std::memory_order_relaxed);
  }
  // MarkBlocks for the one voxel at an in-grain index; out of line, so the
  // integration's voxel loop, which rarely meets a new voxel, stays lean.
  [[gnu::noinline]] void MarkVoxel(int slot, int index) {
    MarkBlocks(slot, BlockWordOf(index), BlockBitOf(index));
  }
  // The written blocks of one occupancy word of a slot; 0 for slot 0.
  uint64_t BlocksOf(int slot, int word) const {
    return occupancy[static_cast<int64_t>(slot) * kBlocksPerEdge + word].load(std::memory_order_relaxed);
  }
  // Grains in use plus one (slot 0).
  int GrainCounter() const { return nextFreeGrain; }

  // Sets errorFlag to the pool-full state and logs it once per volume.
  void ReportPoolFull();

  std::atomic<int> errorFlag{0};  // written by construction and integrating workers
  std::atomic<bool> poolFullLogged{false};
  int grainsX = 0, grainsY = 0, grainsZ = 0, grainsXY = 0;
  std::unique_ptr<std::atomic<int32_t>[]> grainGrid;  // slot per grain cell; 0 = none
  struct FreeDeleter {
    void operator()(void* p) const;
  };
  std::unique_ptr<uint8_t, FreeDeleter> pool;
  Voxel* voxels = nullptr;  // the pool as voxel cells
  // Per slot, kBlocksPerEdge words of the blocks written since the last
  // reset (see MarkBlocks): set
  // by integrating workers, read by ray-casting workers after the
  // integration's wait, cleared by ResetVolume.
  std::unique_ptr<std::atomic<uint64_t>[]> occupancy;
  int poolCapacity = 0;  // slots, slot 0 included
  // Guarded by the grain-allocation lock while workers integrate; read by the
  // caller's thread only when no worker runs.
  int nextFreeGrain = 1;
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
  float voxelSize = 0, invVoxelSize = 0;
  int dimX = 0, dimY = 0, dimZ = 0;
  DataLimits dataLimits;    // voxel coordinates
  float truncation = 0;     // mm
  float splatRadiusSq = 0;  // mm^2
  float colorSpread = 0;    // voxels (colour volume only)
  float tsdfScale = 0, invTsdfScale = 0;
  float searchRange = 0;  // mm
  // Tracking pose (voxel units).
  float volumeCentre[3] = {0, 0, 0};
  float trackRotation[9] = {0};
  float worldToVoxel[12] = {0};
  float translationScale = 0;
  uint8_t maxWeight = 0;
  // Preview geometry and the depth of the last ray-cast.
  float previewScale = 0;
  int previewWidth = 0, previewHeight = 0, previewCentreX = 0, previewCentreY = 0;
  std::vector<float> depthBuffer;
};

// Reads voxels along a path (a ray, a search segment), looking the grain up
// again only when the path enters another grain cell.
template <typename Voxel>
class GrainReader {
 public:
  explicit GrainReader(const GrainVolumeT<Voxel>& volume) : volume_(volume) {}
  const Voxel& At(int x, int y, int z) {
    const int cell = volume_.CellIndex(x, y, z);
    if (cell != cell_) {
      cell_ = cell;
      grain_ = &volume_.VoxelIn(volume_.SlotOf(cell), 0);
    }
    return grain_[GrainVolumeT<Voxel>::InGrainIndex(x, y, z)];
  }

 private:
  const GrainVolumeT<Voxel>& volume_;
  int cell_ = -1;
  const Voxel* grain_ = nullptr;
};

using GrainVolume = GrainVolumeT<GreyVoxel>;
using ColorGrainVolume = GrainVolumeT<ColorVoxel>;

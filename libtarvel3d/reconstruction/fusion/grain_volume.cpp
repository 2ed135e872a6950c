/*
 * Builds, empties and writes the sparse grain volume for both voxel types. The constructor sizes a
 * fixed slot pool, a grid holding a slot index per grain cell and per-slot occupancy words.
 * GrainVoxelForWrite finds a voxel through the grid, lets procAssignGrain give an empty cell the
 * next slot under one global lock, and marks the voxel's block. ResetVolume clears only the slots
 * handed out.
 */
#include "reconstruction/fusion/grain_volume.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The process-wide grain-allocation lock. Integrating workers take it to give
// an empty grid cell its slot and to advance the volume's grain counter; no
// other lock is ever held with it.
std::mutex grainAllocationMutex;

// Largest grain grid accepted (cells); beyond it cell indices overflow int.
constexpr int64_t kMaxGrainCells = int64_t{1} << 30;

}  // namespace

// The cell is tested again under the lock because another worker may have filled it since the
// caller's unlocked check; slots run 1 .. capacity - 1.
int procAssignGrain(std::atomic<int32_t>* gridCell, int* nextFree, int capacity) {
  std::lock_guard<std::mutex> lock(grainAllocationMutex);
  if (gridCell->load(std::memory_order_relaxed) == 0) {
    if (*nextFree >= capacity) return 1;
    gridCell->store(*nextFree, std::memory_order_release);
    ++*nextFree;
  }
  return 0;
}

template <typename Voxel>
void GrainVolumeT<Voxel>::FreeDeleter::operator()(void* p) const {
  std::free(p);
}

template <typename Voxel>
GrainVolumeT<Voxel>::GrainVolumeT(float voxelPitch, int dimXIn, int dimYIn, int dimZIn, float cx, float cy,
                                  float cz, unsigned memoryMB) {
  // Dimensions round down to whole grains: 100 voxels give 3 grains and dimX 96.
  grainsX = dimXIn / kGrainEdge;
  grainsY = dimYIn / kGrainEdge;
  grainsZ = dimZIn / kGrainEdge;
  dimX = kGrainEdge * grainsX;
  dimY = kGrainEdge * grainsY;
  dimZ = kGrainEdge * grainsZ;
  grainsXY = grainsX * grainsY;
  voxelSize = voxelPitch;
  invVoxelSize = 1.0f / voxelPitch;
  const float half = static_cast<float>(kGrainEdge / 2);
  // The box is centred on the given point: with 3 grains it spans cx - 48 to cx + 48 voxels.
  xMin = cx - static_cast<float>(grainsX) * half * voxelPitch;
  yMin = cy - static_cast<float>(grainsY) * half * voxelPitch;
  zMin = cz - static_cast<float>(grainsZ) * half * voxelPitch;
  xMax = xMin + static_cast<float>(kGrainEdge * grainsX) * voxelPitch;
  yMax = yMin + static_cast<float>(kGrainEdge * grainsY) * voxelPitch;
  zMax = zMin + static_cast<float>(kGrainEdge * grainsZ) * voxelPitch;

  const size_t slotBytes = sizeof(Voxel) * VoxelTraits<Voxel>::kSlotCells;
  const unsigned mb = (memoryMB >= 1 && memoryMB <= kDefaultPoolMB) ? memoryMB : kDefaultPoolMB;
  // Grey slots take 98,304 bytes, so 1024 MB holds 10,922 of them; colour slots take 896,000
  // bytes, giving 1,198.
  poolCapacity = static_cast<int>(static_cast<uint64_t>(mb) * 1048576u / slotBytes);

  const int64_t cells = int64_t{grainsX} * grainsY * grainsZ;
  // The negated test also rejects a NaN pitch; on failure pool stays null, so Usable() is false
  // and ResetVolume and GrainVoxelForWrite do nothing.
  if (!(voxelPitch > 0.0f) || grainsX <= 0 || grainsY <= 0 || grainsZ <= 0 || cells > kMaxGrainCells ||
      poolCapacity < 1) {
    std::printf("Fusion volume: unusable geometry (pitch %g mm, %d x %d x %d voxels)\n", voxelPitch, dimXIn,
                dimYIn, dimZIn);
    errorFlag = 1;
    return;
  }
  // calloc leaves untouched pages unmapped: a 1 GB pool costs memory only
  // where grains are written.
  pool.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(poolCapacity), slotBytes)));
  grainGrid.reset(new (std::nothrow) std::atomic<int32_t>[static_cast<size_t>(cells)]());
  occupancy.reset(new (std::nothrow)
                      std::atomic<uint64_t>[static_cast<size_t>(poolCapacity) * kBlocksPerEdge]());
  if (!pool || !grainGrid || !occupancy) {
    std::printf("Fusion volume: cannot allocate the grain pool (%d slots) or grid (%lld cells)\n",
                poolCapacity, static_cast<long long>(cells));
    pool.reset();
    grainGrid.reset();
    occupancy.reset();
    errorFlag = 1;
    return;
  }
  voxels = reinterpret_cast<Voxel*>(pool.get());
}

template <typename Voxel>
bool GrainVolumeT<Voxel>::ResetVolume() {
  if (!Usable()) return true;
  // Only slots handed out since the last reset can hold data; slot 0 never does.
  const size_t slotBytes = sizeof(Voxel) * VoxelTraits<Voxel>::kSlotCells;
  // Slots 1 .. nextFreeGrain - 1 were handed out; for colour the whole 128,000-cell stride is
  // zeroed.
  std::memset(pool.get() + slotBytes, 0, slotBytes * static_cast<size_t>(nextFreeGrain - 1));
  for (int64_t i = kBlocksPerEdge; i < int64_t{nextFreeGrain} * kBlocksPerEdge; ++i)
    occupancy[i].store(0, std::memory_order_relaxed);
  const int64_t cells = int64_t{grainsXY} * grainsZ;
  for (int64_t i = 0; i < cells; ++i) grainGrid[i].store(0, std::memory_order_relaxed);
  // Handing out restarts at slot 1, and clearing poolFullLogged lets a later pool-full message
  // print again.
  nextFreeGrain = 1;
  dataLimits = DataLimits();
  errorFlag = 0;
  poolFullLogged = false;
  return true;
}

template <typename Voxel>
void GrainVolumeT<Voxel>::Set3DDataCharacteristics(float pointSpacing, float dataNoise) {
  const float v = voxelSize;
  // With 0.5 mm voxels, 0.1 mm noise and 0.4 mm spacing, truncation is max(1.5, 0.3) = 1.5 mm and
  // splatRadiusSq max(0.36, 0.09) = 0.36 mm^2.
  truncation = 3.0f * v;
  if (3.0f * dataNoise > truncation) truncation = 3.0f * dataNoise;
  splatRadiusSq = 2.25f * pointSpacing * pointSpacing;
  if (0.36f * v * v > splatRadiusSq) splatRadiusSq = 0.36f * v * v;
  maxWeight = kMaxVoxelWeight;
  // The truncation in voxels maps to 32768 units: 3 voxels give about 10,923 per voxel.
  tsdfScale = 32768.0f / (truncation * (1.0f / v));
  invTsdfScale = 1.0f / tsdfScale;
}

template <typename Voxel>
void GrainVolumeT<Voxel>::SetColorSpreadRange(float range) {
  if (VoxelTraits<Voxel>::kColor) colorSpread = range;
}

template <typename Voxel>
void GrainVolumeT<Voxel>::GetDataLimits(float* minX, float* maxX, float* minY, float* maxY, float* minZ,
                                        float* maxZ) const {
  const float v = voxelSize;
  *minX = dataLimits.min[0] * v + xMin;
  *maxX = dataLimits.max[0] * v + xMin;
  *minY = dataLimits.min[1] * v + yMin;
  *maxY = dataLimits.max[1] * v + yMin;
  *minZ = dataLimits.min[2] * v + zMin;
  *maxZ = dataLimits.max[2] * v + zMin;
}

template <typename Voxel>
Voxel* GrainVolumeT<Voxel>::GrainVoxelForWrite(int x, int y, int z) {
  if (!Usable() || x < 0 || y < 0 || z < 0 || x >= dimX || y >= dimY || z >= dimZ) return nullptr;
  std::atomic<int32_t>* cell = &grainGrid[CellIndex(x, y, z)];
  // The unlocked acquire load skips the lock for an existing grain; only an empty cell goes to
  // procAssignGrain, and the slot is read again afterwards since another worker may have set it.
  if (cell->load(std::memory_order_acquire) == 0 &&
      procAssignGrain(cell, &nextFreeGrain, poolCapacity) != 0) {
    ReportPoolFull();
    return nullptr;
  }
  const int slot = cell->load(std::memory_order_acquire);
  MarkBlocks(slot, BlockWordOf(InGrainIndex(x, y, z)), BlockBitOf(InGrainIndex(x, y, z)));
  return &VoxelIn(slot, InGrainIndex(x, y, z));
}

template <typename Voxel>
void GrainVolumeT<Voxel>::ReportPoolFull() {
  errorFlag = 1;
  // exchange lets exactly one caller print until ResetVolume, even when several workers hit a full
  // pool at once.
  if (!poolFullLogged.exchange(true))
    std::printf("Fusion volume: grain pool full (%d grains); points needing new grains are dropped\n",
                poolCapacity - 1);
}

// Both variants are instantiated here, so other files can use the members defined in this file.
template struct GrainVolumeT<GreyVoxel>;
template struct GrainVolumeT<ColorVoxel>;

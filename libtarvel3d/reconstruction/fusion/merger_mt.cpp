/*
 * Implements the public MergerMT calls over a MergerMTContext that holds one grey or colour grain
 * volume and a pool of worker threads. Most calls forward to whichever volume exists through
 * WithVolume, which does nothing when that volume is not usable. Integration, ICP tracking and the
 * preview ray-cast are dispatched to the workers. The constructor builds the volume and starts one
 * worker, recording any failure in errorCode. AssignPointAndNormal only stores the caller's frame
 * pointers; the later integration and tracking calls read through them.
 */
#include "tarvel3d/merger_mt.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "reconstruction/fusion/merger_mt_context.h"

namespace {

// This is the only code Control accepts.
constexpr unsigned kControlGrainCounter = 1;  // Control code: grain counter and pool capacity

}  // namespace

// The nothrow allocation leaves context_ null on failure, which is why every method checks
// context_ first. A volume allocation failure is caught, leaving both volumes null.
MergerMT::MergerMT(float voxelPitch, int dimX, int dimY, int dimZ, float centreX, float centreY,
                   float centreZ, bool colour, unsigned memoryMB)
    : context_(new (std::nothrow) MergerMTContext) {
  if (!context_) return;
  try {
    if (colour)
      context_->colorVolume = std::make_unique<ColorGrainVolume>(voxelPitch, dimX, dimY, dimZ, centreX,
                                                                 centreY, centreZ, memoryMB);
    else
      context_->greyVolume =
          std::make_unique<GrainVolume>(voxelPitch, dimX, dimY, dimZ, centreX, centreY, centreZ, memoryMB);
  } catch (const std::bad_alloc&) {
  }
  // The error code follows the built volume's errorFlag. If neither volume exists, the code is 1
  // and no worker is started.
  if (context_->colorVolume)
    context_->errorCode = context_->colorVolume->errorFlag != 0;
  else if (context_->greyVolume)
    context_->errorCode = context_->greyVolume->errorFlag != 0;
  else {
    context_->errorCode = 1;
    return;
  }
  // A failed worker start marks an error, but the volume is kept.
  if (!AddOneWorkerThread()) context_->errorCode = 1;
}

// The context's destructor stops the workers before the volume is released.
MergerMT::~MergerMT() { delete context_; }

bool MergerMT::AddOneWorkerThread() { return context_ && StartWorker(context_); }

bool MergerMT::RemoveOneWorkerThread() { return context_ && StopWorker(context_); }

void MergerMT::AssignPointAndNormal(float* points, float* normals, unsigned char* colors, int count) {
  if (!context_) return;
  context_->points = points;
  context_->normals = normals;
  context_->colors = colors;
  // All three counts receive the same count.
  context_->pointCount1 = context_->pointCount2 = context_->pointCount3 = count;
}

bool MergerMT::ConstructTriangleMesh(float* vertices, unsigned char* colors, int maxVertices,
                                     int* vertexCount, int* triangles, int maxTriangles, int* triangleCount) {
  bool ok = false;
  // Without a usable volume, both counts are zeroed and the call returns false.
  if (!context_ || !context_->WithVolume([&](auto& volume) {
        ok = volume.ExtractMesh(vertices, colors, maxVertices, vertexCount, triangles, maxTriangles,
                                triangleCount);
      })) {
    *vertexCount = 0;
    *triangleCount = 0;
  }
  return ok;
}

bool MergerMT::Control(unsigned code, void* a, void* b) {
  // Both output pointers are required; a and b receive the grain counter and the pool capacity.
  if (!context_ || code != kControlGrainCounter || !a || !b) return false;
  return context_->WithVolume([&](auto& volume) {
    *static_cast<int*>(a) = volume.GrainCounter();
    *static_cast<int*>(b) = volume.poolCapacity;
  });
}

// Reports 1 when the context could not be allocated.
unsigned MergerMT::ErrorCode() { return context_ ? context_->errorCode : 1; }

void MergerMT::GetDataLimits(float* minX, float* maxX, float* minY, float* maxY, float* minZ, float* maxZ) {
  if (context_)
    context_->WithVolume([&](auto& volume) { volume.GetDataLimits(minX, maxX, minY, maxY, minZ, maxZ); });
}

float* MergerMT::GetPointBuffer(int* count1, int* count2, int* count3) {
  if (!context_) return nullptr;
  if (count1) *count1 = context_->pointCount1;
  if (count2) *count2 = context_->pointCount2;
  if (count3) *count3 = context_->pointCount3;
  return context_->points;
}

void MergerMT::GetVolumeSurface(float* points, unsigned char* colors, int& count) {
  if (!points || !colors) return;
  // count is in and out: the buffer capacity on entry, the points written on return, and 0 when
  // there is no usable volume.
  const int capacity = count;
  count = 0;
  if (context_)
    context_->WithVolume([&](auto& volume) { count = volume.GetVolumeSurface(points, colors, capacity); });
}

bool MergerMT::OrthographicView(double* pose, bool fullTrace, float* depthOut, unsigned char* shadeOut,
                                unsigned char* colorOut) {
  // With no worker running, nothing is drawn, yet the call still returns true.
  if (!context_ || context_->workerCount == 0) return true;
  context_->rowsLeft = context_->previewHeight;  // no worker runs yet
  // The coarse trace's depth blocks depend on the band edges, so it keeps
  // one band per worker; the full trace is the same for any cut.
  context_->rowsPerTake = fullTrace ? FullTraceRowsPerTake(context_->previewHeight, context_->workerCount)
                                    : PreviewRowsPerTake(context_->previewHeight, context_->workerCount);
  const bool colour = context_->colorVolume != nullptr;
  // The footprint is formed once for all bands.
  context_->previewSpansFormed = false;
  context_->WithVolume([&](auto& volume) {
    context_->previewSpansFormed = volume.PreviewFootprint(pose, &context_->previewSpans);
  });
  DispatchToWorkers(context_, [&](int, WorkerRecord& w) {
    w.job = JobRayCast;
    // count carries the trace mode to the worker: 1 for the full trace, 0 for the coarse one.
    w.count = fullTrace ? 1 : 0;
    w.pointerA = pose;
    w.pointerB = depthOut;
    w.pointerC = shadeOut;
    // Colour output is passed only for the colour volume.
    w.pointerD = colour ? colorOut : nullptr;
    return true;
  });
  return true;
}

bool MergerMT::ResetVolume() {
  if (context_) context_->WithVolume([](auto& volume) { volume.ResetVolume(); });
  return true;
}

void MergerMT::Set3DDataCharacteristics(float pointSpacing, float dataNoise) {
  if (context_)
    context_->WithVolume([&](auto& volume) { volume.Set3DDataCharacteristics(pointSpacing, dataNoise); });
}

void MergerMT::SetColorSpreadRange(float range) {
  if (context_) context_->WithVolume([&](auto& volume) { volume.SetColorSpreadRange(range); });
}

void MergerMT::SetICPMinimalMatchedPoints(int n) {
  // TrackFrame reports a mean error and a new pose only when at least this many points match.
  if (context_) context_->icpMinMatched = n;
}

void MergerMT::SetSearchRanges(float range) {
  if (context_) context_->WithVolume([&](auto& volume) { volume.SetSearchRanges(range); });
}

bool MergerMT::SetViewingParams(float scale, int width, int height, int centreX, int centreY) {
  bool ok = false;
  if (context_)
    context_->WithVolume(
        [&](auto& volume) { ok = volume.SetViewingParams(scale, width, height, centreX, centreY); });
  // The preview size is stored only when the volume accepted the parameters, so rowsLeft later
  // uses an accepted height.
  if (ok) {
    context_->previewWidth = width;
    context_->previewHeight = height;
  }
  return ok;
}

bool MergerMT::SetWorkerThreadNum(int n) {
  if (!context_) return false;
  // An out-of-range n is clamped and still applied, but the call returns false: n 0 runs one
  // worker, and n above kMaxWorkers runs kMaxWorkers.
  const bool clamped = n < 1 || n > kMaxWorkers;
  if (n < 1) n = 1;
  if (n > kMaxWorkers) n = kMaxWorkers;
  while (n < context_->workerCount) RemoveOneWorkerThread();
  while (context_->workerCount < n)
    if (!AddOneWorkerThread()) return false;
  return !clamped;
}

// Returns false when the context is missing or IntegrateFrame fails.
bool MergerMT::UpdateVolume(double* pose) { return context_ && IntegrateFrame(context_, pose); }

bool MergerMT::UpdateXformMatrix(double* pose, double* newPose, double* meanError, int* matched) {
  return context_ && TrackFrame(context_, pose, newPose, meanError, matched);
}

#include "tarvel3d/merger_mt.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "reconstruction/fusion/merger_mt_context.h"

namespace {

constexpr unsigned kControlGrainCounter = 1;  // Control code: grain counter and pool capacity

}  // namespace

MergerMT::MergerMT(float voxelPitch, int dimX, int dimY, int dimZ, float centreX, float centreY,
                   float centreZ, bool colour, unsigned memoryMB)
    : context(new (std::nothrow) MergerMTContext) {
  if (!context) return;
  try {
    if (colour)
      context->colorVolume = std::make_unique<ColorGrainVolume>(voxelPitch, dimX, dimY, dimZ, centreX,
                                                                centreY, centreZ, memoryMB);
    else
      context->greyVolume =
          std::make_unique<GrainVolume>(voxelPitch, dimX, dimY, dimZ, centreX, centreY, centreZ, memoryMB);
  } catch (const std::bad_alloc&) {
  }
  if (context->colorVolume)
    context->errorCode = context->colorVolume->errorFlag != 0;
  else if (context->greyVolume)
    context->errorCode = context->greyVolume->errorFlag != 0;
  else {
    context->errorCode = 1;
    return;
  }
  if (!AddOneWorkerThread()) context->errorCode = 1;
}

MergerMT::~MergerMT() { delete context; }

bool MergerMT::AddOneWorkerThread() { return context && StartWorker(context); }

bool MergerMT::RemoveOneWorkerThread() { return context && StopWorker(context); }

void MergerMT::AssignPointAndNormal(float* points, float* normals, unsigned char* colors, int count) {
  if (!context) return;
  context->points = points;
  context->normals = normals;
  context->colors = colors;
  context->pointCount1 = context->pointCount2 = context->pointCount3 = count;
}

bool MergerMT::ConstructTriangleMesh(float* vertices, unsigned char* colors, int maxVertices,
                                     int* vertexCount, int* triangles, int maxTriangles, int* triangleCount) {
  bool ok = false;
  if (!context || !context->WithVolume([&](auto& volume) {
        ok = volume.ExtractMesh(vertices, colors, maxVertices, vertexCount, triangles, maxTriangles,
                                triangleCount);
      })) {
    *vertexCount = 0;
    *triangleCount = 0;
  }
  return ok;
}

bool MergerMT::Control(unsigned code, void* a, void* b) {
  if (!context || code != kControlGrainCounter || !a || !b) return false;
  return context->WithVolume([&](auto& volume) {
    *static_cast<int*>(a) = volume.GrainCounter();
    *static_cast<int*>(b) = volume.poolCapacity;
  });
}

unsigned MergerMT::ErrorCode() { return context ? context->errorCode : 1; }

void MergerMT::GetDataLimits(float* minX, float* maxX, float* minY, float* maxY, float* minZ, float* maxZ) {
  if (context)
    context->WithVolume([&](auto& volume) { volume.GetDataLimits(minX, maxX, minY, maxY, minZ, maxZ); });
}

float* MergerMT::GetPointBuffer(int* count1, int* count2, int* count3) {
  if (!context) return nullptr;
  if (count1) *count1 = context->pointCount1;
  if (count2) *count2 = context->pointCount2;
  if (count3) *count3 = context->pointCount3;
  return context->points;
}

void MergerMT::GetVolumeSurface(float* points, unsigned char* colors, int& count) {
  if (!points || !colors) return;
  const int capacity = count;
  count = 0;
  if (context)
    context->WithVolume([&](auto& volume) { count = volume.GetVolumeSurface(points, colors, capacity); });
}

bool MergerMT::OrthographicView(double* pose, bool fullTrace, float* depthOut, unsigned char* shadeOut,
                                unsigned char* colorOut) {
  if (!context || context->workerCount == 0) return true;
  context->rowsLeft = context->previewHeight;  // no worker runs yet
  // The coarse trace's depth blocks depend on the band edges, so it keeps
  // one band per worker; the full trace is the same for any cut.
  context->rowsPerTake = fullTrace ? FullTraceRowsPerTake(context->previewHeight, context->workerCount)
                                   : PreviewRowsPerTake(context->previewHeight, context->workerCount);
  const bool colour = context->colorVolume != nullptr;
  // The footprint is formed once for all bands.
  context->previewSpansFormed = false;
  context->WithVolume([&](auto& volume) {
    context->previewSpansFormed = volume.PreviewFootprint(pose, &context->previewSpans);
  });
  DispatchToWorkers(context, [&](int, WorkerRecord& w) {
    w.job = JobRayCast;
    w.count = fullTrace ? 1 : 0;
    w.pointerA = pose;
    w.pointerB = depthOut;
    w.pointerC = shadeOut;
    w.pointerD = colour ? colorOut : nullptr;
    return true;
  });
  return true;
}

bool MergerMT::ResetVolume() {
  if (context) context->WithVolume([](auto& volume) { volume.ResetVolume(); });
  return true;
}

void MergerMT::Set3DDataCharacteristics(float pointSpacing, float dataNoise) {
  if (context)
    context->WithVolume([&](auto& volume) { volume.Set3DDataCharacteristics(pointSpacing, dataNoise); });
}

void MergerMT::SetColorSpreadRange(float range) {
  if (context) context->WithVolume([&](auto& volume) { volume.SetColorSpreadRange(range); });
}

void MergerMT::SetICPMinimalMatchedPoints(int n) {
  if (context) context->icpMinMatched = n;
}

void MergerMT::SetSearchRanges(float range) {
  if (context) context->WithVolume([&](auto& volume) { volume.SetSearchRanges(range); });
}

bool MergerMT::SetViewingParams(float scale, int width, int height, int centreX, int centreY) {
  bool ok = false;
  if (context)
    context->WithVolume(
        [&](auto& volume) { ok = volume.SetViewingParams(scale, width, height, centreX, centreY); });
  if (ok) {
    context->previewWidth = width;
    context->previewHeight = height;
  }
  return ok;
}

bool MergerMT::SetWorkerThreadNum(int n) {
  if (!context) return false;
  const bool clamped = n < 1 || n > kMaxWorkers;
  if (n < 1) n = 1;
  if (n > kMaxWorkers) n = kMaxWorkers;
  while (n < context->workerCount) RemoveOneWorkerThread();
  while (context->workerCount < n)
    if (!AddOneWorkerThread()) return false;
  return !clamped;
}

bool MergerMT::UpdateVolume(double* pose) { return context && IntegrateFrame(context, pose); }

bool MergerMT::UpdateXformMatrix(double* pose, double* newPose, double* meanError, int* matched) {
  return context && TrackFrame(context, pose, newPose, meanError, matched);
}

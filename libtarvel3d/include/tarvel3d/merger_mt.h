#pragma once

// Fusion engine MergerMT: sparse grain TSDF volume, worker pool, ICP tracking,
// preview, extraction.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"

struct MergerMTContext;

// The fusion engine of one scan: a sparse TSDF volume (with or without
// colour) of 32^3-voxel grains and 1 to 32 worker threads. One thread at a
// time drives it; integration, tracking and preview are split over the
// workers, extraction runs on the caller's thread. Poses are RigidPose
// arrays (12 doubles, row-major [R | t], frame -> world, mm).
class TARVEL3D_API MergerMT {
 public:
  // A volume of dimX x dimY x dimZ voxels (each rounded down to a multiple of
  // 32) of voxelPitch mm centred on (centreX, centreY, centreZ) mm, with a
  // grain pool of memoryMB megabytes (0 or > 1024: 1024), and one worker.
  // Failures show in ErrorCode().
  MergerMT(float voxelPitch, int dimX, int dimY, int dimZ, float centreX, float centreY, float centreZ,
           bool colour, unsigned memoryMB);
  ~MergerMT();
  MergerMT(const MergerMT&) = delete;
  MergerMT& operator=(const MergerMT&) = delete;

  // Borrows the frame's points, unit normals (3 floats each, mm) and B, G, R
  // colours; nothing is copied, so they must outlive every later call using
  // them.
  void AssignPointAndNormal(float* points, float* normals, unsigned char* colors, int count);

  // Marching cubes into the caller's buffers (3 floats and 3 bytes per
  // vertex, 3 ints per triangle); stops at either limit with true. False (and
  // both counts 0) when the vertex weld table cannot be allocated.
  bool ConstructTriangleMesh(float* vertices, unsigned char* colors, int maxVertices, int* vertexCount,
                             int* triangles, int maxTriangles, int* triangleCount);

  // Code 1: writes the grain counter (grains in use + 1) to *(int*)a and the
  // pool capacity in grains to *(int*)b, true. Other codes: false.
  bool Control(unsigned code, void* a, void* b);

  // 0, or 1 when construction failed (volume storage or first worker).
  unsigned ErrorCode();

  // World bounding box (mm) of every point integrated so far.
  void GetDataLimits(float* minX, float* maxX, float* minY, float* maxY, float* minZ, float* maxZ);

  // The borrowed points and the three copies of their count.
  float* GetPointBuffer(int* count1, int* count2, int* count3);

  // One point (mm) and colour per observed voxel inside the data limits. On
  // entry count is the capacity of both buffers in points, on return the
  // number written. Nothing happens when either pointer is null.
  void GetVolumeSurface(float* points, unsigned char* colors, int& count);

  // Orthographic ray-cast preview seen from pose, on all workers. Outputs
  // (previewWidth x previewHeight: floats, bytes, 3 bytes) may be null.
  bool OrthographicView(double* pose, bool fullTrace, float* depthOut, unsigned char* shadeOut,
                        unsigned char* colorOut);

  // Empties the volume.
  bool ResetVolume();

  // Truncation (3 x the larger of voxel and noise), splat radius (the larger
  // of 1.5 point spacings and 0.6 voxels) and weight cap of the volume.
  void Set3DDataCharacteristics(float pointSpacing, float dataNoise);

  // Colour splat radius in voxels (ignored by the grey volume).
  void SetColorSpreadRange(float range);

  // Fewest matched points for an ICP step to be solved (100 by default).
  void SetICPMinimalMatchedPoints(int n);

  // ICP search range along the frame normals, mm (at least 3 voxels).
  void SetSearchRanges(float range);

  // Preview scale (mm per pixel), size and optical centre (pixels); false
  // when the preview buffer cannot be allocated.
  bool SetViewingParams(float scale, int width, int height, int centreX, int centreY);

  // Starts or stops workers until n run; n outside 1..32 is clamped and
  // reported with false, as is a worker that cannot be started.
  bool SetWorkerThreadNum(int n);

  // Integrates the borrowed frame under pose; false when the grain pool ran
  // full (points needing new grains were dropped).
  bool UpdateVolume(double* pose);

  // One ICP step from pose. Writes *matched; with enough matches also
  // *meanError (mm) and newPose (unchanged when the step is unusable), and
  // returns true. False when too few points matched.
  bool UpdateXformMatrix(double* pose, double* newPose, double* meanError, int* matched);

 private:
  bool AddOneWorkerThread();
  bool RemoveOneWorkerThread();

  MergerMTContext* context_;
};

#pragma once

// The module-wide scan state: one scan per process. It is used by one thread
// at a time (the scanner thread during a live scan, the main thread during an
// offline scan), never concurrently, so it carries no lock.
#include <cstdint>
#include <memory>
#include <vector>

#include "tarvel3d/types.h"

class MergerMT;

// Where the time of the last ScanData went, and what it fused; read by the
// scan benchmark.
struct ScanFrameStats {
  double meshingMs = 0;  // triangulation and clean-up of the frame mesh
  double icpMs = 0;      // all ICP steps
  int icpSteps = 0;
  double integrationMs = 0;  // fusion of the accepted frame (and the first-frame fusion)
  double previewMs = 0;      // preview scale, ray-cast and overlay
  int gridTriangles = 0;     // triangles the point grid gave, before the clean-up
  int isolatedVertices = 0;  // vertices left without triangles by the clean-up (removed before fusion)
  int fusedVertices = 0;     // vertices handed to the engine
  bool accepted = false;
};

struct ScanState {
  std::unique_ptr<MergerMT> fusionEngine;  // engine of the running scan, null when none runs
  bool scanStarted = false;                // set and cleared together with fusionEngine
  float currentPreviewScale = 0.0f;        // mm per preview pixel, kept from scan to scan
  // Work buffers for the Init size: 2 (w - 1)(h - 1) triangles, w x h map.
  std::vector<Index3i> triangleBuffer;
  std::vector<int32_t> vertexIndexMap;
  int32_t bufferWidth = 0;
  int32_t bufferHeight = 0;
  double lastIcpError = 0.0;
  int32_t lastMatchedCount = 0;
  ScanFrameStats lastFrame;

  ScanState();
  ~ScanState();
};

// The one scan state of the process.
ScanState& TheScanState();

// Deletes the engine of an unfinished scan and clears scanStarted.
void DiscardFusionEngine(ScanState& state);

// Releases the work buffers.
void ReleaseWorkBuffers(ScanState& state);

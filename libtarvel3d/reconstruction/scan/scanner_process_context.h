#pragma once

#include <cstdint>
#include <vector>

#include "tarvel3d/scanner_config.h"

// The private record behind ulvo::ScannerProcess; the C configuration
// functions address its live settings through the handle's context pointer.
struct ScannerProcessContext {
  double pose[12];          // current camera pose: frame points into the volume's world, mm
  double previousPose[12];  // pose before the current ICP step
  double previewPose[12];   // pose the last preview was drawn from
  double backupPose[12];    // pose before the current frame, restored on rejection
  int32_t width;            // scan size in pixels
  int32_t height;
  // width x height x 3 bytes, made by the first scan and kept (resized when
  // Init changes the size).
  std::vector<unsigned char> previewImage;
  ScannerConfigParam presets[3];  // short, middle, long as Init stored them

  // Live settings (read for every frame or at the next scan).
  int32_t workerThreadNum;
  float volumePitch;
  float dataNoise;
  float icpSearchRange;
  float colorSpreadRange;
  float previewScale;
  int32_t minComponentTriangles;
  int32_t reserved3;
  int32_t reserved4;
  int32_t depthMin;
  int32_t depthMax;
  int32_t reserved1;
  int32_t reserved2;
  int32_t icpMinMatchedPoints;
  float icpMaxError;
  float noMotionError;
  int32_t averagingPasses;
  int32_t extraSmoothingPasses;  // extra HC passes of FinishScan at width 1280; set only by Init
  int32_t erosionPasses;

  int32_t icpStepCount;     // ICP steps since construction (3 after a standing-still skip)
  uint32_t engineMemoryMB;  // grain pool handed to the engine; 0 = the engine's default
};

// Default scan size until Init.
constexpr int32_t kDefaultScanSize = 512;

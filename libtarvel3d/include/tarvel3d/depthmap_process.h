#pragma once

// Depth-map filter and colouring ulvo::DepthmapProcess.
#include <cstdint>

#include "tarvel3d/export.h"
#include "tarvel3d/types.h"

namespace ulvo {

// A rectangle in pixels with the layout of the Win32 RECT; the depth rating
// samples it from bottom (inclusive) up to top (exclusive).
struct AreaRect {
  int32_t left, top, right, bottom;
};

// Prepares camera frames for the scan: cuts depth to the scanner's window,
// filters edges and noise, paints a depth colour image and rates the object's
// distance. One object per scan set-up, used from one thread.
class TARVEL3D_API DepthmapProcess {
 public:
  // Frames of width x height; the depth window is copied from the context of
  // a ulvo::ScannerProcess after its Init (null: an empty window).
  DepthmapProcess(int width, int height, void* scannerContext);
  ~DepthmapProcess();
  // Two handles on one context would free it twice.
  DepthmapProcess(const DepthmapProcess&) = delete;
  DepthmapProcess& operator=(const DepthmapProcess&) = delete;

  // Cuts depth (100 um or device units) and points (mm) to the depth window,
  // runs the enabled filters and writes colourOut (width x height x 3 bytes,
  // B G R) when any depth remains. Both inputs are changed in place; true.
  bool Process(unsigned short* depth, float* points, unsigned char* colourOut);

  // The index of the most populated of bins depth bands across the window
  // (scaled by depthScale to depth units), sampling area every stepX columns
  // and stepY rows; 0 when no band reaches minCount or the arguments are
  // unusable (bins < 1, steps < 1, a band narrower than one unit).
  int DepthRangeEvaluation(unsigned short* depth, int bins, int stepX, int stepY, AreaRect area, int minCount,
                           float depthScale);

  void* context;  // DepthmapProcessContext, for the filter switches
};

}  // namespace ulvo

// Filter switches, each taking the context of a ulvo::DepthmapProcess; they
// act from the next Process. Edge filter (0 = off), column-sum threshold
// (0 = off) and shortest kept run of depth pixels in a row (0 = off).
TARVEL3D_C void SetRemoveDepthDetail(void* context, unsigned char value);
TARVEL3D_C void SetRemoveExternalNoise(void* context, int threshold);
TARVEL3D_C void SetRemoveNearObjectNoise(void* context, int minRun);

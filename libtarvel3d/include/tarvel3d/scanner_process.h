#pragma once

// Scan pipeline ulvo::ScannerProcess.
#include <string>

#include "tarvel3d/export.h"
#include "tarvel3d/scanner_config.h"
#include "tarvel3d/types.h"

namespace ulvo {

// One scan as the application sees it: Init picks the preset and sizes the
// buffers, ScanData tracks and fuses one frame, FinishScan extracts the mesh.
// The scan state is process-wide: one scanner at a time, driven from one
// thread at a time.
class TARVEL3D_API ScannerProcess {
 public:
  // A scanner of size 512 x 512 without preset; starts a fresh scan state
  // (an engine left by an unfinished scan is deleted).
  ScannerProcess();
  virtual ~ScannerProcess();
  // Two handles on one context would free it twice.
  ScannerProcess(const ScannerProcess&) = delete;
  ScannerProcess& operator=(const ScannerProcess&) = delete;

  // Applies the preset of device and range and sizes the frame buffers for
  // width x height. False (no preset applied) for an unsupported device, a
  // range outside 0..2, a size below 2 or buffers that cannot be made.
  // name and text are not used.
  bool Init(int width, int height, ScannerDeviceType device, RangeParam_lib range, const char* name,
            std::string text);

  // Chooses the short, middle or long preset by a name containing
  // "Scanner_S_VGA_dispar53.xml", "Scanner_M_HD_dispar50.xml" or
  // "Scanner_L_VGA_dispar0.xml" (no file is opened). False with a box
  // otherwise.
  bool Init(int width, int height, const char* presetName, const char* name, std::string text);

  // One frame: colour (B, G, R) and points (mm) of width x height, both
  // changed in place (x mirrored). previewOut receives width x height x 3
  // bytes when the frame is accepted. False when the frame is rejected
  // (tracking lost) or its size differs from the Init size.
  bool ScanData(unsigned char* colour, float* points, int width, int height, unsigned char* previewOut);

  // Ends the running scan and returns its cleaned mesh (a TriangleMesh*
  // released with ReleaseTriMeshModel), or null when no scan runs.
  void* FinishScan();

  void* context;  // ScannerProcessContext, for the C configuration functions
};

}  // namespace ulvo

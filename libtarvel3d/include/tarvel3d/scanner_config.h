#pragma once

// Scanner presets and the configuration functions by index.
#include <cstdint>

#include "tarvel3d/export.h"
#include "tarvel3d/types.h"

namespace ulvo {

// Camera devices with a reconstruction preset; 5 is the QS10. Devices 1 and 5
// share one middle-range preset, devices 2, 3 and 4 another.
enum ScannerDeviceType : int32_t {
  ScannerDevice_QD200 = 1,
  ScannerDevice_QD250 = 2,
  ScannerDevice_QD280 = 3,
  ScannerDevice_D415 = 4,
  ScannerDevice_QS10 = 5,
};

// Capture range, chosen from the object size (small, medium, large).
enum RangeParam_lib : int32_t {
  RangeParam_Short = 0,
  RangeParam_Middle = 1,
  RangeParam_Long = 2,
};

}  // namespace ulvo

// One reconstruction preset: 18 four-byte fields without gaps, passed whole
// across the C interface.
struct ScannerConfigParam {
  int32_t workerThreadNum;    // fusion engine worker threads
  float volumePitch;          // voxel edge, mm
  float dataNoise;            // noise of the 3D data, mm (sets the truncation)
  float icpSearchRange;       // mm
  float colorSpreadRange;     // colour splat range, mm
  float previewScale;         // start preview scale, mm per preview pixel
  float icpMinMatchedPoints;  // fewest matched points to accept a frame
  float icpMaxError;          // largest mean ICP error to accept a frame, mm
  float noMotionError;        // ICP error at or below which a frame stands still, mm (0 = never)
  int32_t depthMin;           // near end of the depth window, mm
  int32_t depthMax;           // far end of the depth window, mm
  int32_t averagingPasses;    // vertex-averaging passes per frame mesh
  int32_t erosionPasses;      // border-erosion passes per frame mesh
  int32_t reserved1;
  int32_t reserved2;
  int32_t minComponentTriangles;  // pieces below this are removed by FinishScan (0 = keep all)
  int32_t reserved3;
  int32_t reserved4;
};
static_assert(sizeof(ScannerConfigParam) == 18 * 4, "ScannerConfigParam layout");

// A new preset for the range and device, owned by the caller (release it with
// ReleaseScannerConfigParam). An unsupported device shows a warning box; it and
// a range outside 0..2 give a zeroed record.
TARVEL3D_C ScannerConfigParam* GanerateScannerConfigParam(ulvo::RangeParam_lib range,
                                                          ulvo::ScannerDeviceType device);

// Releases a record made by GanerateScannerConfigParam; null is ignored.
TARVEL3D_C void ReleaseScannerConfigParam(ScannerConfigParam* preset);

// Copies all 18 fields of preset into the live settings of the scanner whose
// context is given (icpMinMatchedPoints truncated to an integer); true.
TARVEL3D_C bool SetScannerConfig(void* context, const ScannerConfigParam* preset);

// Live float settings by index: 0 volumePitch, 1 dataNoise, 2 icpSearchRange,
// 3 colorSpreadRange, 4 previewScale, 5 icpMinMatchedPoints, 6 icpMaxError,
// 7 noMotionError. The getter answers -1.0 outside the table; the setter
// refuses negative values with false and ignores other indices (true).
TARVEL3D_C float GetScannerConfigFloatMember(void* context, unsigned int index);
TARVEL3D_C bool SetScannerConfigFloatMember(void* context, unsigned int index, float value);

// Live integer settings by index: 0 workerThreadNum, 1 depthMin, 2 depthMax,
// 3 extraSmoothingPasses (read only), 4 averagingPasses, 5 erosionPasses,
// 6 reserved1, 7 reserved2, 8 minComponentTriangles, 9 reserved3,
// 10 reserved4. Same answers as the float pair.
TARVEL3D_C int GetScannerConfigIntMember(void* context, unsigned int index);
TARVEL3D_C bool SetScannerConfigIntMember(void* context, unsigned int index, int value);

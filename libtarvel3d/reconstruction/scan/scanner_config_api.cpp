// The C functions that read and change a scanner's live settings by index.
#include <cstdint>

#include "reconstruction/scan/scanner_process_context.h"
#include "tarvel3d/scanner_config.h"

namespace {

// The getters return these for an index that has no setting.
constexpr float kNoFloatSetting = -1.0f;
constexpr int kNoIntSetting = -1;
// Integer index 3 is extraSmoothingPasses, which Init takes from ExtraSmoothingPasses; the setter
// accepts the index and leaves the value as it is.
constexpr unsigned kReadOnlyExtraSmoothingIndex = 3;

// Truncation toward zero, saturated so that an out-of-range or NaN value
// cannot make the conversion undefined.
int32_t TruncateToInt32(float value) {
  // NaN is the only value unequal to itself, so NaN converts to 0.
  if (!(value == value)) return 0;
  // 2147483648.0f is 2^31, exactly representable as a float, while INT32_MAX is not, so 3e9f and
  // 2^31 itself both saturate here.
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  // In range, the cast truncates toward zero: 1500.9f gives 1500 and -2.7f gives -2.
  return static_cast<int32_t>(value);
}

ScannerProcessContext* Live(void* context) { return static_cast<ScannerProcessContext*>(context); }

// Indices 0 to 4, 6 and 7 name float fields; index 5 is handled by the callers and every other
// index gives null.
float* FloatSetting(ScannerProcessContext* c, unsigned index) {
  switch (index) {
    case 0:
      return &c->volumePitch;
    case 1:
      return &c->dataNoise;
    case 2:
      return &c->icpSearchRange;
    case 3:
      return &c->colorSpreadRange;
    case 4:
      return &c->previewScale;
    case 6:
      return &c->icpMaxError;
    case 7:
      return &c->noMotionError;
    default:
      return nullptr;
  }
}

// icpMinMatchedPoints (float index 5) is held as an integer and handled apart.
constexpr unsigned kMinMatchedFloatIndex = 5;

// Indices 0 to 10 name integer fields; any other index gives null.
int32_t* IntSetting(ScannerProcessContext* c, unsigned index) {
  switch (index) {
    case 0:
      return &c->workerThreadNum;
    case 1:
      return &c->depthMin;
    case 2:
      return &c->depthMax;
    case 3:
      return &c->extraSmoothingPasses;
    case 4:
      return &c->averagingPasses;
    case 5:
      return &c->erosionPasses;
    case 6:
      return &c->reserved1;
    case 7:
      return &c->reserved2;
    case 8:
      return &c->minComponentTriangles;
    case 9:
      return &c->reserved3;
    case 10:
      return &c->reserved4;
    default:
      return nullptr;
  }
}

}  // namespace

// Copies every preset field except extraSmoothingPasses, which stays as Init set it; the preset's
// float match count is truncated to an integer. Returns true in every case.
TARVEL3D_C bool SetScannerConfig(void* context, const ScannerConfigParam* preset) {
  ScannerProcessContext* c = Live(context);
  c->workerThreadNum = preset->workerThreadNum;
  c->volumePitch = preset->volumePitch;
  c->dataNoise = preset->dataNoise;
  c->icpSearchRange = preset->icpSearchRange;
  c->colorSpreadRange = preset->colorSpreadRange;
  c->previewScale = preset->previewScale;
  c->icpMinMatchedPoints = TruncateToInt32(preset->icpMinMatchedPoints);
  c->icpMaxError = preset->icpMaxError;
  c->noMotionError = preset->noMotionError;
  c->depthMin = preset->depthMin;
  c->depthMax = preset->depthMax;
  c->averagingPasses = preset->averagingPasses;
  c->erosionPasses = preset->erosionPasses;
  c->reserved1 = preset->reserved1;
  c->reserved2 = preset->reserved2;
  c->minComponentTriangles = preset->minComponentTriangles;
  c->reserved3 = preset->reserved3;
  c->reserved4 = preset->reserved4;
  return true;
}

TARVEL3D_C float GetScannerConfigFloatMember(void* context, unsigned int index) {
  ScannerProcessContext* c = Live(context);
  // Index 5 is read from the integer field, so a stored 2000 comes back as 2000.0f.
  if (index == kMinMatchedFloatIndex) return static_cast<float>(c->icpMinMatchedPoints);
  const float* setting = FloatSetting(c, index);
  return setting != nullptr ? *setting : kNoFloatSetting;
}

TARVEL3D_C bool SetScannerConfigFloatMember(void* context, unsigned int index, float value) {
  // A negative value is refused with false. NaN is not less than zero, so it passes; at index 5 it
  // truncates to 0.
  if (value < 0.0f) return false;
  ScannerProcessContext* c = Live(context);
  if (index == kMinMatchedFloatIndex) {
    c->icpMinMatchedPoints = TruncateToInt32(value);
  } else if (float* setting = FloatSetting(c, index)) {
    *setting = value;
  }
  // An unknown index also returns true, with nothing changed.
  return true;
}

TARVEL3D_C int GetScannerConfigIntMember(void* context, unsigned int index) {
  const int32_t* setting = IntSetting(Live(context), index);
  return setting != nullptr ? *setting : kNoIntSetting;
}

TARVEL3D_C bool SetScannerConfigIntMember(void* context, unsigned int index, int value) {
  // A negative value is refused with false; index 3 reports success without changing anything.
  if (value < 0) return false;
  if (index == kReadOnlyExtraSmoothingIndex) return true;
  // An unknown index changes nothing but still returns true.
  if (int32_t* setting = IntSetting(Live(context), index)) *setting = value;
  return true;
}

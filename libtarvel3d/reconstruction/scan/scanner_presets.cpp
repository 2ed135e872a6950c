/*
 * Supplies reconstruction presets for capture range and camera device from three constant tables,
 * short, middle and long. FillScannerPreset copies the table for the range and gives devices 2 to
 * 4 their own middle depth window. The named set uses the same tables but raises the long range's
 * match count. The exported C pair allocates a preset on the heap, warns for an unsupported
 * device, and frees it.
 */
#include "reconstruction/scan/scanner_presets.h"

#include <cstring>
#include <new>

#include "tarvel3d/message_box.h"

namespace {

// Supported devices are 1 through 5 inclusive.
constexpr int kFirstDevice = 1;
constexpr int kLastDevice = 5;
// The preset of the named set's long range needs many more matches than the
// device presets.
constexpr float kNamedLongMinMatchedPoints = 40000.0f;

// Columns of the preset table; the middle column differs only in its depth
// window between devices 1/5 and 2/3/4.
constexpr ScannerConfigParam kShortPreset = {4,   1.0f, 1.0f, 20.0f, 0.3f, 1.0f, 1000.0f, 1.5f, 0.0f,
                                             100, 250,  0,    0,     0,    0,    2000,    0,    0};
constexpr ScannerConfigParam kMiddlePreset = {4,   1.0f, 1.0f, 20.0f, 0.5f, 1.0f, 5000.0f, 1.5f, 0.0f,
                                              200, 450,  3,    0,     0,    0,    2000,    0,    0};
constexpr ScannerConfigParam kLongPreset = {4,   2.5f, 1.0f, 20.0f, 0.8f, 2.0f, 5000.0f, 3.0f, 0.0f,
                                            100, 1200, 15,   0,     1,    0,    5000,    0,    0};
// Devices 1 and 5 keep kMiddlePreset's own depth window.
constexpr int kMiddleDepthMinDevices234 = 250;  // mm
constexpr int kMiddleDepthMaxDevices234 = 400;  // mm

// Extra HC passes at width 1280, by range.
constexpr int kExtraSmoothingPasses[3] = {10, 5, 1};

// Ranges 0, 1 and 2 are the only ones with presets.
bool IsRange(int range) { return range >= 0 && range <= 2; }

}  // namespace

bool IsSupportedScannerDevice(int device) { return device >= kFirstDevice && device <= kLastDevice; }

void ShowUnsupportedDeviceWarning() {
  ShowMessageBox(
      "Unsupported Device"
      "has no match case!!",
      "ScannerConfigParam Warning", kMbOk);
}

bool FillScannerPreset(int range, int device, ScannerConfigParam* out) {
  // Zeroing first means a false return leaves out all zero.
  std::memset(out, 0, sizeof(*out));
  if (!IsSupportedScannerDevice(device) || !IsRange(range)) return false;
  switch (range) {
    case 0:
      *out = kShortPreset;
      break;
    case 1:
      *out = kMiddlePreset;
      if (device >= 2 && device <= 4) {
        out->depthMin = kMiddleDepthMinDevices234;
        out->depthMax = kMiddleDepthMaxDevices234;
      }
      break;
    // Only range 2 reaches this branch, since IsRange has already ruled out anything else.
    default:
      *out = kLongPreset;
      break;
  }
  return true;
}

ScannerConfigParam LongRangePreset() { return kLongPreset; }

void FillNamedPresetSet(ScannerConfigParam out[3]) {
  out[0] = kShortPreset;
  out[1] = kMiddlePreset;
  out[2] = kLongPreset;
  // This raises kLongPreset's 5000 to 40000.
  out[2].icpMinMatchedPoints = kNamedLongMinMatchedPoints;
}

int ExtraSmoothingPasses(int range, int device) {
  if (!IsSupportedScannerDevice(device) || !IsRange(range)) return 0;
  // The range indexes the table directly: range 1 gives 5 passes.
  return kExtraSmoothingPasses[range];
}

TARVEL3D_C ScannerConfigParam* GanerateScannerConfigParam(ulvo::RangeParam_lib range,
                                                          ulvo::ScannerDeviceType device) {
  // Value-initialised, so the preset starts zeroed; null when the allocation fails.
  auto* preset = new (std::nothrow) ScannerConfigParam();
  if (preset == nullptr) return nullptr;
  if (!IsSupportedScannerDevice(device)) ShowUnsupportedDeviceWarning();
  // The result is ignored: for an unsupported device or range the zeroed preset is still returned,
  // and the caller frees it with ReleaseScannerConfigParam.
  FillScannerPreset(range, device, preset);
  return preset;
}

// Deleting null does nothing, so a failed allocation can be passed here.
TARVEL3D_C void ReleaseScannerConfigParam(ScannerConfigParam* preset) { delete preset; }

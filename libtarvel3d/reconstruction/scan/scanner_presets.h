#pragma once

#include "tarvel3d/scanner_config.h"

// Reconstruction presets by capture range and camera device.

// Devices 1 to 5 have presets.
bool IsSupportedScannerDevice(int device);

// Shows the box for a device without presets.
void ShowUnsupportedDeviceWarning();

// The preset of a supported device for range 0, 1 or 2 into out; false (out
// zeroed, no message) for any other device or range.
bool FillScannerPreset(int range, int device, ScannerConfigParam* out);

// The long-range preset of every supported device.
ScannerConfigParam LongRangePreset();

// The device-independent short, middle and long presets that Init by preset
// name chooses from.
void FillNamedPresetSet(ScannerConfigParam out[3]);

// Extra HC smoothing passes of FinishScan at width 1280 for a device and range
// (0 when either has no preset).
int ExtraSmoothingPasses(int range, int device);

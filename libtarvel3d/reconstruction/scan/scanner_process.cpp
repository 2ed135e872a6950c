// ulvo::ScannerProcess: construction, presets and buffer sizing.
#include "tarvel3d/scanner_process.h"

#include <cstring>
#include <new>

#include "guarded_call.h"
#include "reconstruction/scan/scan_state.h"
#include "reconstruction/scan/scanner_presets.h"
#include "reconstruction/scan/scanner_process_context.h"
#include "tarvel3d/message_box.h"

namespace {

// Sizes come from the camera or from a user's JSON: a grid needs at least
// 2 x 2 points, and the point and triangle counts must fit an int.
constexpr int kSmallestScanSize = 2;
constexpr long long kLargestScanPixels = 1LL << 26;

constexpr char kInitErrorCaption[] = "ScannerProcess::Init() Error";
constexpr char kInitFailureCaption[] = "ScannerProcess::Init() failure";

constexpr char kShortPresetName[] = "Scanner_S_VGA_dispar53.xml";
constexpr char kMiddlePresetName[] = "Scanner_M_HD_dispar50.xml";
constexpr char kLongPresetName[] = "Scanner_L_VGA_dispar0.xml";

ScannerProcessContext* Ctx(void* context) { return static_cast<ScannerProcessContext*>(context); }

bool UsableSize(int width, int height) {
  return width >= kSmallestScanSize && height >= kSmallestScanSize &&
         static_cast<long long>(width) * height <= kLargestScanPixels;
}

// Steps shared by both Init forms: the size, the preview scale the next scan
// starts from, and work buffers for the size.
bool SizeScan(ScannerProcessContext* c, int width, int height) {
  ScanState& state = TheScanState();
  c->width = width;
  c->height = height;
  state.currentPreviewScale = c->previewScale;
  ReleaseWorkBuffers(state);
  const bool sized = ulvo::GuardedCall("ScannerProcess::Init", false, [&] {
    state.triangleBuffer.resize(2 * static_cast<size_t>(width - 1) * (height - 1));
    state.vertexIndexMap.resize(static_cast<size_t>(width) * height);
    return true;
  });
  if (!sized) {
    ReleaseWorkBuffers(state);
    return false;
  }
  state.bufferWidth = width;
  state.bufferHeight = height;
  return true;
}

}  // namespace

namespace ulvo {

ScannerProcess::ScannerProcess() : context(nullptr) {
  ScanState& state = TheScanState();
  DiscardFusionEngine(state);
  ReleaseWorkBuffers(state);
  auto* c = new (std::nothrow) ScannerProcessContext();
  if (c == nullptr) return;
  c->width = c->height = kDefaultScanSize;
  context = c;
}

ScannerProcess::~ScannerProcess() {
  ReleaseWorkBuffers(TheScanState());
  delete Ctx(context);
}

bool ScannerProcess::Init(int width, int height, ScannerDeviceType device, RangeParam_lib range,
                          const char* /*name*/, std::string /*text*/) {
  ScannerProcessContext* c = Ctx(context);
  if (c == nullptr) return false;
  // The short and middle presets warn for an unsupported device through
  // GanerateScannerConfigParam, the long one here: three boxes in all.
  for (int r = 0; r < 2; ++r) {
    ScannerConfigParam* preset = GanerateScannerConfigParam(static_cast<RangeParam_lib>(r), device);
    if (preset != nullptr)
      c->presets[r] = *preset;
    else
      std::memset(&c->presets[r], 0, sizeof(c->presets[r]));
    ReleaseScannerConfigParam(preset);
  }
  const bool supported = IsSupportedScannerDevice(device);
  if (supported) {
    c->presets[2] = LongRangePreset();
  } else {
    ShowUnsupportedDeviceWarning();
    std::memset(&c->presets[2], 0, sizeof(c->presets[2]));
  }
  c->extraSmoothingPasses = ExtraSmoothingPasses(range, device);
  if (range < 0 || range > 2) {
    ShowMessageBox("range out of case!!!", kInitErrorCaption, kMbOk);
    return false;
  }
  // A zeroed preset would leave the scanner without workers or voxels.
  if (!supported) return false;
  SetScannerConfig(c, &c->presets[range]);
  if (!UsableSize(width, height)) return false;
  return SizeScan(c, width, height);
}

bool ScannerProcess::Init(int width, int height, const char* presetName, const char* /*name*/,
                          std::string /*text*/) {
  ScannerProcessContext* c = Ctx(context);
  if (c == nullptr) return false;
  if (presetName == nullptr) {
    ShowMessageBox("Unvalid parameter 'config_filename' is null pointer", kInitFailureCaption, kMbOk);
    return false;
  }
  int range;
  if (std::strstr(presetName, kShortPresetName) != nullptr)
    range = 0;
  else if (std::strstr(presetName, kMiddlePresetName) != nullptr)
    range = 1;
  else if (std::strstr(presetName, kLongPresetName) != nullptr)
    range = 2;
  else {
    ShowMessageBox(
        "Unvalid parameter 'config_filename'. Valid value has 3 options, Scanner_S_VGA_dispar53.xml, "
        "Scanner_M_HD_dispar50.xml, Scanner_L_VGA_dispar0.xml",
        kInitFailureCaption, kMbOk);
    return false;
  }
  FillNamedPresetSet(c->presets);
  SetScannerConfig(c, &c->presets[range]);
  if (!UsableSize(width, height)) return false;
  return SizeScan(c, width, height);
}

}  // namespace ulvo

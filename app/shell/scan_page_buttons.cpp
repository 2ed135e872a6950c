// The scan set-up page (start, object size, resolution) and the scanning
// page (remind dialog, stop, retry), and a camera that stopped sending
// frames on either.
#include <string>

#include "app_config.h"
#include "editor_settings.h"
#include "fixed_hover.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "input_state.h"
#include "page_button_blocks.h"
#include "page_texts.h"
#include "tarvel3d.h"
#include "ui_text_table.h"

namespace {

constexpr int kStartPause = 100;        // ms between the page change and the scan's start
constexpr int kRemindWidth = 1280;      // device frame width that asks for a slower scan
constexpr int kScanCommandRadius = 57;  // start, stop, retry markers

void SetScanning(bool scanning) { Act("setScanning", pageActions.setScanning, scanning); }
void SetDistanceIndicatorState(int state) {
  Act("setDistanceIndicatorState", pageActions.setDistanceIndicatorState, state);
}

// Ends the scan as the stop button does: the scanner thread finishes it and
// the edit page shows the mesh.
void StopScan() {
  SetScanning(false);
  if (Ask("isCameraReady", pageActions.isCameraReady, false)) Act("StopScanning", pageActions.stopScanning);
  SetDistanceIndicatorState(0);
  currentPage = 4;
}

// A box with the "Error" caption of the user's language.
void ShowErrorBox(const wchar_t* text) {
  Ask("MessageBox", pageActions.messageBox, int{IDOK}, std::wstring(text), ErrorCaption(Editor.LanguageIndex),
      UINT{MB_OK});
}

// A camera that stopped sending frames ends what its page does and says so;
// true when it did.
bool CameraStoppedSending() { return Ask("cameraStoppedSending", pageActions.cameraStoppedSending, false); }

void StartScan(const QuadRect& quad) {
  clickPending = false;
  // A stop or retry flag left from the last scan would fire under the remind
  // dialog, where the layout thread leaves both flags alone.
  fixedHover.stop = false;
  fixedHover.retry = false;
  currentPage = 3;
  SetDistanceIndicatorState(0);
  Act("sleep", pageActions.sleepMilliseconds, kStartPause);
  SetScanning(true);
  remindDialogShown = Editor.RemindScan;
  DrawButtonImage(fixedTextures.startPushed, quad, -4995);
}

// A size button: hover or current look without a click, the switch with
// one. Switching to the current size reopens the device all the same.
void SizeButton(const std::atomic<bool>& hover, const std::string& size, const std::array<GLuint, 3>& images,
                const QuadRect& quad) {
  if (!hover) return;
  if (!clickPending) {
    DrawButtonImage(sizeModeName == size ? images[2] : images[1], quad, -4994);
    return;
  }
  clickPending = false;
  Act("SwitchSizeMode", pageActions.switchSizeMode, size);
  DrawButtonImage(images[2], quad, -4994);
}

// A resolution button tests the click first, so the look of the new choice
// is drawn in the same call.
void ResolutionButton(const std::atomic<bool>& hover, const std::string& resolution,
                      const std::array<GLuint, 3>& images, const QuadRect& quad) {
  if (hover && clickPending) {
    clickPending = false;
    Act("SwitchResolution", pageActions.switchResolution, resolution);
    DrawButtonImage(images[2], quad, -4994);
  }
  if (hover && !clickPending)
    DrawButtonImage(resolutionName == resolution ? images[2] : images[1], quad, -4994);
}

// The confirm button closes the dialog and stores the tick; a press on the
// tick box toggles it once (the window procedure clears the latch on
// release) and keeps the click.
void ProcessRemindDialog(int w, int h) {
  const int c = remindScanImage.width, r = remindScanImage.height;
  if (fixedHover.remindConfirm) {
    DrawButtonImage(fixedTextures.remindConfirmPushed,
                    {w - c / 2 + 12, h - r / 2 + 60, w - c / 2 + 118, h - r / 2 + 10}, -4992);
    if (clickPending) {
      fixedHover.remindConfirm = false;
      remindDialogShown = false;
      clickPending = false;
      Editor.RemindScan = !remindCheckBox->checked;
      Act("SaveEditorSettings", pageActions.saveEditorSettings);
    }
  }
  if (fixedHover.remindTickBox && clickPending && !remindCheckLatch) {
    remindCheckBox->checked = !remindCheckBox->checked;
    remindCheckLatch = true;
  }
}

}  // namespace

void ProcessScanSetupPageButtons() {
  if (CameraStoppedSending()) {
    Act("StopScanning", pageActions.stopScanning);
    currentPage = 1;
    ShowErrorBox(kCameraStoppedSetUpText);
    return;
  }
  const int w = iWidth / 2, h = iHeight / 2;
  const QuadRect startQuad = {w - 58, 248, w + 58, 132};
  if (fixedHover.startScan && !clickPending)
    DrawButtonImageWithCursor(fixedTextures.start, startQuad, -4995, "startscan", kScanCommandRadius);
  if (fixedHover.startScan && clickPending) StartScan(startQuad);
  SizeButton(fixedHover.sizeMedium, "medium", fixedTextures.mediumSize, {w - 538, h + 101, w - 316, h + 59});
  SizeButton(fixedHover.sizeLarge, "large", fixedTextures.largeSize, {w - 509, h + 26, w - 319, h - 16});
  ResolutionButton(fixedHover.resolution1280, "1280x720", fixedTextures.resolution1280,
                   {w + 322, h + 176, w + 562, h + 134});
  ResolutionButton(fixedHover.resolution640, "640x480", fixedTextures.resolution640,
                   {w + 322, h + 26, w + 562, h - 16});
}

bool ProcessScanningPageButtons() {
  if (CameraStoppedSending()) {
    StopScan();
    ShowErrorBox(kCameraStoppedScanText);
    return false;
  }
  const int w = iWidth / 2, h = iHeight / 2;
  if (Ask("deviceFrameWidth", pageActions.deviceFrameWidth, 0) == kRemindWidth && remindDialogShown)
    ProcessRemindDialog(w, h);

  const QuadRect stopQuad = {w - 203, 248, w - 87, 132};
  if (fixedHover.stop && !clickPending)
    DrawButtonImageWithCursor(fixedTextures.stop, stopQuad, -4995, "stop", kScanCommandRadius);
  if (fixedHover.stop && clickPending) {
    clickPending = false;
    DrawButtonImage(fixedTextures.stopPushed, stopQuad, -4995);
    StopScan();
  }

  const QuadRect retryQuad = {w + 87, 248, w + 203, 132};
  if (fixedHover.retry && !clickPending)
    DrawButtonImageWithCursor(fixedTextures.retry, retryQuad, -4995, "retry", kScanCommandRadius);
  if (fixedHover.retry && clickPending) {
    Act("DeleteAllMeshes", pageActions.deleteAllMeshes);
    clickPending = false;
    DrawButtonImage(fixedTextures.retryPushed, retryQuad, -4995);
    SetScanning(false);
    SetDistanceIndicatorState(0);
    currentPage = 2;
    return false;
  }
  return true;
}

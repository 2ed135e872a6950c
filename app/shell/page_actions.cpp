/*
 * Fills the page-button action table with the shell's functions. Scan-device operations go through
 * workspaceOperations, read at each call. The scan cells are reached by small lambdas. Window,
 * dialog and drawing calls are thin wrappers over the platform and GL text helpers.
 */
#include "page_actions.h"

#include <chrono>
#include <thread>

#include "app_config.h"
#include "editor_settings.h"
#include "gl_text.h"
#include "gui_language.h"
#include "main_wnd_proc.h"
#include "page_drawing.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "scan_cells.h"
#include "shell_services.h"
#include "startup.h"
#include "workspace_operations.h"

PageActions pageActions;

namespace {

const unsigned char kBlack[3] = {0, 0, 0};

// Calls a member of workspaceOperations as it stands at the call; nothing
// while the workspace has not set it.
template <auto Member, typename... Args>
void CallWorkspace(Args... args) {
  if (const auto operation = workspaceOperations.*Member) operation(args...);
}

void SendToWindowProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the window procedure directly instead of posting, so the message is handled before the
  // call returns.
  MainWndProc(mainWindow, message, wParam, lParam);
}

void SwapMainWindow() {
  // With no main window, the swap is skipped.
  if (platform::Window* window = platform::MainWindow()) window->SwapBuffers();
}

void SleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int ShowMessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  return platform::MessageBox(text, caption, flags);
}

void DrawImage(GLuint texture, const QuadRect& quad, int depth) {
  *quadRect = quad;
  // The quad is first copied into *quadRect, which this draw then reads.
  DrawTexturedQuad(texture, orthoBoxes["image"], *quadRect, 255, depth);
}

void DrawImageWithCursor(GLuint texture, const QuadRect& quad, int depth, int cursorType, float radius) {
  *quadRect = quad;
  DrawTexturedQuadWithCursor(texture, orthoBoxes["image"], *quadRect, 255, depth, cursorType, radius);
}

void DrawText(const std::wstring& text, int fontHeight, int fontWeight, float x, float y, float depth) {
  // The font is set on every call, so callers may change height and weight between texts.
  SetGlFont(fontHeight, fontWeight, uiFontFace);
  float position[3] = {x, y, depth};
  DrawGlText(deviceContext, orthoBoxes["text"], text, kBlack, position);
}

}  // namespace

void InstallPageActions() {
  PageActions& a = pageActions;
  a.runOfflineScan = &CallWorkspace<&WorkspaceOperations::runOfflineScan>;
  a.startScannerThread = &CallWorkspace<&WorkspaceOperations::startScannerThread>;
  // Without the explicit const std::string&, Args would be empty, and the instantiation would not
  // match the table's pointer type.
  a.switchSizeMode = &CallWorkspace<&WorkspaceOperations::switchSizeMode, const std::string&>;
  a.switchResolution = &CallWorkspace<&WorkspaceOperations::switchResolution, const std::string&>;
  a.stopScanning = &CallWorkspace<&WorkspaceOperations::stopScanning>;
  // setScanning and setDistanceIndicatorState write the scan cells, and the getters below load
  // them at each call.
  a.setScanning = [](bool scanning) { isScanning = scanning; };
  a.isCameraReady = [] { return isCameraReady.load(); };
  a.setDistanceIndicatorState = [](int state) { distanceIndicatorState = state; };
  a.deviceFrameWidth = [] { return deviceFrameWidth.load(); };
  a.cameraStoppedSending = [] { return cameraStoppedSending.load(); };
  a.resetPopupButtons = &ResetPopupButtons;
  a.closeLanguageAboutPopups = &CloseLanguageAboutPopups;
  a.deleteAllMeshes = &DeleteAllMeshes;
  a.clearMeshHistoryFiles = &ClearMeshHistoryFiles;
  a.saveEditorSettings = &SaveEditorSettings;
  a.applyGuiLanguage = &ApplyGuiLanguage;
  a.sendMessage = &SendToWindowProcedure;
  a.swapBuffers = &SwapMainWindow;
  a.sleepMilliseconds = &SleepMilliseconds;
  a.messageBox = &ShowMessageBox;
  a.setCursorResource = &SetCursorResource;
  a.setWaitCursor = &SetWaitCursor;
  a.drawImage = &DrawImage;
  a.drawImageWithCursor = &DrawImageWithCursor;
  a.drawText = &DrawText;
}

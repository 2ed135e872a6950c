#include "main_loop.h"

#include <chrono>
#include <thread>

#include "gui_state_thread.h"
#include "platform/cursors.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell_services.h"
#include "startup.h"
#include "tarvel3d.h"

namespace {

// The pause of a pass without messages; a queued message or an input event
// ends it early.
constexpr int kIdlePauseMs = 50;
// The breather of every pass while no mesh is shown.
constexpr auto kEmptyViewPause = std::chrono::milliseconds(1);
constexpr int kFontLists = 96;

}  // namespace

bool RunMainLoopPass(int* quitCode) {
  bool quit = false;
  MSG msg;
  if (platform::PeekMessage(&msg)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      *quitCode = static_cast<int>(msg.wParam);
    } else {
      platform::DispatchMessage(msg);
      // The message may have moved the mouse, pressed or resized: the
      // layout thread hit-tests it while this thread draws.
      WakeGuiStateThread();
    }
  } else {
    platform::SendMessage(mainWindow, WM_PAINT, 0, 0);
    platform::WaitForMessage(kIdlePauseMs);
  }
  RenderFrame();
  if (mainWindow != nullptr) {
    mainWindow->SwapBuffers();
  }
  // A dialog's step has run within this pass.
  platform::EndWaitAfterDialog();
  if (MeshNum == 0) {
    std::this_thread::sleep_for(kEmptyViewPause);
  }
  return !quit;
}

int RunMessageLoop() {
  int quitCode = 0;
  while (appRunning == 1) {
    if (!RunMainLoopPass(&quitCode)) {
      DeleteAllMeshes();
      glDeleteLists(fontListBase, kFontLists);
      KillGLWindow();
      break;
    }
  }
  return quitCode;
}

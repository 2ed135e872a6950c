#include "main_wnd_proc.h"

#include <map>

#include "input_state.h"
#include "shell_services.h"
#include "startup.h"
#include "tarvel3d.h"
#include "window_size.h"

namespace {

using MessageHandler = void (*)(WPARAM wParam, LPARAM lParam);

void OnSize(WPARAM, LPARAM lParam) {
  iWidth = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)));
  iHeight = static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  PublishWindowSize(iWidth, iHeight);
  ResizeViewport(iWidth, iHeight);
}

// The layout thread hit-tests the page buttons against this position.
void OnMouseMove(WPARAM, LPARAM lParam) {
  const auto words = static_cast<std::uintptr_t>(lParam);
  mousePosition.store({static_cast<float>(LOWORD(words)), static_cast<float>(HIWORD(words))});
}

// The cursor of the window is whatever was set last.
void OnSetCursor(WPARAM, LPARAM) { SetCursorResource(currentCursor); }

// Closing ends the program: the undo history goes, then the process.
void OnClose(WPARAM, LPARAM) {
  ClearMeshHistoryFiles();
  TerminateSelf(0);
}

void Ignore(WPARAM, LPARAM) {}

// WM_PAINT needs nothing: the main loop draws every pass.
const std::map<UINT, MessageHandler> kHandlers = {
    {WM_CREATE, &Ignore}, {WM_ACTIVATE, &Ignore},       {WM_SIZE, &OnSize},           {WM_PAINT, &Ignore},
    {WM_CLOSE, &OnClose}, {WM_SETCURSOR, &OnSetCursor}, {WM_MOUSEMOVE, &OnMouseMove},
};

}  // namespace

LRESULT MainWndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto handler = kHandlers.find(message);
  if (handler != kHandlers.end()) {
    handler->second(wParam, lParam);
  }
  return 0;
}

#include "main_wnd_proc.h"

#include <map>

#include "shell_services.h"
#include "startup.h"
#include "tarvel3d.h"

namespace {

using MessageHandler = void (*)(WPARAM wParam, LPARAM lParam);

void OnSize(WPARAM, LPARAM lParam) {
  iWidth = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)));
  iHeight = static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  ResizeViewport(iWidth, iHeight);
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
    {WM_CREATE, &Ignore}, {WM_ACTIVATE, &Ignore}, {WM_SIZE, &OnSize},
    {WM_PAINT, &Ignore},  {WM_CLOSE, &OnClose},   {WM_SETCURSOR, &OnSetCursor},
};

}  // namespace

LRESULT MainWndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto handler = kHandlers.find(message);
  if (handler != kHandlers.end()) {
    handler->second(wParam, lParam);
  }
  return 0;
}

/*
 * Routes each window message through a fixed table to its handler. Size, cursor, keys, commands,
 * mouse and close go to their modules, while create, activate and paint are accepted and dropped.
 */
#include "main_wnd_proc.h"

#include <map>

#include "app_config.h"
#include "key_commands.h"
#include "mouse_input.h"
#include "shell_services.h"
#include "startup.h"
#include "tarvel3d.h"
#include "wheel_zoom.h"
#include "window_close.h"
#include "window_size.h"

namespace {

using MessageHandler = void (*)(WPARAM wParam, LPARAM lParam);

// The low word of lParam is the client width and the high word is the height. The size goes to
// PublishWindowSize first, then the viewport and the text layer are resized to match.
void OnSize(WPARAM, LPARAM lParam) {
  iWidth = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)));
  iHeight = static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  PublishWindowSize(iWidth, iHeight);
  ResizeViewport(iWidth, iHeight);
  SetTextLayer(iWidth, iHeight);
}

// The cursor of the window is whatever was set last.
void OnSetCursor(WPARAM, LPARAM) { SetCursorResource(currentCursor); }

void Ignore(WPARAM, LPARAM) {}

// WM_PAINT needs nothing: the main loop draws every pass.
const std::map<UINT, MessageHandler> kHandlers = {
    {WM_CREATE, &Ignore},
    {WM_ACTIVATE, &Ignore},
    {WM_SIZE, &OnSize},
    {WM_PAINT, &Ignore},
    {WM_CLOSE, &OnClose},
    {WM_SETCURSOR, &OnSetCursor},
    {WM_KEYDOWN, &OnKeyDown},
    {WM_KEYUP, &OnKeyUp},
    {WM_COMMAND, &OnCommand},
    {WM_MOUSEMOVE, &OnMouseMove},
    {WM_LBUTTONDOWN, &OnLeftButtonDown},
    {WM_LBUTTONUP, &OnLeftButtonUp},
    {WM_MOUSEWHEEL, &OnMouseWheel},
    {WM_RBUTTONUP, &OnRightButtonUp},
};

}  // namespace

// Messages outside the table get no default handling, and every message answers 0.
LRESULT MainWndProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto handler = kHandlers.find(message);
  if (handler != kHandlers.end()) {
    handler->second(wParam, lParam);
  }
  return 0;
}

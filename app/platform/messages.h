#pragma once

// Window messages: Qt's events become {message, wParam, lParam} records in
// one first-in first-out queue that the main loop empties one record per
// pass, as the program's window procedure expects.
#include <functional>

#include "platform/win32_constants.h"

namespace platform {
class Window;
}

using HWND = platform::Window*;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MSG {
  HWND hwnd = nullptr;
  UINT message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

namespace platform {

// One pass's intake: lets Qt deliver the events that are pending (without
// waiting; they are queued as messages, never dispatched from inside Qt),
// then removes the oldest message into *msg. False when none is queued.
// Main thread only.
bool PeekMessage(MSG* msg);

// Calls the window's procedure at once and returns its result (main thread).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a message from any thread and wakes a loop that is waiting.
// A null window addresses the main window's procedure all the same.
void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The loop's idle pause: waits until a message is queued (from Qt's events
// or PostMessage) or timeoutMs milliseconds have passed. Main thread only.
void WaitForMessage(int timeoutMs);

// Drops every queued message (a window goes).
void DiscardMessages();

// Hands msg to its window's procedure (the main window's when hwnd is null).
LRESULT DispatchMessage(const MSG& msg);

// Called with every message just before its window procedure gets it (sent
// or queued); for tracing and tests. An empty function removes it.
using MessageObserver = std::function<void(const MSG& msg)>;
void SetMessageObserver(MessageObserver observer);

}  // namespace platform

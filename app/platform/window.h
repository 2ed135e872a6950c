#pragma once

// The program's one window: an OpenGL surface with its context, the
// messages of its events and its device context (selected font).
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/messages.h"

namespace platform {

// The step at which making the window failed.
enum class WindowFailure {
  kNone,
  kCreateWindow,   // no native window
  kPixelFormat,    // the surface lacks double buffering or 16 depth bits
  kCreateContext,  // no OpenGL context
  kMakeCurrent,    // the context cannot be made current
};

struct WindowSpec {
  std::string title;  // UTF-8
  int clientWidth = 0;
  int clientHeight = 0;
  WNDPROC procedure = nullptr;  // gets every message of this window
};

class Window {
 public:
  // Creates the window hidden, with caption, system menu, minimise and
  // maximise boxes and a fixed client size (SetClientSize), and an OpenGL compatibility context
  // (double-buffered, depth >= 16 bits) current on the calling thread, then
  // sends WM_CREATE. Null with *failure set when a step fails; only one
  // window exists at a time. Needs OpenDisplay's application.
  static std::unique_ptr<Window> Create(const WindowSpec& params, WindowFailure* failure);
  // Releases the context and the window.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the window (maximised asks the window manager, which keeps the
  // fixed size), then queues WM_SIZE with the client size.
  void Show(bool maximized);
  // Makes width x height the client area's one size (the minimum and the
  // maximum the window manager is told; any other size the window takes is
  // undone) and resizes the window to it.
  void SetClientSize(int width, int height);
  // Asks for the keyboard focus.
  void Focus();
  // Makes the window's context current on the calling thread.
  bool MakeCurrent();
  // Shows the back buffer (callable from page code in the middle of a pass);
  // nothing while the window is not on the screen yet.
  void SwapBuffers();
  // Whether the window is on the screen (mapped and not covered entirely).
  bool IsExposed() const;
  // The frame in desktop coordinates (the window manager's decoration
  // included) and the client area's size.
  Rect FrameRect() const;
  Rect ClientRect() const;
  // The X window id (for tests and tools that address it from outside).
  unsigned long NativeId() const;

  WNDPROC Procedure() const { return procedure_; }
  DeviceContext& Dc() { return dc_; }

  class Impl;
  Impl& impl() { return *impl_; }

 private:
  Window(WNDPROC procedure, std::unique_ptr<Impl> impl);
  WNDPROC procedure_;
  DeviceContext dc_;
  std::unique_ptr<Impl> impl_;
};

// The one window while it exists, else null (the target of PostMessage with
// a null window, of the cursor functions and of the dialogs' owner).
Window* MainWindow();

}  // namespace platform

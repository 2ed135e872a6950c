/*
 * Wraps a QWindow with an OpenGL context into the program's single Window and turns its Qt events
 * into Win32-style messages. GlWindow's event handlers translate mouse buttons, wheel, keys,
 * focus, close and resize into message numbers with packed wParam and lParam, and hand them to
 * Post. Window::Create builds the surface and context step by step, reports which step failed,
 * registers the one window in mainWindow and sends WM_CREATE. The destructor undoes that
 * registration. The remaining methods pass straight through to the QWindow and its context.
 */
#include "platform/window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "platform/dialog_backdrop.h"
#include "platform/key_map.h"
#include "platform/window_impl.h"

namespace platform {
namespace {

// The one window (main thread).
Window* mainWindow = nullptr;

// For example, dragging with the left button while holding Ctrl gives MK_LBUTTON | MK_CONTROL,
// which is 0x0009.
WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

// Buttons other than left, right and middle map to WM_NULL, and the handlers then post nothing.
UINT ButtonMessage(Qt::MouseButton button, bool down) {
  switch (button) {
    case Qt::LeftButton:
      return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
      return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
      return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
      return WM_NULL;
  }
}

// lParam of key messages: repeat count 1, bit 30 the previous key state,
// bit 31 set for a release.
constexpr LPARAM kKeyRepeatCount = 1;
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;
constexpr LPARAM kKeyReleased = LPARAM{1} << 31;

}  // namespace

LPARAM GlWindow::ClientLParam(const QPointF& position) const {
  // floor, rather than truncation, keeps a position just left of or above the client area
  // negative: -0.5 becomes -1, not 0.
  return MouseLParam(static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())),
                     width(), height());
}

bool GlWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
      // The close button asks; the program decides (WM_CLOSE ends it).
      event->ignore();
      // Returning true skips QWindow::event, so the window does not close by itself.
      Post(WM_CLOSE, 0, 0);
      return true;
    case QEvent::FocusIn:
      Post(WM_ACTIVATE, WA_ACTIVE, 0);
      // Focus changes post a message and still reach QWindow::event.
      break;
    case QEvent::FocusOut:
      Post(WM_ACTIVATE, WA_INACTIVE, 0);
      break;
    case QEvent::Enter:
      Post(WM_SETCURSOR, 0, 0);
      break;
    default:
      break;
  }
  return QWindow::event(event);
}

// The main loop draws every frame; only while it waits for a modal dialog
// does an uncovered part need drawing here.
void GlWindow::exposeEvent(QExposeEvent*) { RepaintDialogBackdrop(); }

// The window has no sizing border: a size it did not choose (a window
// manager that ignores the size hints, a client such as xdotool, none of
// which asks the program) is undone, and the pages never see it.
void GlWindow::resizeEvent(QResizeEvent*) {
  // SetClientSize makes the minimum and maximum equal, so any size other than the minimum is one
  // the program did not set. That size is reverted, and only the resize back to it reaches the
  // pages as WM_SIZE.
  if (size() != minimumSize()) {
    resize(minimumSize());
    return;
  }
  Post(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<unsigned>(width()), static_cast<unsigned>(height())));
}

// The window class has no double-click style: a quick second click is only
// its press (Qt's double-click event after it is left to the default, which
// ignores it).
void GlWindow::mousePressEvent(QMouseEvent* event) {
  const UINT message = ButtonMessage(event->button(), true);
  if (message != WM_NULL) {
    Post(message, KeyFlags(event->buttons(), event->modifiers()), ClientLParam(event->localPos()));
  }
}

void GlWindow::mouseReleaseEvent(QMouseEvent* event) {
  const UINT message = ButtonMessage(event->button(), false);
  if (message != WM_NULL) {
    // For a release, Qt's buttons() no longer includes the released button, so the flags show only
    // the buttons still held.
    Post(message, KeyFlags(event->buttons(), event->modifiers()), ClientLParam(event->localPos()));
  }
}

void GlWindow::mouseMoveEvent(QMouseEvent* event) {
  Post(WM_MOUSEMOVE, KeyFlags(event->buttons(), event->modifiers()), ClientLParam(event->localPos()));
}

void GlWindow::wheelEvent(QWheelEvent* event) {
  // For example, notches = -2 posts two WM_MOUSEWHEEL messages, each carrying -WHEEL_DELTA (-120),
  // instead of one with -240.
  const int notches = wheel_.Add(event->angleDelta().y());
  const WPARAM flags = KeyFlags(event->buttons(), event->modifiers());
  // The wheel message carries the screen position.
  const QPoint screen = event->globalPosition().toPoint();
  const LPARAM lParam = MAKELPARAM(static_cast<unsigned>(screen.x()), static_cast<unsigned>(screen.y()));
  for (int i = 0; i < std::abs(notches); ++i) {
    Post(WM_MOUSEWHEEL, WheelWParam(notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA, static_cast<unsigned>(flags)),
         lParam);
  }
  event->accept();
}

void GlWindow::keyPressEvent(QKeyEvent* event) {
  const WPARAM key = VirtualKeyFromQtKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
  if (key != 0) {
    // An auto-repeated press sets bit 30 to mark the key as already down. A first press carries
    // only the repeat count, 1.
    Post(WM_KEYDOWN, key, kKeyRepeatCount | (event->isAutoRepeat() ? kKeyWasDown : 0));
  }
}

void GlWindow::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeat sends release-press pairs; only the last release counts.
  if (event->isAutoRepeat()) {
    return;
  }
  const WPARAM key = VirtualKeyFromQtKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
  if (key != 0) {
    // A release always reports the key as previously down, with bit 31 set: 1 | 1<<30 | 1<<31.
    Post(WM_KEYUP, key, kKeyRepeatCount | kKeyWasDown | kKeyReleased);
  }
}

Window::Window(WNDPROC procedure, std::unique_ptr<Impl> impl)
    : procedure_(procedure), impl_(std::move(impl)) {}

std::unique_ptr<Window> Window::Create(const WindowSpec& params, WindowFailure* failure) {
  *failure = WindowFailure::kCreateWindow;
  // The failure is preset to kCreateWindow, so this early return, and the null-handle return
  // below, report that step.
  if (!HasDisplay() || mainWindow != nullptr) {
    return nullptr;
  }
  // The Window is built first so that GlWindow can be given its address to post messages through.
  std::unique_ptr<Window> result(new Window(params.procedure, std::make_unique<Impl>()));
  Impl& impl = *result->impl_;

  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setDepthBufferSize(16);
  format.setRedBufferSize(5);
  format.setGreenBufferSize(5);
  // Asks for 5 bits per color channel and 16 depth bits. Only depth and double buffering are
  // checked after the context exists.
  format.setBlueBufferSize(5);

  impl.window = std::make_unique<GlWindow>(result.get());
  impl.window->setSurfaceType(QSurface::OpenGLSurface);
  impl.window->setFormat(format);
  impl.window->setTitle(QString::fromStdString(params.title));
  // Caption, system menu, minimise and maximise boxes (and close), no sizing
  // border.
  impl.window->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  result->SetClientSize(params.clientWidth, params.clientHeight);
  impl.window->setPosition(0, 0);
  impl.window->create();
  if (impl.window->handle() == nullptr) {
    return nullptr;
  }

  impl.context = std::make_unique<QOpenGLContext>();
  impl.context->setFormat(format);
  if (!impl.context->create()) {
    *failure = WindowFailure::kCreateContext;
    return nullptr;
  }
  const QSurfaceFormat actual = impl.context->format();
  // The context may not match what was asked for, so its actual format is checked against the
  // 16-bit depth and double-buffering minimum.
  if (actual.depthBufferSize() < 16 || actual.swapBehavior() == QSurfaceFormat::SingleBuffer) {
    *failure = WindowFailure::kPixelFormat;
    return nullptr;
  }
  if (!impl.context->makeCurrent(impl.window.get())) {
    *failure = WindowFailure::kMakeCurrent;
    return nullptr;
  }
  *failure = WindowFailure::kNone;
  // mainWindow is set before WM_CREATE is sent, so code handling that message already finds
  // MainWindow().
  mainWindow = result.get();
  SendMessage(mainWindow, WM_CREATE, 0, 0);
  return result;
}

Window::~Window() {
  if (mainWindow == this) {
    // Makes the context current so that ReleaseGlyphCache runs with it current. This happens only
    // when there is a context and it can be made current.
    if (impl_->context != nullptr && impl_->context->makeCurrent(impl_->window.get())) {
      ReleaseGlyphCache();
      impl_->context->doneCurrent();
    }
    mainWindow = nullptr;
    DiscardMessages();
  }
  // The context is destroyed before the surface it was made current on.
  impl_->context.reset();
  impl_->window.reset();
}

void Window::Show(bool maximized) {
  if (maximized) {
    impl_->window->showMaximized();
  } else {
    impl_->window->show();
  }
  // The message carries SIZE_MAXIMIZED when maximized was requested, with the window's current
  // width and height packed into lParam.
  PostMessage(this, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
              MAKELPARAM(static_cast<unsigned>(impl_->window->width()),
                         static_cast<unsigned>(impl_->window->height())));
}

void Window::SetClientSize(int width, int height) {
  const QSize size(width, height);
  impl_->window->setMinimumSize(size);
  impl_->window->setMaximumSize(size);
  impl_->window->resize(size);
}

void Window::Focus() { impl_->window->requestActivate(); }

bool Window::MakeCurrent() { return impl_->context->makeCurrent(impl_->window.get()); }

void Window::SwapBuffers() {
  if (impl_->window->isExposed()) {
    impl_->context->swapBuffers(impl_->window.get());
  }
}

bool Window::IsExposed() const { return impl_->window->isExposed(); }

Rect Window::FrameRect() const {
  const QRect frame = impl_->window->frameGeometry();
  // Converts position and size into right and bottom edges. For example, a frame at (10, 20) sized
  // 800x600 gives {10, 20, 810, 620}.
  return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

// The client area always starts at 0, 0, so only its size varies.
Rect Window::ClientRect() const { return {0, 0, impl_->window->width(), impl_->window->height()}; }

unsigned long Window::NativeId() const { return static_cast<unsigned long>(impl_->window->winId()); }

Window* MainWindow() { return mainWindow; }

}  // namespace platform

#pragma once

// The Qt side of the window; included only by the platform's own sources.
#include <QOpenGLContext>
#include <QWindow>
#include <memory>

#include "platform/message_queue.h"
#include "platform/window.h"

namespace platform {

// The native window. Its event handlers only queue messages: nested event
// loops (dialogs, menus, OpenCV's waitKey) then never re-enter the window
// procedure.
class GlWindow : public QWindow {
 public:
  explicit GlWindow(HWND owner) : owner_(owner) {}

 protected:
  bool event(QEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void Post(UINT message, WPARAM wParam, LPARAM lParam) { PostMessage(owner_, message, wParam, lParam); }
  LPARAM ClientLParam(const QPointF& position) const;

  HWND owner_;
  WheelAccumulator wheel_;
};

class Window::Impl {
 public:
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<QOpenGLContext> context;
};

}  // namespace platform

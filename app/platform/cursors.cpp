#include "platform/cursors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include "platform/display.h"
#include "platform/window_impl.h"

namespace platform {
namespace {

// Whether the wait cursor of a closed dialog is shown (main thread).
bool waitAfterDialog = false;

void Apply(const QCursor& cursor) {
  Window* window = MainWindow();
  if (window == nullptr) {
    return;
  }
  window->impl().window->setCursor(cursor);
  SyncDisplay();
}

}  // namespace

void SetCursorShape(CursorShape shape) {
  // Without a window there is no application object either, and a QCursor
  // must not be made then.
  if (MainWindow() == nullptr) {
    return;
  }
  switch (shape) {
    case CursorShape::kArrow:
      Apply(QCursor(Qt::ArrowCursor));
      break;
    case CursorShape::kSizeAll:
      Apply(QCursor(Qt::SizeAllCursor));
      break;
    case CursorShape::kWait:
      Apply(QCursor(Qt::BusyCursor));
      break;
  }
}

void SetImageCursor(const unsigned char* bgra, int width, int height, int hotX, int hotY) {
  if (bgra == nullptr || width <= 0 || height <= 0) {
    return;
  }
  // Format_ARGB32 is B, G, R, A in memory on a little-endian machine.
  const QImage image(bgra, width, height, width * 4, QImage::Format_ARGB32);
  Apply(QCursor(QPixmap::fromImage(image.copy()), hotX, hotY));
}

void ShowWaitAfterDialog() {
  if (waitAfterDialog || MainWindow() == nullptr) return;
  waitAfterDialog = true;
  QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  SyncDisplay();
}

void EndWaitAfterDialog() {
  if (!waitAfterDialog) return;
  waitAfterDialog = false;
  QGuiApplication::restoreOverrideCursor();
  SyncDisplay();
}

}  // namespace platform

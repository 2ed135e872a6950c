#include "platform/cursors.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include "platform/display.h"
#include "platform/window_impl.h"

namespace platform {
namespace {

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
  // Without a window there may be no Qt application, and Qt ends the process
  // when a cursor is made without one.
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

}  // namespace platform

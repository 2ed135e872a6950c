#include "platform/window_icon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/window_impl.h"

namespace platform {

void SetWindowIcon(const unsigned char* bgra, int width, int height) {
  Window* window = MainWindow();
  if (window == nullptr || bgra == nullptr || width <= 0 || height <= 0) return;
  // Format_ARGB32 is B, G, R, A in memory on a little-endian machine.
  const QImage image(bgra, width, height, width * 4, QImage::Format_ARGB32);
  window->impl().window->setIcon(QIcon(QPixmap::fromImage(image.copy())));
}

}  // namespace platform

#include "platform/display.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <clocale>

namespace platform {
namespace {

// Made once by OpenDisplay and never destroyed: threads that are never
// joined and OpenCV's windows may use it until the process ends.
QApplication* application = nullptr;

bool DisplayAnswers() {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  const bool ok = connection != nullptr && xcb_connection_has_error(connection) == 0;
  if (connection != nullptr) {
    xcb_disconnect(connection);
  }
  return ok;
}

}  // namespace

bool OpenDisplay(int& argc, char** argv) {
  if (application != nullptr) {
    return true;
  }
  if (!DisplayAnswers()) {
    return false;
  }
  // The GUI is laid out in device pixels; a scale factor would enlarge it.
  QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  application = new QApplication(argc, argv);
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // Qt sets the locale from the environment; numbers in files and logs use
  // the C locale's decimal point.
  std::setlocale(LC_NUMERIC, "C");
  return true;
}

bool HasDisplay() { return application != nullptr; }

Rect DesktopRect() {
  if (application == nullptr || QGuiApplication::primaryScreen() == nullptr) {
    return {};
  }
  const QRect geometry = QGuiApplication::primaryScreen()->geometry();
  return {geometry.left(), geometry.top(), geometry.left() + geometry.width(),
          geometry.top() + geometry.height()};
}

void SyncDisplay() {
  if (application != nullptr) {
    QGuiApplication::sync();
  }
}

}  // namespace platform

#include "platform/dialog_backdrop.h"

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/cursors.h"
#include "platform/display.h"
#include "platform/window.h"

namespace platform {
namespace {

// Window pixels, B, G, R, A, bottom row first.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> bgra;
};

// All main thread: the dialogs' nesting depth, the frame on the screen when
// the outermost one opened, and the frame the interrupted pass was drawing
// (the back buffer), given back when the last one closes.
int openDialogs = 0;
Pixels shown;
Pixels drawing;

// The window's pixels as the X server shows them: what the user sees. The
// GL front buffer cannot stand in for it, Mesa's software driver reads it
// back as black.
Pixels Grab(Window& window) {
  Pixels pixels;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return pixels;
  const Rect client = window.ClientRect();
  const QImage image = screen->grabWindow(window.NativeId(), 0, 0, client.Width(), client.Height())
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32)
                           .mirrored();
  if (image.width() != client.Width() || image.height() != client.Height()) return pixels;
  pixels.width = image.width();
  pixels.height = image.height();
  const size_t row = static_cast<size_t>(pixels.width) * 4;
  pixels.bgra.resize(row * static_cast<size_t>(pixels.height));
  // Format_ARGB32 is B, G, R, A in memory on a little-endian machine.
  for (int y = 0; y < pixels.height; ++y) {
    std::memcpy(pixels.bgra.data() + row * static_cast<size_t>(y), image.constScanLine(y), row);
  }
  return pixels;
}

// The back buffer: the frame the interrupted pass was drawing.
Pixels ReadBack(Window& window) {
  Pixels pixels;
  const Rect client = window.ClientRect();
  if (client.Width() <= 0 || client.Height() <= 0) return pixels;
  pixels.width = client.Width();
  pixels.height = client.Height();
  pixels.bgra.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  GLint before = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &before);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, pixels.width, pixels.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.bgra.data());
  glReadBuffer(static_cast<GLenum>(before));
  glPopClientAttrib();
  return pixels;
}

// Draws pixels into the back buffer's bottom-left corner, every piece of
// the program's GL state (matrices, tests, viewport, colour) left as it was.
void Draw(const Pixels& pixels) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  for (GLenum capability : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_BLEND, GL_ALPHA_TEST,
                            GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_FOG, GL_COLOR_LOGIC_OP}) {
    glDisable(capability);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDrawBuffer(GL_BACK);
  glViewport(0, 0, pixels.width, pixels.height);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelZoom(1.0f, 1.0f);
  glRasterPos2f(-1.0f, -1.0f);
  glDrawPixels(pixels.width, pixels.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.bgra.data());
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}

// The main window with its context current, when it is on the screen.
Window* ShownWindow() {
  Window* window = MainWindow();
  return window != nullptr && window->IsExposed() && window->MakeCurrent() ? window : nullptr;
}

}  // namespace

DialogBackdrop::DialogBackdrop() {
  // The wait cursor of an earlier dialog's step would show over this one.
  EndWaitAfterDialog();
  if (openDialogs > 0) {
    ++openDialogs;
    return;
  }
  // Counted once both frames are kept: a grab that throws (no memory for
  // the frame) leaves no dialog counted that no destructor would uncount.
  if (Window* window = ShownWindow()) {
    Pixels keptShown = Grab(*window);
    drawing = ReadBack(*window);
    shown = std::move(keptShown);
  }
  ++openDialogs;
}

DialogBackdrop::~DialogBackdrop() {
  if (--openDialogs > 0) return;
  // The dialog's unmapping reaches the server before the frame that covers
  // what it uncovered.
  SyncDisplay();
  if (Window* window = ShownWindow(); window != nullptr && !shown.bgra.empty()) {
    Draw(shown);
    window->SwapBuffers();
    glFinish();
    if (!drawing.bgra.empty()) Draw(drawing);
  }
  shown = {};
  drawing = {};
  ShowWaitAfterDialog();
}

void RepaintDialogBackdrop() {
  if (openDialogs == 0 || shown.bgra.empty()) return;
  if (Window* window = ShownWindow()) {
    Draw(shown);
    window->SwapBuffers();
  }
}

}  // namespace platform

/*
 * Makes one OpenGL window per process, kept until exit, and reads pixels back from textures and
 * from its back buffer. EnsureGlWindow must succeed first, because the read-backs call GL on
 * whatever context is current. ReadFrame also writes each frame it reads as a PNG file.
 */
#include "gl_window.h"

#include <iostream>

#include "platform/display.h"
#include "platform/png_files.h"
#include "platform/window.h"

namespace {

// These sizes also set the viewport, which ReadFrame measures, so a frame is 1280 x 800 x 4 =
// 4,096,000 bytes.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;

// Window procedure that drops every message and returns 0.
LRESULT IgnoreMessages(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

bool EnsureGlWindow() {
  // Kept to the end of the process, as the program keeps its window: the Qt
  // application it belongs to is never torn down before it.
  static platform::Window* window = nullptr;
  // Only the first successful call does the setup; later calls return true without checking the
  // window again.
  if (window) return true;
  static int argc = 1;
  static char name[] = "gui_textures";
  static char* argv[] = {name, nullptr};
  if (!platform::OpenDisplay(argc, argv)) {
    std::cerr << "no display: run under xvfb-run" << std::endl;
    return false;
  }
  platform::WindowFailure failure = platform::WindowFailure::kNone;
  window = platform::Window::Create({"GUI textures", kWindowWidth, kWindowHeight, &IgnoreMessages}, &failure)
               .release();
  if (window == nullptr) {
    std::cerr << "no window: failure " << static_cast<int>(failure) << std::endl;
    return false;
  }
  window->Show(false);
  if (!window->MakeCurrent()) return false;
  glViewport(0, 0, kWindowWidth, kWindowHeight);
  return true;
}

TextureImage ReadTexture(GLuint texture) {
  TextureImage image;
  // Name 0 gives a 0 x 0 image with no GL calls.
  if (texture == 0) return image;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
  // Computed in size_t so a large texture cannot overflow int; for example, 256 x 256 gives
  // 262,144 bytes.
  image.bgra.resize(static_cast<size_t>(image.width) * image.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, image.bgra.data());
  return image;
}

TextureImage ReadFrame(const std::string& shotsFolder, const std::string& test, const std::string& step) {
  TextureImage frame;
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  frame.width = viewport[2];
  frame.height = viewport[3];
  frame.bgra.resize(static_cast<size_t>(frame.width) * frame.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_BYTE, frame.bgra.data());
  // The back buffer's alpha is not what the screen shows.
  for (size_t i = 3; i < frame.bgra.size(); i += 4) frame.bgra[i] = 255;
  platform::WritePngFile(shotsFolder + "/" + test + "/" + step + ".png", frame.bgra.data(), frame.width,
                         frame.height);
  return frame;
}

int LiveTextures(GLuint limit) {
  int live = 0;
  // Checks each name from 1 to limit once; live names above limit are not counted.
  for (GLuint name = 1; name <= limit; ++name) live += glIsTexture(name) == GL_TRUE;
  return live;
}

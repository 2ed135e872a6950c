// One window with a current OpenGL context for the GUI texture tests and
// benchmarks, made once per program, and read-backs of textures and the
// frame.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

// Creates the window and makes its context current (first call only).
// False, with the reason on stderr, when there is no display or no context.
bool EnsureGlWindow();

struct TextureImage {
  int width = 0, height = 0;
  std::vector<unsigned char> bgra;  // row 0 first, as uploaded
};

// Size and pixels of texture (0 x 0 for a name without an image).
TextureImage ReadTexture(GLuint texture);

// The window's back buffer, B,G,R,A, bottom row first; also kept as
// <shotsFolder>/<test>/<step>.png.
TextureImage ReadFrame(const std::string& shotsFolder, const std::string& test, const std::string& step);

// Number of texture names alive in 1..limit.
int LiveTextures(GLuint limit = 4096);

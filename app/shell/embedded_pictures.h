// The page backgrounds compiled into the program (pictures 147, 160, 170)
// made into textures. Main thread only, with the OpenGL context current.
#pragma once

#include <GL/gl.h>

#include <memory>

#include "platform/png_decode.h"

// A decoded picture kept for the life of the process; null until decoded.
using PictureBitmap = std::shared_ptr<const platform::DecodedPicture>;
extern PictureBitmap indexBackgroundBitmap, scanBackgroundBitmap, editBackgroundBitmap;

// Compiled-in picture id decoded, or fallback when the program holds no such
// picture or it cannot be decoded. Reports nothing.
PictureBitmap LoadPngResource(PictureBitmap fallback, int id);

// Makes *texture from bitmap (its first row is the picture's bottom row), uploaded as
// CreateTextureFromPixels does. width and height are the size the caller
// expects; a null bitmap or one of another size makes no texture (*texture
// := 0) and, for a size mismatch, logs one line, so a smaller picture is
// never read past its end.
void CreateTextureFromBitmap(const PictureBitmap& bitmap, GLuint* texture, int width, int height);

// Sets the mouse cursor to the brush ring (picture 220, 32 x 32, hot spot at
// its centre); decoded once. Main thread; nothing happens without a window.
void ApplyBrushCursor();

// Sets the main window's icon to picture 107. Main thread; nothing happens
// without a window.
void ApplyWindowIcon();

/*
 * Decodes PNG pictures compiled into the program and hands them to OpenGL textures, the mouse
 * cursor and the window icon. LoadPngResource gives a shared decoded picture or the caller's
 * fallback. CreateTextureFromBitmap uploads a picture only when its size is the one the caller
 * expects. TopDownPicture reverses the row order of a decoded picture for the cursor and icon
 * calls.
 */
#include "embedded_pictures.h"

#include <algorithm>
#include <iostream>

#include "drawing_2d.h"
#include "platform/cursors.h"
#include "platform/embedded_resources.h"
#include "platform/window_icon.h"

// Null until assigned, and CreateTextureFromBitmap turns a null bitmap into texture 0.
PictureBitmap indexBackgroundBitmap, scanBackgroundBitmap, editBackgroundBitmap;

// Each call allocates a new DecodedPicture, so two loads of one id give separate pictures; when
// decoding fails, that picture is dropped and fallback comes back unchanged.
PictureBitmap LoadPngResource(PictureBitmap fallback, int id) {
  const EmbeddedResource resource = FindEmbeddedResource(id);
  auto picture = std::make_shared<platform::DecodedPicture>();
  if (!platform::DecodePng(resource.bytes, resource.size, picture.get())) return fallback;
  return picture;
}

void CreateTextureFromBitmap(const PictureBitmap& bitmap, GLuint* texture, int width, int height) {
  *texture = 0;
  if (!bitmap) return;
  // Both sides must match exactly: a 640x480 bitmap asked for as 640x481 is logged and leaves
  // *texture at 0, as every early return does.
  if (bitmap->width != width || bitmap->height != height) {
    std::cout << "Embedded picture is " << bitmap->width << "x" << bitmap->height << ", not " << width << "x"
              << height << "; no texture made" << std::endl;
    return;
  }
  CreateTextureFromPixels(bitmap->bgra.data(), texture, width, height);
}

namespace {

// Compiled-in picture id with its top row first, as cursors and icons take
// them; null when it cannot be decoded.
PictureBitmap TopDownPicture(int id) {
  PictureBitmap picture = LoadPngResource(nullptr, id);
  if (!picture) return picture;
  // The copy gives topDown the source's size and a buffer as long as the source's, so the loop
  // only overwrites rows in place.
  auto topDown = std::make_shared<platform::DecodedPicture>(*picture);
  const std::size_t rowBytes = static_cast<std::size_t>(topDown->width) * 4;
  // Row y takes source row height-1-y: with height 3, rows 0, 1 and 2 take source rows 2, 1 and 0.
  for (int y = 0; y < topDown->height; ++y)
    std::copy_n(picture->bgra.data() + rowBytes * (topDown->height - 1 - y), rowBytes,
                topDown->bgra.data() + rowBytes * y);
  return topDown;
}

}  // namespace

void ApplyBrushCursor() {
  // This is decoded on the first call only; a failed decode stays null for the process, and each
  // later call then does nothing.
  static const PictureBitmap brush = TopDownPicture(kBrushCursorPicture);
  if (brush)
    platform::SetImageCursor(brush->bgra.data(), brush->width, brush->height, kBrushCursorHotSpot,
                             kBrushCursorHotSpot);
}

void ApplyWindowIcon() {
  // Unlike the brush, the icon is decoded again on each call.
  const PictureBitmap icon = TopDownPicture(kWindowIconPicture);
  if (icon) platform::SetWindowIcon(icon->bgra.data(), icon->width, icon->height);
}

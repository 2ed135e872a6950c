#include "embedded_pictures.h"

#include <iostream>

#include "drawing_2d.h"
#include "platform/embedded_resources.h"

PictureBitmap indexBackgroundBitmap, scanBackgroundBitmap, editBackgroundBitmap;

PictureBitmap LoadPngResource(PictureBitmap fallback, int id) {
  const EmbeddedResource resource = FindEmbeddedResource(id);
  auto picture = std::make_shared<platform::DecodedPicture>();
  if (!platform::DecodePng(resource.bytes, resource.size, picture.get())) return fallback;
  return picture;
}

void CreateTextureFromBitmap(const PictureBitmap& bitmap, GLuint* texture, int width, int height) {
  *texture = 0;
  if (!bitmap) return;
  if (bitmap->width != width || bitmap->height != height) {
    std::cout << "Embedded picture is " << bitmap->width << "x" << bitmap->height << ", not " << width << "x"
              << height << "; no texture made" << std::endl;
    return;
  }
  CreateTextureFromPixels(bitmap->bgra.data(), texture, width, height);
}

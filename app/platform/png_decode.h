// Decoding of the compiled-in PNG pictures.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/pixel_buffer.h"

namespace platform {

// A decoded picture: B,G,R,A bytes (straight alpha), bottom row first, the
// order in which textures are drawn upright.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  PixelBuffer bgra;
};

// Decodes PNG file bytes. False (out untouched) when the bytes are no
// decodable picture or its pixels cannot be allocated (then with one line on
// stderr). Any thread.
bool DecodePng(const unsigned char* bytes, std::size_t size, DecodedPicture* out);

}  // namespace platform

// Pictures compiled into the program. tools/guiart draws them at build time
// and generates the definition of FindEmbeddedResource.
#pragma once

#include <cstddef>

// Ids of the compiled-in pictures (PNG files).
constexpr int kIndexBackgroundPicture = 147;  // 3806 x 2000 RGBA, opaque
constexpr int kScanBackgroundPicture = 160;   // 3840 x 2000 RGB
constexpr int kEditBackgroundPicture = 170;   // 3840 x 2000 RGB
constexpr int kWindowIconPicture = 107;
constexpr int kBrushCursorPicture = 220;  // 32 x 32
constexpr int kBrushCursorHotSpot = 16;   // x and y of the hot spot: the centre

struct EmbeddedResource {
  const unsigned char* bytes;  // PNG file bytes, static; null when there is no such picture
  std::size_t size;
};

// The bytes of compiled-in picture `id`, or {nullptr, 0} for an unknown id.
// Thread-safe (constant data).
EmbeddedResource FindEmbeddedResource(int id);

// GUI image packs: the files resource_en.bin and resource_tw.bin beside the
// program, holding every button and page image as raw pixels.
//
// A pack is records back to back, no header: "<byteCount>\n<width>\n<height>\n
// <name>\n" then byteCount bytes of B,G,R,A (straight alpha), bottom row first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/pixel_buffer.h"

// One image of a pack. An entry made by looking up a missing name is empty:
// no name, all numbers 0, no pixels.
struct GuiImageEntry {
  std::string name;
  std::int32_t byteCount = 0;  // = width * height * 4 for every entry read from a file
  std::int32_t width = 0;      // pixels
  std::int32_t height = 0;     // pixels
  PixelBuffer pixels;          // byteCount bytes; the first row is the image's bottom row
};

// Pack map keyed by image name ("Scan.png"), byte-wise order. Lookups with
// operator[] insert an empty entry for a name the pack lacks, which draws as
// nothing.
using GuiImagePack = std::map<std::string, GuiImageEntry>;

// Limits a record must keep; a record beyond them is refused.
constexpr int kMaxPackLineBytes = 1023;  // before the LF
constexpr int kMaxPackNameBytes = 255;
constexpr int kMaxPackImageSide = 16384;  // pixels

// Adds to `pack` the records of the file at `path` whose names it does not
// hold yet (the first record of a name wins) and returns it. A missing or
// unreadable file, or anything but a regular file (a FIFO is never opened,
// so it cannot block), returns `pack` unchanged. Numbers are read like atoi
// (leading blanks, a sign, digits up to the first other byte), but checked:
// each must fit an int32, 0 <= width, height <= 16384 and byteCount =
// width * height * 4 <= the bytes left in the file; lines hold at most 1023
// bytes, names at most 255. At the first record that breaks a rule (or is cut
// short by the end of the file) reading stops, the records before it are
// kept, and one line naming the file, the byte offset and the reason goes to
// standard output. Never throws for bad input; std::bad_alloc only when the
// checked sizes themselves cannot be allocated. When problem is given it
// receives what kept the file from being read whole ("the file is missing",
// "it is a FIFO", "bad record at byte ..."), else stays as it was.
GuiImagePack ReadGuiResourcePack(const std::string& path, GuiImagePack pack, std::string* problem = nullptr);

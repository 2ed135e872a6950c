// What the tool writes: image packs, the contact sheets and the generated
// source holding the compiled-in pictures.
#pragma once

#include <QImage>
#include <map>
#include <string>
#include <vector>

namespace guiart {

// Gives every fully transparent pixel the colour of the nearest pixel that is
// not, so linear filtering at an edge blends toward the edge's own colour
// instead of black. `image` is straight-alpha ARGB32.
void BleedTransparentPixels(QImage& image);

// Writes a pack: records sorted by name, "<bytes>\n<width>\n<height>\n<name>\n"
// then B,G,R,A straight alpha, bottom row first.
void WritePack(const std::string& path, const std::map<std::string, QImage>& images);

// One sheet with every image of a pack over a checkerboard, names below.
void WriteContactSheet(const std::string& path, const std::map<std::string, QImage>& images);

struct EmbeddedPicture {
  int id;
  std::vector<unsigned char> png;
};

// Writes a C++ source defining FindEmbeddedResource over `pictures`.
void WriteEmbeddedSource(const std::string& path, const std::vector<EmbeddedPicture>& pictures);

// Encodes `image` as PNG bytes (RGB for images without alpha, RGBA otherwise).
std::vector<unsigned char> EncodePng(const QImage& image);

// Writes bytes to `path` through a temporary file, so an interrupted run
// never leaves a half-written output that looks current.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace guiart

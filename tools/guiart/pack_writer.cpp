/*
 * Prepares and writes the image packs. Each image gets BleedTransparentPixels before it goes into
 * a pack, and WritePack serialises the map in key order, so records come out sorted by name. File
 * output goes through WriteFileAtomically, which writes a ".tmp" sibling and renames it over the
 * target.
 */
#include <deque>
#include <fstream>
#include <stdexcept>

#include "outputs.h"

namespace guiart {

void BleedTransparentPixels(QImage& image) {
  const int width = image.width(), height = image.height();
  // Marks both visible pixels and pixels already filled, so each pixel is queued at most once and
  // every transparent pixel is coloured exactly once.
  std::vector<bool> reached(static_cast<size_t>(width) * height, false);
  std::deque<QPoint> queue;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (qAlpha(image.pixel(x, y)) > 0) {
        reached[static_cast<size_t>(y) * width + x] = true;
        queue.emplace_back(x, y);
      }
  // Breadth-first from every visible pixel: each transparent pixel takes the
  // colour of the first visible region that reaches it.
  const QPoint steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (!queue.empty()) {
    const QPoint from = queue.front();
    queue.pop_front();
    // Masking off alpha leaves a filled pixel fully transparent with only its RGB changed; filled
    // pixels pass the same colour on outward. An image with no visible pixel leaves the queue
    // empty and stays unchanged.
    const QRgb colour = image.pixel(from) & 0x00FFFFFFu;
    for (const QPoint& step : steps) {
      const QPoint to = from + step;
      if (to.x() < 0 || to.y() < 0 || to.x() >= width || to.y() >= height) continue;
      const size_t index = static_cast<size_t>(to.y()) * width + to.x();
      if (reached[index]) continue;
      reached[index] = true;
      image.setPixel(to, colour);
      queue.push_back(to);
    }
  }
}

void WritePack(const std::string& path, const std::map<std::string, QImage>& images) {
  std::string bytes;
  for (const auto& [name, image] : images) {
    if (image.format() != QImage::Format_ARGB32) throw std::logic_error(name + " is not straight ARGB32");
    const int rowBytes = image.width() * 4;
    // For a 32 x 32 image the header reads "4096\n32\n32\n<name>\n", followed by 32 rows of 128
    // bytes each.
    bytes += std::to_string(rowBytes * image.height()) + "\n" + std::to_string(image.width()) + "\n" +
             std::to_string(image.height()) + "\n" + name + "\n";
    // ARGB32 lies in memory as B,G,R,A on little-endian machines; textures
    // start with the bottom row.
    for (int y = image.height() - 1; y >= 0; --y)
      bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
  }
  WriteFileAtomically(path, bytes);
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + temporary);
  }
  // The stream is closed at the end of the block before the rename. A failed write throws before
  // this point, so the existing target is left untouched.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot replace " + path);
}

}  // namespace guiart

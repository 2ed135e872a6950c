#include "platform/png_decode.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <climits>
#include <cstring>
#include <iostream>
#include <new>
#include <vector>

namespace platform {

namespace {

// Turns the rows of a width x height B,G,R,A block upside down in place.
void MirrorRows(unsigned char* bgra, int width, int height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<unsigned char> swap(rowBytes);
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    unsigned char* upper = bgra + rowBytes * top;
    unsigned char* lower = bgra + rowBytes * bottom;
    std::memcpy(swap.data(), upper, rowBytes);
    std::memcpy(upper, lower, rowBytes);
    std::memcpy(lower, swap.data(), rowBytes);
  }
}

}  // namespace

bool DecodePng(const unsigned char* bytes, std::size_t size, DecodedPicture* out) {
  if (bytes == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
  try {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    QBuffer device(&data);
    QImageReader reader(&device, "PNG");
    const QSize pictureSize = reader.size();
    if (!pictureSize.isValid() || pictureSize.isEmpty()) return false;
    DecodedPicture picture;
    picture.width = pictureSize.width();
    picture.height = pictureSize.height();
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    picture.bgra.resize(rowBytes * picture.height);
    // ARGB32 and RGB32 (alpha 0xFF) lie in memory as B,G,R,A on
    // little-endian machines. Pictures that Qt reads in one of them are
    // decoded straight into the buffer; others are converted and copied.
    const QImage::Format format = reader.imageFormat();
    const bool direct = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
    QImage image = direct ? QImage(picture.bgra.data(), picture.width, picture.height,
                                   static_cast<int>(rowBytes), format)
                          : QImage();
    if (!reader.read(&image) || image.size() != pictureSize) return false;
    if (image.constBits() != picture.bgra.data()) {
      const QImage converted = image.convertToFormat(QImage::Format_ARGB32);
      if (converted.isNull()) return false;
      for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.bgra.data() + rowBytes * y, converted.constScanLine(y), rowBytes);
    }
    MirrorRows(picture.bgra.data(), picture.width, picture.height);
    *out = std::move(picture);
    return true;
  } catch (const std::bad_alloc& error) {
    std::cerr << "In GetBytesFromHBITMAP(){}, bad_alloc caught: " << error.what() << std::endl;
    return false;
  }
}

}  // namespace platform

/*
 * Provides the canvas helpers the recipes share: blank transparent premultiplied images, the
 * bounding box of a layer's visible pixels, and glyph layers moved by whole pixels so that their
 * ink, not their drawing box, is centred.
 */
#include "canvas.h"

#include <QPainter>

namespace guiart {

QImage NewCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QRect InkBox(const QImage& image) {
  // The start values are impossible extremes, so a right edge still at -1 afterwards means no
  // visible pixel was found, and a null QRect is returned. Reading rows as QRgb depends on the
  // 32-bit format NewCanvas makes.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage CentredGlyphLayer(int width, int height, const QRectF& glyphBox, GlyphPainter glyph,
                         const GlyphInk& ink) {
  QImage drawn = NewCanvas(width, height);
  {
    QPainter painter(&drawn);
    glyph(painter, glyphBox, ink);
  }
  const QRect ink_box = InkBox(drawn);
  if (ink_box.isNull()) return drawn;
  // Twice the offset between the image centre and the ink centre, halved with
  // rounding, so odd leftovers split the same way in every image.
  const int dx = (width - (ink_box.left() + ink_box.right() + 1)) / 2;
  const int dy = (height - (ink_box.top() + ink_box.bottom() + 1)) / 2;
  QImage centred = NewCanvas(width, height);
  QPainter painter(&centred);
  // Source mode copies the pixels unchanged instead of blending them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(dx, dy, drawn);
  return centred;
}

void DrawCentred(QImage& target, const QImage& layer) {
  QPainter painter(&target);
  // A 40-px target and a 24-px layer give an offset of 8. An odd difference is truncated toward
  // zero.
  painter.drawImage((target.width() - layer.width()) / 2, (target.height() - layer.height()) / 2, layer);
}

}  // namespace guiart

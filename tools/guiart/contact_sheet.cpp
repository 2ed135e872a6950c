/*
 * Lays out every image of a name-keyed map on one fixed-width PNG sheet for review, in the map's
 * key order, with each name written under its tile. Layout and painting are two passes over the
 * same map: the first fixes each tile's rectangle and the sheet's height, and the second draws a
 * checkerboard, the scaled image and the caption into those rectangles. A failed save throws.
 */
#include <QFont>
#include <QPainter>
#include <stdexcept>

#include "outputs.h"

namespace guiart {
namespace {

constexpr int kSheetWidth = 1800;
constexpr int kGap = 16;
constexpr int kCaption = 18;
constexpr int kMaxTile = 400;  // larger images are shown at half size or less

QSize TileSize(const QImage& image) {
  // Only shrinks, never enlarges. A 1280 x 1000 frame gets scale 0.3125 and becomes 400 x 312.
  // Each side is kept at least 1 px.
  const double scale = std::min(1.0, double(kMaxTile) / std::max(image.width(), image.height()));
  return QSize(std::max(1, int(image.width() * scale)), std::max(1, int(image.height() * scale)));
}

void FillCheckerboard(QPainter& painter, const QRect& area) {
  constexpr int kCell = 8;
  for (int y = area.top(); y <= area.bottom(); y += kCell)
    for (int x = area.left(); x <= area.right(); x += kCell) {
      // The parity of the cell's column plus row index picks the shade. Cells past the area's edge
      // are clipped by intersected.
      const bool dark = ((x - area.left()) / kCell + (y - area.top()) / kCell) % 2;
      painter.fillRect(QRect(x, y, kCell, kCell).intersected(area),
                       dark ? QColor(204, 208, 214) : QColor(236, 238, 241));
    }
}

}  // namespace

void WriteContactSheet(const std::string& path, const std::map<std::string, QImage>& images) {
  // Flow layout: rows of tiles left to right.
  std::vector<QRect> places;
  int x = kGap, y = kGap, rowHeight = 0;
  for (const auto& entry : images) {
    const QSize tile = TileSize(entry.second);
    // Each slot is at least 150 px wide so the caption has room; a narrower tile sits at the left
    // of its slot.
    const int width = std::max(tile.width(), 150);
    // Wraps before a slot would pass the right margin. The next row starts below the tallest tile
    // of this one plus its caption line.
    if (x + width > kSheetWidth - kGap) {
      x = kGap;
      y += rowHeight + kCaption + kGap;
      rowHeight = 0;
    }
    places.emplace_back(QPoint(x, y), tile);
    x += width + kGap;
    rowHeight = std::max(rowHeight, tile.height());
  }
  // The height follows from the last row. An empty map still gives a 1800 x 50 sheet.
  QImage sheet(kSheetWidth, y + rowHeight + kCaption + kGap, QImage::Format_RGB32);
  sheet.fill(QColor(250, 250, 251));
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font("Liberation Sans");
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(QColor(0x5B, 0x66, 0x75));
  size_t i = 0;
  for (const auto& [name, image] : images) {
    // The index lines up with the first pass because both loops walk the same map in the same
    // order.
    const QRect place = places[i++];
    FillCheckerboard(painter, place);
    painter.drawImage(place, image);
    painter.drawText(QRect(place.left(), place.bottom() + 2, std::max(place.width(), 150), kCaption),
                     Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(name));
  }
  painter.end();
  if (!sheet.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("cannot write " + path);
}

}  // namespace guiart

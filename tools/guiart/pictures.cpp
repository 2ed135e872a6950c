/*
 * Paints the program's built-in pictures with QPainter: three page backgrounds, a window icon and
 * a brush cursor. Anonymous helpers each do one layer: a vertical gradient fill, a rim vignette,
 * the sphere-on-turntable hero and a perspective floor grid. The public functions stack those
 * layers onto a fresh QImage. Each function ends its painter before it touches pixels directly or
 * converts the image's format.
 */
#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "canvas.h"
#include "glyphs.h"
#include "palette.h"

namespace guiart {
namespace {

// Blends linearly per channel: t = 0 gives a, t = 1 gives b, and t = 0.7 between black and white
// gives 0.7 grey. Alpha is not blended, so the result is always opaque.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

void FillVerticalGradient(QPainter& painter, int width, int height, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  painter.fillRect(0, 0, width, height, gradient);
}

// Darkens the rim softly; the middle stays untouched.
void DrawVignette(QPainter& painter, int width, int height, int strength) {
  // The radius is half the diagonal, so stop 1 falls on the corners. For 800×600 the radius is
  // 500, and the rim stays clear out to 275 px from the centre; strength is the corner alpha, from
  // 0 to 255.
  QRadialGradient vignette(QPointF(width / 2.0, height / 2.0), std::hypot(width, height) / 2);
  vignette.setColorAt(0, QColor(0x1E, 0x27, 0x33, 0));
  vignette.setColorAt(0.55, QColor(0x1E, 0x27, 0x33, 0));
  vignette.setColorAt(1, QColor(0x1E, 0x27, 0x33, strength));
  painter.fillRect(0, 0, width, height, vignette);
}

// The hero of the index page: a sphere on a turntable, its left half shown
// as the scanned mesh, its right half shaded.
void DrawHero(QPainter& painter, QPointF centre, double radius) {
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient glow(centre, radius * 2.2);
  glow.setColorAt(0, QColor(0xDC, 0xE6, 0xFD, 200));
  glow.setColorAt(1, QColor(0xDC, 0xE6, 0xFD, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(centre, radius * 2.2, radius * 2.2);

  // The platform is drawn back to front: a faint shadow, then the side band, and last the outlined
  // top ellipse, which covers the band's upper edge.
  const QPointF platform = centre + QPointF(0, radius * 1.02);
  const double rx = radius * 1.6, ry = radius * 0.34, thickness = radius * 0.14;
  painter.setBrush(QColor(0x1E, 0x27, 0x33, 28));
  painter.drawEllipse(platform + QPointF(0, thickness + ry * 0.35), rx * 1.05, ry * 1.05);
  painter.setBrush(kLine);
  painter.drawEllipse(platform + QPointF(0, thickness), rx, ry);
  painter.drawRect(QRectF(platform.x() - rx, platform.y(), 2 * rx, thickness));
  painter.setPen(QPen(kMuted, 3));
  painter.setBrush(kCard);
  painter.drawEllipse(platform, rx, ry);

  const QRectF ball(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  QPainterPath rightHalf;
  rightHalf.moveTo(centre.x(), ball.top());
  // Qt angles run counter-clockwise from 3 o'clock, so starting at 90° (the top) and sweeping
  // −180° traces the right side down to the bottom.
  rightHalf.arcTo(ball, 90, -180);
  rightHalf.closeSubpath();
  // The focus is shifted up and to the right, so the lit spot sits there and the shading darkens
  // toward the lower left.
  QRadialGradient shade(centre + QPointF(radius * 0.25, -radius * 0.4), radius * 1.5);
  shade.setColorAt(0, kAccentLight);
  shade.setColorAt(0.6, QColor(0x6E, 0x8E, 0xF0));
  shade.setColorAt(1, kAccentDark);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shade);
  painter.drawPath(rightHalf);

  QPainterPath leftHalf;
  leftHalf.moveTo(centre.x(), ball.top());
  // A +180° sweep from the top traces the left side, so this path mirrors rightHalf.
  leftHalf.arcTo(ball, 90, 180);
  leftHalf.closeSubpath();
  painter.setBrush(QColor(255, 255, 255, 230));
  painter.drawPath(leftHalf);
  // Mesh: latitude rings and longitudes of the front half, split into
  // triangles by one diagonal per cell.
  painter.save();
  // The save/restore pair keeps this clip away from the outline that is drawn afterwards.
  painter.setClipPath(leftHalf);
  painter.setPen(QPen(kAccent, 2.5));
  painter.setBrush(Qt::NoBrush);
  constexpr int kRings = 10, kSegments = 6;
  // Ring 0 maps to the top pole and ring kRings to the bottom pole. Segment 0 lies on the centre
  // line and segment kSegments on the left rim, since sin(lon) is never positive here.
  auto project = [&](int ring, int segment) {
    const double lat = M_PI * (ring / double(kRings) - 0.5);
    const double lon = -M_PI / 2 * segment / double(kSegments);
    return centre + QPointF(radius * std::cos(lat) * std::sin(lon), radius * std::sin(lat));
  };
  for (int ring = 0; ring < kRings; ++ring) {
    for (int segment = 0; segment < kSegments; ++segment) {
      const QPointF a = project(ring, segment), b = project(ring, segment + 1);
      const QPointF c = project(ring + 1, segment);
      painter.drawLine(a, b);
      painter.drawLine(a, c);
      painter.drawLine(b, c);
    }
  }
  painter.restore();
  painter.setPen(QPen(kAccentDark, 4));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, radius, radius);
  painter.drawLine(QPointF(centre.x(), ball.top()), QPointF(centre.x(), ball.bottom()));
}

// Perspective floor grid below the horizon, fading in toward the bottom.
void DrawFloorGrid(QPainter& painter, int width, int height) {
  painter.setRenderHint(QPainter::Antialiasing);
  // The vanishing point sits 0.5·height above the horizon, at 0.14·height. For height 600, the
  // horizon is at 384 and the vanishing point at y 84.
  const double horizon = height * 0.64;
  const QPointF vanishing(width / 2.0, horizon - height * 0.5);
  QLinearGradient fade(0, horizon, 0, height);
  fade.setColorAt(0, QColor(0x5B, 0x66, 0x75, 0));
  fade.setColorAt(1, QColor(0x5B, 0x66, 0x75, 40));
  // The gradient is in image coordinates, so every line is invisible at the horizon and reaches
  // alpha 40 at the bottom edge.
  painter.setPen(QPen(QBrush(fade), 2));
  // The spacing is width/16 at the bottom edge. Most of the 49 lines end off-canvas, so the outer
  // ones still converge into the visible area.
  for (int i = -24; i <= 24; ++i) {
    const double bottomX = width / 2.0 + i * width / 16.0;
    // t is the fraction of the way from the vanishing point down to the bottom where a line meets
    // the horizon. For height 600, t is 300/516 ≈ 0.58, so no line is drawn above the horizon.
    const double t = (horizon - vanishing.y()) / (height - vanishing.y());
    const QPointF start = vanishing + (QPointF(bottomX, height) - vanishing) * t;
    painter.drawLine(start, QPointF(bottomX, height));
  }
  for (int k = 1; k <= 14; ++k) {
    // The exponent 1.6 packs the rows tighter near the horizon, imitating depth. With k = 14 the
    // last row lands exactly on the bottom edge.
    const double y = horizon + (height - horizon) * std::pow(k / 14.0, 1.6);
    painter.drawLine(QPointF(0, y), QPointF(width, y));
  }
}

}  // namespace

QImage IndexBackground(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  QPainter painter(&image);
  FillVerticalGradient(painter, width, height, kBackgroundTop, Mix(kBackgroundTop, kBackgroundBottom, 0.7));
  DrawHero(painter, QPointF(width / 2.0, height * 0.25), height * 0.17);
  painter.end();
  // Every pixel opaque: the picture is the whole page.
  for (int y = 0; y < height; ++y) {
    // A Format_ARGB32 pixel is one QRgb (0xAARRGGBB), so OR-ing the top byte sets alpha to 255 and
    // leaves the colour unchanged.
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  return image;
}

QImage ScanBackground(int width, int height) {
  // Painting happens in RGB32, and the conversion drops the unused byte to give 3-byte RGB888
  // pixels.
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  FillVerticalGradient(painter, width, height, kBackgroundTop, kBackgroundBottom);
  DrawVignette(painter, width, height, 36);
  painter.end();
  return image.convertToFormat(QImage::Format_RGB888);
}

QImage EditBackground(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  // The top colour is 40 % kCard and 60 % kBackgroundTop.
  FillVerticalGradient(painter, width, height, Mix(kCard, kBackgroundTop, 0.6),
                       Mix(kBackgroundTop, kBackgroundBottom, 0.75));
  DrawFloorGrid(painter, width, height);
  painter.end();
  return image.convertToFormat(QImage::Format_RGB888);
}

QImage WindowIcon(int size) {
  QImage image = NewCanvas(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kAccent);
  painter.drawEllipse(QRectF(0, 0, size, size));
  // The glyph box is 60 % of the icon and centred. For size 64 it is 38.4 px, inset 12.8 px on
  // each side.
  const double glyph = size * 0.6;
  DrawTurntable(painter, QRectF((size - glyph) / 2, (size - glyph) / 2, glyph, glyph),
                GlyphInk{QColor(255, 255, 255), kAccentLight});
  return image;
}

QImage BrushCursor(int size) {
  QImage image = NewCanvas(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(size / 2.0, size / 2.0);
  // The 4 px stroke extends 2 px past the radius, so the ring stays 2 px inside the image. For
  // size 32 the radius is 12.
  const double radius = size / 2.0 - 4;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0x1E, 0x27, 0x33, 200), 4));
  painter.drawEllipse(centre, radius, radius);
  // A dark wide ring under a thin white one keeps the outline visible over both light and dark
  // models; the centre dot is layered the same way.
  painter.setPen(QPen(QColor(255, 255, 255), 2));
  painter.drawEllipse(centre, radius, radius);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1E, 0x27, 0x33, 200));
  painter.drawEllipse(centre, 2.5, 2.5);
  painter.setBrush(QColor(255, 255, 255));
  painter.drawEllipse(centre, 1.2, 1.2);
  return image;
}

}  // namespace guiart

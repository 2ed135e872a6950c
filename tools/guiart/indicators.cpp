#include "indicators.h"

#include <QPainter>
#include <QPainterPath>

#include "canvas.h"
#include "palette.h"

namespace guiart {
namespace {

constexpr double kStroke = 6;
constexpr double kHalo = 2;  // dark rim on each side of a stroke
const QColor kHaloColour(0x1E, 0x27, 0x33, 190);

// Strokes `path` twice: the dark halo, then the colour.
void HaloStroke(QPainter& painter, const QPainterPath& path, const QColor& colour, Qt::PenStyle style) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kHaloColour, kStroke + 2 * kHalo, style, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  painter.setPen(QPen(colour, kStroke, style, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
}

QPainterPath Chevron(double tipX, double centreY, double depth, double halfHeight) {
  QPainterPath path;
  path.moveTo(tipX - depth, centreY - halfHeight);
  path.lineTo(tipX, centreY);
  path.lineTo(tipX - depth, centreY + halfHeight);
  return path;
}

}  // namespace

QImage DistanceWarning(bool near, int frame, int width, int height) {
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double cy = height / 2.0;
  // Inward chevrons point at the centre and step toward it frame by frame;
  // outward ones point away and step out.
  const double depth = near ? 14 : -14;
  const double tip = near ? 26 + 8 * frame : 54 - 8 * frame;
  QPainterPath left;
  for (const double offset : {0.0, 16.0}) left.addPath(Chevron(tip + offset, cy, depth, 22));
  HaloStroke(painter, left, near ? kDanger : kWarn, Qt::SolidLine);
  painter.translate(width, 0);
  painter.scale(-1, 1);
  HaloStroke(painter, left, near ? kDanger : kWarn, Qt::SolidLine);
  return image;
}

QImage InRangeIndicator(int width, int height) {
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(width / 2.0, height / 2.0);
  QPainterPath ring;
  ring.addEllipse(centre, 40, 40);
  HaloStroke(painter, ring, kOk, Qt::SolidLine);
  QPainterPath tick;
  tick.moveTo(centre + QPointF(-17, 1));
  tick.lineTo(centre + QPointF(-5, 13));
  tick.lineTo(centre + QPointF(18, -12));
  HaloStroke(painter, tick, kOk, Qt::SolidLine);
  return image;
}

QImage MissingObjectIndicator(int width, int height) {
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(width / 2.0, height / 2.0);
  QPainterPath ring;
  ring.addEllipse(centre, 40, 40);
  HaloStroke(painter, ring, kDisabled, Qt::DotLine);
  QPainterPath hook;
  hook.moveTo(centre + QPointF(-10, -9));
  hook.cubicTo(centre + QPointF(-10, -22), centre + QPointF(10, -22), centre + QPointF(10, -10));
  hook.cubicTo(centre + QPointF(10, -2), centre + QPointF(0, -2), centre + QPointF(0, 7));
  HaloStroke(painter, hook, kDisabled, Qt::SolidLine);
  QPainterPath dot;
  dot.moveTo(centre + QPointF(0, 19));
  dot.lineTo(centre + QPointF(0, 19.01));
  HaloStroke(painter, dot, kDisabled, Qt::SolidLine);
  return image;
}

}  // namespace guiart

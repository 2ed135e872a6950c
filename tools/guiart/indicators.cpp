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
void HaloStroke(QPainter& painter, const QPainterPath& path, const QColor& colour) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kHaloColour, kStroke + 2 * kHalo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  painter.setPen(QPen(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
  HaloStroke(painter, left, near ? kDanger : kWarn);
  painter.translate(width, 0);
  painter.scale(-1, 1);
  HaloStroke(painter, left, near ? kDanger : kWarn);
  return image;
}

namespace {

// A ring of radius 40 around the centre, whole or in `dashes` arcs, with
// `mark` (drawn relative to the centre) inside it, both with the dark halo.
// Dashes are separate arcs so that the halo follows each one exactly.
QImage RingIndicator(int width, int height, const QColor& colour, int dashes, const QPainterPath& mark) {
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(width / 2.0, height / 2.0);
  const QRectF circle(centre.x() - 40, centre.y() - 40, 80, 80);
  QPainterPath ring;
  if (dashes == 0) {
    ring.addEllipse(circle);
  } else {
    const double step = 360.0 / dashes;
    for (int i = 0; i < dashes; ++i) {
      ring.arcMoveTo(circle, i * step);
      ring.arcTo(circle, i * step, step * 0.4);
    }
  }
  HaloStroke(painter, ring, colour);
  HaloStroke(painter, mark.translated(centre), colour);
  return image;
}

}  // namespace

QImage InRangeIndicator(int width, int height) {
  QPainterPath tick;
  tick.moveTo(-17, 1);
  tick.lineTo(-5, 13);
  tick.lineTo(18, -12);
  return RingIndicator(width, height, kOk, 0, tick);
}

QImage MissingObjectIndicator(int width, int height) {
  QPainterPath question;
  question.moveTo(-10, -9);
  question.cubicTo(-10, -22, 10, -22, 10, -10);
  question.cubicTo(10, -2, 0, -2, 0, 7);
  question.moveTo(0, 19);  // the dot: a stroke of almost no length
  question.lineTo(0, 19.01);
  return RingIndicator(width, height, kDisabled, 12, question);
}

}  // namespace guiart

/*
 * Holds the icon painters, each drawing one glyph in a 24-unit square that is mapped onto the
 * caller's box. The Grid helper saves the painter, sets the mapping and a round 2-unit pen in
 * ink.stroke, and restores everything when it goes out of scope, so glyphs can be layered:
 * DrawBladeCube draws DrawCube and then opens its own grid. Outlines use ink.stroke and highlights
 * ink.accent. DrawMonitor sets up its own wider mapping, and DrawRedo mirrors DrawUndo.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace guiart {
namespace {

constexpr double kGridUnits = 24.0;
constexpr double kStrokeUnits = 2.0;

// Puts the painter on the glyph grid: a 24 x 24 square centred in `box`
// (scaled by the box's smaller side), 2-unit round pens.
class Grid {
 public:
  Grid(QPainter& painter, const QRectF& box, const GlyphInk& ink) : painter_(painter), ink_(ink) {
    // The square's side is the box's shorter side. A 20 x 20 box gives 0.83 px per unit and a
    // default stroke of about 1.67 px, while a 40 x 24 box gives a 24-px square moved 8 px in from
    // the left.
    const double side = std::min(box.width(), box.height());
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter_.scale(side / kGridUnits, side / kGridUnits);
    // Every glyph starts with the stroke pen and no brush. Glyphs that switch to the accent pen
    // call Stroke again to return, as DrawOfflineScan does.
    Stroke();
  }
  // Restoring undoes the translate, scale, pen and brush, so the caller's painter comes back as it
  // was passed in.
  ~Grid() { painter_.restore(); }
  void Stroke(double width = kStrokeUnits) {
    painter_.setPen(QPen(ink_.stroke, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_.setBrush(Qt::NoBrush);
  }
  void FillWith(const QColor& colour) {
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour);
  }
  QPainter& p() { return painter_; }

 private:
  QPainter& painter_;
  // Held by reference, so a Grid lives only within the glyph call that receives the ink.
  const GlyphInk& ink_;
};

QPolygonF Polygon(std::initializer_list<QPointF> points) { return QPolygonF(QVector<QPointF>(points)); }

void Polyline(QPainter& painter, std::initializer_list<QPointF> points) {
  painter.drawPolyline(Polygon(points));
}

}  // namespace

void DrawHouse(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  // Roof, walls and door are open polylines, so the door's bottom merges into the floor line.
  Polyline(g.p(), {{2.5, 11.5}, {12, 3}, {21.5, 11.5}});
  Polyline(g.p(), {{5, 9.5}, {5, 21}, {19, 21}, {19, 9.5}});
  Polyline(g.p(), {{10, 21}, {10, 15}, {14, 15}, {14, 21}});
}

void DrawTrayDown(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.p().drawLine(QPointF(12, 3), QPointF(12, 14.5));
  Polyline(g.p(), {{7.5, 10}, {12, 14.5}, {16.5, 10}});
  QPainterPath tray;
  tray.moveTo(3, 14);
  tray.lineTo(3, 18.5);
  tray.quadTo(3, 21, 5.5, 21);
  tray.lineTo(18.5, 21);
  tray.quadTo(21, 21, 21, 18.5);
  tray.lineTo(21, 14);
  g.p().drawPath(tray);
}

void DrawBladeCube(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  // Both ink colours are set to the stroke so the cube is drawn without any accent face. The
  // second grid then lays the accent blade diagonally across it.
  DrawCube(painter, box, GlyphInk{ink.stroke, ink.stroke}, CubeFace::kNone);
  Grid g(painter, box, ink);
  g.p().setPen(QPen(ink.accent, 2.5, Qt::SolidLine, Qt::RoundCap));
  g.p().drawLine(QPointF(2, 21.5), QPointF(22, 2.5));
}

void DrawRuler(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.p().drawRoundedRect(QRectF(2, 7.5, 20, 9), 1.5, 1.5);
  for (int i = 1; i <= 4; ++i) {
    const double x = 2 + 4 * i;
    // Ticks sit at x 6, 10, 14 and 18. Odd ticks stop at 10.5 and even ones at 12.5, alternating
    // short and long.
    g.p().drawLine(QPointF(x, 7.5), QPointF(x, i % 2 ? 10.5 : 12.5));
  }
}

void DrawEye(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  QPainterPath almond;
  almond.moveTo(1.5, 12);
  // The two quadratic curves pull toward y 1.5 and 22.5 and meet at both corners, forming the
  // almond.
  almond.quadTo(12, 1.5, 22.5, 12);
  almond.quadTo(12, 22.5, 1.5, 12);
  g.p().drawPath(almond);
  g.FillWith(ink.accent);
  g.p().drawEllipse(QPointF(12, 12), 3.6, 3.6);
}

void DrawMonitor(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  // Wide glyph: the grid is 24 units high and as wide as the box allows.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = box.height() / kGridUnits;
  const double width = box.width() / scale;
  painter.translate(box.topLeft());
  painter.scale(scale, scale);
  painter.setPen(QPen(ink.stroke, kStrokeUnits, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawRoundedRect(QRectF(1.5, 1.5, width - 3, 16), 2, 2);
  const double middle = width / 2;
  painter.drawLine(QPointF(middle, 17.5), QPointF(middle, 22.5));
  painter.drawLine(QPointF(middle - 6, 22.5), QPointF(middle + 6, 22.5));
  painter.setPen(QPen(ink.accent, kStrokeUnits, Qt::SolidLine, Qt::RoundCap));
  // The accent trend line's middle points are fractions of the width, so the line stretches with
  // the glyph.
  painter.drawLine(QPointF(6, 13), QPointF(width * 0.42, 8));
  painter.drawLine(QPointF(width * 0.42, 8), QPointF(width * 0.58, 11));
  painter.drawLine(QPointF(width * 0.58, 11), QPointF(width - 6, 6));
  painter.restore();
}

void DrawWave(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  // Two identical waves, 7 units apart. Each is a rise and a fall made of two cubic segments.
  for (const double y : {8.5, 15.5}) {
    QPainterPath wave;
    wave.moveTo(2, y + 1);
    wave.cubicTo(6, y - 5, 9, y - 5, 12, y);
    wave.cubicTo(15, y + 5, 18, y + 5, 22, y - 1);
    g.p().drawPath(wave);
  }
}

void DrawGlobe(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.p().drawEllipse(QPointF(12, 12), 9.5, 9.5);
  g.p().drawEllipse(QPointF(12, 12), 4.2, 9.5);
  g.p().drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
}

void DrawInfo(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.p().drawEllipse(QPointF(12, 12), 9.5, 9.5);
  g.p().drawLine(QPointF(12, 11), QPointF(12, 16.5));
  g.FillWith(ink.stroke);
  g.p().drawEllipse(QPointF(12, 7.5), 1.4, 1.4);
}

void DrawOpenFolder(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  Polyline(g.p(), {{3, 19}, {3, 5}, {9, 5}, {11, 7.5}, {19, 7.5}, {19, 10.5}});
  g.p().drawPolygon(Polygon({{3, 19}, {6.5, 10.5}, {22, 10.5}, {18.5, 19}}));
}

void DrawScanObject(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  // Viewfinder corners around a small object, crossed by the scan line.
  Polyline(g.p(), {{2, 7}, {2, 2}, {7, 2}});
  Polyline(g.p(), {{17, 2}, {22, 2}, {22, 7}});
  Polyline(g.p(), {{22, 17}, {22, 22}, {17, 22}});
  Polyline(g.p(), {{7, 22}, {2, 22}, {2, 17}});
  g.p().drawPolygon(Polygon({{12, 6}, {17, 8.7}, {17, 15.3}, {12, 18}, {7, 15.3}, {7, 8.7}}));
  Polyline(g.p(), {{7, 8.7}, {12, 11.4}, {17, 8.7}});
  g.p().drawLine(QPointF(12, 11.4), QPointF(12, 18));
  g.p().setPen(QPen(ink.accent, kStrokeUnits, Qt::SolidLine, Qt::RoundCap));
  g.p().drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
}

void DrawOfflineScan(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  // A recorded file above the turntable it came from.
  g.p().drawPolygon(Polygon({{7, 2}, {14, 2}, {17, 5}, {17, 14}, {7, 14}}));
  Polyline(g.p(), {{14, 2}, {14, 5}, {17, 5}});
  g.p().setPen(QPen(ink.accent, kStrokeUnits, Qt::SolidLine, Qt::RoundCap));
  g.p().drawLine(QPointF(9.5, 8.5), QPointF(14.5, 8.5));
  g.p().drawLine(QPointF(9.5, 11.5), QPointF(13, 11.5));
  // Back to the stroke pen after the accent text lines, for the turntable ellipse below.
  g.Stroke();
  g.p().drawEllipse(QPointF(12, 18.5), 10, 3.5);
  g.p().drawLine(QPointF(12, 14), QPointF(12, 15));
}

void DrawRetry(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  const QRectF circle(3, 3, 18, 18);
  // Qt arc angles are in sixteenths of a degree, counterclockwise from three o'clock. The arc
  // starts at 60 degrees and sweeps 300, leaving a gap between 0 and 60 degrees, and the arrowhead
  // sits at the arc's start, near (16.5, 4.2).
  g.p().drawArc(circle, 60 * 16, 300 * 16);
  Polyline(g.p(), {{16.6, 1.8}, {16.8, 6.7}, {21.6, 5.9}});
}

void DrawStopSquare(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.FillWith(ink.stroke);
  // Filled with the stroke colour and no pen.
  g.p().drawRoundedRect(QRectF(5, 5, 14, 14), 2.5, 2.5);
}

void DrawUndo(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  Polyline(g.p(), {{8, 4}, {3, 9}, {8, 14}});
  QPainterPath arc;
  arc.moveTo(3, 9);
  arc.lineTo(14, 9);
  arc.cubicTo(18.5, 9, 21, 12, 21, 15);
  arc.cubicTo(21, 18, 18.5, 21, 14, 21);
  arc.lineTo(10, 21);
  g.p().drawPath(arc);
}

void DrawRedo(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  painter.save();
  // Translating by twice the box centre and then scaling x by -1 maps x to 2cx - x. That mirrors
  // the undo glyph about the box's vertical midline while the box maps onto itself.
  painter.translate(box.center().x() * 2, 0);
  painter.scale(-1, 1);
  DrawUndo(painter, box, ink);
  painter.restore();
}

void DrawChevronRight(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  // The chevrons use a heavier 2.5-unit stroke, and the tick uses 2.6.
  g.Stroke(2.5);
  Polyline(g.p(), {{9, 5}, {16, 12}, {9, 19}});
}

void DrawChevronLeft(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.Stroke(2.5);
  Polyline(g.p(), {{15, 5}, {8, 12}, {15, 19}});
}

void DrawTick(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.Stroke(2.6);
  Polyline(g.p(), {{5.5, 12.5}, {10, 17}, {18.5, 7.5}});
}

void DrawSphere(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  // The gradient is centred up and to the left of the disc centre, fading from white to the accent
  // colour for a highlight. The pen stays the grid's stroke, so the disc is also outlined.
  QRadialGradient shade(QPointF(9, 8.5), 13);
  shade.setColorAt(0, QColor(255, 255, 255));
  shade.setColorAt(1, ink.accent);
  g.p().setBrush(shade);
  g.p().drawEllipse(QPointF(12, 12), 9.5, 9.5);
}

void DrawMeshGrid(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.Stroke(1.6);
  const QPointF a(12, 3), b(2.5, 20.5), c(21.5, 20.5);
  // The triangle of edge midpoints splits the outer triangle into four smaller ones.
  const QPointF ab = (a + b) / 2, ac = (a + c) / 2, bc = (b + c) / 2;
  g.p().drawPolygon(Polygon({a, b, c}));
  g.p().drawPolygon(Polygon({ab, ac, bc}));
}

void DrawColourDots(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  // When the accent equals the stroke, the three fixed colours give way to the stroke colour so
  // the glyph stays single-colour.
  const bool monochrome = ink.accent == ink.stroke;
  const QColor colours[3] = {QColor(0xE5, 0x48, 0x4D), QColor(0x22, 0xA0, 0x6B), QColor(0x23, 0x50, 0xE6)};
  const QPointF centres[3] = {{12, 6.5}, {6.5, 16}, {17.5, 16}};
  for (int i = 0; i < 3; ++i) {
    g.p().setPen(QPen(ink.stroke, 1.5));
    g.p().setBrush(monochrome ? ink.stroke : colours[i]);
    g.p().drawEllipse(centres[i], 4.3, 4.3);
  }
}

void DrawTurntable(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.p().drawEllipse(QPointF(12, 17), 10, 4);
  g.p().drawPolygon(Polygon({{12, 3}, {17, 5.7}, {17, 12.3}, {12, 15}, {7, 12.3}, {7, 5.7}}));
  Polyline(g.p(), {{7, 5.7}, {12, 8.4}, {17, 5.7}});
  g.p().drawLine(QPointF(12, 8.4), QPointF(12, 15));
  g.p().setPen(QPen(ink.accent, kStrokeUnits, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The platform ellipse is centred at y 17, and the accent arc's box at y 18.5. The arc from 200
  // to 340 degrees traces the lower front of the platform.
  g.p().drawArc(QRectF(1, 14, 22, 9), 200 * 16, 140 * 16);
}

void DrawCamera(QPainter& painter, const QRectF& box, const GlyphInk& ink) {
  Grid g(painter, box, ink);
  g.p().drawRoundedRect(QRectF(2, 7, 20, 12), 2.5, 2.5);
  Polyline(g.p(), {{8, 7}, {9.5, 4.5}, {14.5, 4.5}, {16, 7}});
  g.p().drawEllipse(QPointF(12, 13), 3.5, 3.5);
  g.FillWith(ink.accent);
  g.p().drawEllipse(QPointF(12, 13), 1.6, 1.6);
}

void DrawCube(QPainter& painter, const QRectF& box, const GlyphInk& ink, CubeFace face) {
  Grid g(painter, box, ink);
  // Oblique cube: front square, the back square up and to the right.
  const QPointF f0(3, 9), f1(15, 9), f2(15, 21), f3(3, 21);
  const QPointF b0(9, 3), b1(21, 3), b2(21, 15), b3(9, 15);
  QPolygonF filled;
  // kNone leaves filled empty, so no face is painted.
  switch (face) {
    case CubeFace::kNone:
      break;
    case CubeFace::kTop:
      filled = Polygon({f0, b0, b1, f1});
      break;
    case CubeFace::kBottom:
      filled = Polygon({f3, b3, b2, f2});
      break;
    case CubeFace::kFront:
      filled = Polygon({f0, f1, f2, f3});
      break;
    case CubeFace::kBack:
      filled = Polygon({b0, b1, b2, b3});
      break;
    case CubeFace::kRight:
      filled = Polygon({f1, b1, b2, f2});
      break;
    case CubeFace::kLeft:
      filled = Polygon({f0, b0, b3, f3});
      break;
  }
  // The face is filled before any edge is drawn, so the edges lie on top of it.
  if (!filled.isEmpty()) {
    QColor fill = ink.accent;
    g.FillWith(fill);
    g.p().drawPolygon(filled);
  }
  // Hidden edges thin and dashed, visible edges in the glyph stroke.
  g.p().setPen(QPen(ink.stroke, 1.2, Qt::DashLine, Qt::RoundCap));
  g.p().setBrush(Qt::NoBrush);
  g.p().drawLine(b3, b0);
  g.p().drawLine(b3, b2);
  g.p().drawLine(b3, f3);
  // Visible edges use 1.8 units, slightly under the default stroke.
  g.Stroke(1.8);
  g.p().drawPolygon(Polygon({f0, f1, f2, f3}));
  Polyline(g.p(), {f0, b0, b1, f1});
  Polyline(g.p(), {b1, b2, f2});
}

void DrawSizedObject(QPainter& painter, const QRectF& box, const GlyphInk& ink, double objectScale) {
  Grid g(painter, box, ink);
  g.p().drawEllipse(QPointF(12, 19.5), 10.5, 2.8);
  // An upright cube seen from above, standing on the turntable.
  const double half = 3 + 4.5 * objectScale;
  const double base = 19.5, rise = half * 0.55;
  const QPointF bottom(12, base), left(12 - half, base - rise), right(12 + half, base - rise);
  const QPointF up(0, -1.6 * half);
  const QPointF centre = bottom - QPointF(0, 2 * rise);
  g.FillWith(ink.accent);
  // The filled silhouette is the outline of the whole cube. The outline and the lines after it
  // mark the top face's front edges and the front vertical edge.
  g.p().drawPolygon(Polygon({left, bottom, right, right + up, centre + up, left + up}));
  g.Stroke(1.6);
  g.p().drawPolygon(Polygon({left, bottom, right, right + up, centre + up - QPointF(0, 0), left + up}));
  Polyline(g.p(), {left + up, bottom + up, right + up});
  g.p().drawLine(bottom, bottom + up);
}

}  // namespace guiart

// The glyphs of the GUI: one style of 2-px rounded strokes, drawn on a grid
// 24 units high that is scaled to the glyph's box.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace guiart {

struct GlyphInk {
  QColor stroke;  // outlines
  QColor accent;  // highlighted parts (a cube's chosen face, a scan line)
};

using GlyphPainter = void (*)(QPainter& painter, const QRectF& box, const GlyphInk& ink);

// Cube faces the view presets show in the accent colour.
enum class CubeFace { kNone, kTop, kBottom, kFront, kBack, kRight, kLeft };

void DrawHouse(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawTrayDown(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawBladeCube(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawRuler(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawEye(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawMonitor(QPainter& painter, const QRectF& box, const GlyphInk& ink);  // box wider than high
void DrawWave(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawGlobe(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawInfo(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawOpenFolder(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawScanObject(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawOfflineScan(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawRetry(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawStopSquare(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawUndo(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawRedo(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawChevronRight(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawChevronLeft(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawTick(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawSphere(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawMeshGrid(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawColourDots(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawTurntable(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawCamera(QPainter& painter, const QRectF& box, const GlyphInk& ink);
void DrawCube(QPainter& painter, const QRectF& box, const GlyphInk& ink, CubeFace face);
// An object on a turntable; `objectScale` 0..1 sets the object's size.
void DrawSizedObject(QPainter& painter, const QRectF& box, const GlyphInk& ink, double objectScale);

}  // namespace guiart

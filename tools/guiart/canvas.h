// Image helpers shared by the recipes: blank canvases and glyph layers that
// are centred on their ink.
#pragma once

#include <QImage>
#include <QRectF>

#include "glyphs.h"

namespace guiart {

// A transparent premultiplied ARGB canvas.
QImage NewCanvas(int width, int height);

// A width x height layer holding one glyph drawn in `glyphBox`, shifted by
// whole pixels so that the box of its non-transparent pixels is centred.
QImage CentredGlyphLayer(int width, int height, const QRectF& glyphBox, GlyphPainter glyph,
                         const GlyphInk& ink);

// Draws `layer` onto `target` with its centre on the target's centre (the
// size difference must be even for a pixel-exact copy).
void DrawCentred(QImage& target, const QImage& layer);

// Smallest rectangle holding every pixel whose alpha is above zero.
QRect InkBox(const QImage& image);

}  // namespace guiart

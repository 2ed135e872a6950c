#pragma once

// 2D marks over the 3D view in window pixels (origin bottom left): the
// tools' cross, the split tool's rectangle and the measure tool's line. Main thread, OpenGL context
// current; each leaves the depth test on.

// A cross of half size halfSize about (x, y) in colour (r, g, b).
void DrawCrossMarker(float x, float y, int halfSize, unsigned char r, unsigned char g, unsigned char b);

// The outline of the rectangle with corners (x1, y1) and (x2, y2) as points
// one pixel apart, in colour (r, g, b).
void DrawSelectionRect(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                       unsigned char b);

// The straight line from (x1, y1) to (x2, y2) in colour (r, g, b).
void DrawMeasureLine(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                     unsigned char b);

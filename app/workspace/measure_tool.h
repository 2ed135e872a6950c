#pragma once

// The measure tool's label: the length of the dragged line in millimetres
// at the view's scale. Main thread, OpenGL context current.
#include <string>

// The label's text: value with one decimal and " mm", a decimal point
// whatever the locale.
std::string MeasureLabelText(double value);

// Labels the line from (x1, y1) to (x2, y2) (window pixels, origin top left)
// with its length at zoom, in blue beside its middle. A line of length 0
// draws nothing. Zoom 0 counts one millimetre per pixel.
void DrawMeasureLabel(float x1, float y1, float x2, float y2, double zoom);

// Where the label of that line goes (x, y, z); the label text's value.
struct MeasureLabel {
  float position[3];
  float millimetres;
};
MeasureLabel PlaceMeasureLabel(float x1, float y1, float x2, float y2, double zoom);

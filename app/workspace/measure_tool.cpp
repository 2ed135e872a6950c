// The measure tool's label.
#include "workspace/measure_tool.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "shell/drawing_2d.h"
#include "shell/gl_text.h"
#include "shell/startup.h"
#include "workspace/view_projection.h"

namespace {

constexpr float kLabelOffset = 10;  // pixels beside the line's middle
constexpr int kLabelFontHeight = 24;
constexpr int kLabelFontWeight = 700;
constexpr unsigned char kLabelBlue[3] = {0, 0, 255};

}  // namespace

std::string MeasureLabelText(double value) {
  char digits[64];
  const auto end = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, 1).ptr;
  return std::string(digits, end) + " mm";
}

MeasureLabel PlaceMeasureLabel(float x1, float y1, float x2, float y2, double zoom) {
  // Millimetres per pixel from the projection the view is drawn with, so the
  // label agrees with the mesh (1/zoom for an even window width).
  const float perPixel =
      static_cast<float>(zoom) == 0.0f ? 1.0f : static_cast<float>(ViewUnitsPerPixel(zoom));
  const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  MeasureLabel label{{(std::fabs(x1) + std::fabs(x2)) / 2, (std::fabs(y1) + std::fabs(y2)) / 2, 0},
                     length * perPixel};
  if (x2 != x1) {
    const bool rising = y2 - y1 >= 0;
    const bool rightwards = x2 > x1;
    label.position[1] += rising == rightwards ? -kLabelOffset : kLabelOffset;
  }
  return label;
}

void DrawMeasureLabel(float x1, float y1, float x2, float y2, double zoom) {
  MeasureLabel label = PlaceMeasureLabel(x1, y1, x2, y2, zoom);
  if (!(label.millimetres > 0)) {
    return;
  }
  const std::string text = MeasureLabelText(label.millimetres);
  SetGlFont(kLabelFontHeight, kLabelFontWeight, L"Times New Roman");
  DrawGlText(deviceContext, orthoBoxes["text"], std::wstring(text.begin(), text.end()), kLabelBlue,
             label.position);
}

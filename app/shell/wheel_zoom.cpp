#include "wheel_zoom.h"

#include <algorithm>
#include <cstdint>

#include "input_state.h"
#include "tarvel3d.h"

namespace {

constexpr double kZoomStep = 0.8;

}  // namespace

void OnMouseWheel(WPARAM wParam, LPARAM) {
  // The delta is the high word, so the sign of the whole 32 bits is its sign.
  const int wheel = static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam));
  const int x = static_cast<int>(dragPosition.x);
  const int y = static_cast<int>(dragPosition.y);
  if (MeshNum > 0) {
    const double before = ScaleObj;
    ScaleObj =
        std::clamp(wheel > 0 ? ScaleObj / kZoomStep : ScaleObj * kZoomStep, kMinViewZoom, kMaxViewZoom);
    // It picks at this zoom and at the step's zoom before to keep the picked
    // triangle in place; at a bound the zoom did not change, and that
    // correction would pan the view by a step that never happened.
    if (ScaleObj != before) {
      SpecificPointScale(x, y, aftersel_mousex, aftersel_mousey, wheel, seltri_scale);
    }
  }
  aftersel_mousex = x;
  aftersel_mousey = y;
}

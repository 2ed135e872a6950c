#include "gui_resources.h"
#include "page_drawing.h"
#include "page_quads.h"
#include "preview_cells.h"

namespace {

constexpr int kDepth = -4994;
constexpr int kWarningImages = 3;
// One warning cycle: frames 0..25 the first image, 26..50 the second, the
// rest of 100 the third.
constexpr int kFirstImageFrames = 26;
constexpr int kSecondImageEnd = 51;
constexpr int kCycleFrames = 100;
constexpr int kMissingState = 4;

// The centre of the camera preview: 156 x 144, 80 pixels above the window
// centre.
QuadRect IndicatorQuad() {
  const PageFrame f = CurrentPageFrame();
  return {f.halfW - 78, f.halfH + 152, f.halfW + 78, f.halfH + 8};
}

}  // namespace

void DrawDistanceWarning(std::vector<GLuint> images) {
  if (images.size() != kWarningImages) return;
  const int frame = warningCycleCounter;
  const int image = frame < kFirstImageFrames ? 0 : frame < kSecondImageEnd ? 1 : 2;
  DrawPageQuad(images[image], IndicatorQuad(), kDepth);
  warningCycleCounter = frame + 1 == kCycleFrames ? 0 : frame + 1;
}

void DrawMissIndicator() {
  DrawPageQuad(fixedTextures.objectMissing, IndicatorQuad(), kDepth);
  distanceIndicatorState = kMissingState;
}

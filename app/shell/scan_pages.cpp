#include "app_config.h"
#include "gui_resources.h"
#include "page_drawing.h"
#include "page_quads.h"
#include "preview_cells.h"
#include "startup.h"

namespace {

constexpr int kBackgroundDepth = -5000;
constexpr int kButtonDepth = -4995;
// The pushed size images lie in front of the size buttons.
constexpr int kChoiceDepth = -4994;

enum Look { kNormal, kHover, kPushed };

void DrawSetUpPage(const PageFrame& f) {
  DrawPageQuad(fixedTextures.start, {f.halfW - 58, 248, f.halfW + 58, 132}, kButtonDepth);
  const QuadRect medium = {f.halfW - 538, f.halfH + 101, f.halfW - 316, f.halfH + 59};
  const QuadRect large = {f.halfW - 509, f.halfH + 26, f.halfW - 319, f.halfH - 16};
  DrawPageQuad(fixedTextures.mediumSize[kNormal], medium, kButtonDepth);
  DrawPageQuad(fixedTextures.largeSize[kNormal], large, kButtonDepth);
  // The small size has no button: only its pushed image shows the choice,
  // and not with the QS10, which has no small set-up.
  if (sizeModeName == "small" && cameraDeviceName != "QS10")
    DrawPageQuad(fixedTextures.smallSizePushed, {f.halfW - 507, f.halfH + 176, f.halfW - 317, f.halfH + 134},
                 kChoiceDepth);
  if (sizeModeName == "medium") DrawPageQuad(fixedTextures.mediumSize[kPushed], medium, kChoiceDepth);
  if (sizeModeName == "large") DrawPageQuad(fixedTextures.largeSize[kPushed], large, kChoiceDepth);

  const QuadRect hd = {f.halfW + 322, f.halfH + 176, f.halfW + 562, f.halfH + 134};
  const QuadRect vga = {f.halfW + 322, f.halfH + 26, f.halfW + 562, f.halfH - 16};
  DrawPageQuad(fixedTextures.resolution1280[kNormal], hd, kButtonDepth);
  DrawPageQuad(fixedTextures.resolution640[kNormal], vga, kButtonDepth);
  if (resolutionName == "1280x720") DrawPageQuad(fixedTextures.resolution1280[kPushed], hd, kButtonDepth);
  if (resolutionName == "640x480") DrawPageQuad(fixedTextures.resolution640[kPushed], vga, kButtonDepth);
  // No lost tracking carries over into the next scan.
  if (!lastFrameTracked) lastFrameTracked = true;
}

}  // namespace

void DrawScanPages() {
  const int page = currentPage;
  if (page != 2 && page != 3) return;
  const PageFrame f = CurrentPageFrame();
  DrawPageQuad(fixedTextures.scanBackground, {0, f.H, f.W, 0}, kBackgroundDepth);
  if (page == 2) {
    DrawSetUpPage(f);
    return;
  }
  DrawPageQuad(fixedTextures.stop, {f.halfW - 203, 248, f.halfW - 87, 132}, kButtonDepth);
  DrawPageQuad(fixedTextures.retry, {f.halfW + 87, 248, f.halfW + 203, 132}, kButtonDepth);
}

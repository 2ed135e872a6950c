/*
 * Draws the index page, only while currentPage is 1: a background quad over the whole window, then
 * five round buttons through DrawPageButton, each given a name and a radius, and finally a reset
 * of distanceIndicatorState.
 */
#include "gui_resources.h"
#include "page_drawing.h"
#include "page_quads.h"
#include "preview_cells.h"

namespace {
constexpr int kDepth = -4995;
// The large buttons' quads are 176 pixels wide (e.g. halfW + 331 to halfW + 507), twice this
// radius; the small ones are 116 wide with radius 57.
constexpr float kLargeRadius = 88;
constexpr float kSmallRadius = 57;
}  // namespace

void DrawIndexPage() {
  if (currentPage != 1) return;
  const PageFrame f = CurrentPageFrame();
  DrawPageQuad(TextureOf(indexTextures, "Tarvel3Dpro_index.png"), {0, f.H, f.W, 0}, kDepth);
  DrawPageButton(TextureOf(indexTextures, "OfflineScan.png"), {f.halfW + 331, 389, f.halfW + 507, 213},
                 kDepth, "offlinescan", kLargeRadius);
  // The Scan button shows the start texture ("Scan.png" of the language).
  DrawPageButton(fixedTextures.start, {f.halfW + 131, 389, f.halfW + 307, 213}, kDepth, "scan", kLargeRadius);
  DrawPageButton(TextureOf(indexTextures, "Language.png"), {f.halfW - 460, 358, f.halfW - 344, 242}, kDepth,
                 "language", kSmallRadius);
  DrawPageButton(TextureOf(indexTextures, "About.png"), {f.halfW - 281, 358, f.halfW - 165, 242}, kDepth,
                 "about", kSmallRadius);
  DrawPageButton(TextureOf(indexTextures, "open.png"), {f.halfW - 58, 358, f.halfW + 58, 242}, kDepth,
                 "input", kSmallRadius);
  // Reset on every frame the index page is drawn.
  distanceIndicatorState = 0;
}

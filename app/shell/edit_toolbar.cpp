/*
 * Draws the edit page's resting toolbar, and only while currentPage is 4. The background goes
 * behind everything. Home and save are drawn, undo and redo in their enabled or disabled look, and
 * the tool and popup buttons follow. While the comparison is in its distances phase, the colour
 * bar and its labels are drawn too. Split and Measure show their pushed image while editMode
 * selects them.
 */
#include <algorithm>

#include "comparison_state.h"
#include "gui_resources.h"
#include "input_state.h"
#include "mesh_history.h"
#include "page_drawing.h"
#include "page_quads.h"
#include "preview_cells.h"

namespace {

constexpr int kBackgroundDepth = -4995;
constexpr int kToolbarDepth = 4995;
constexpr int kDistancesPhase = 6;
constexpr int kLabelPitch = 125;

// The comparison's colour bar and its value labels (given lower edge first).
void DrawColourBar(const PageFrame& f) {
  DrawPageQuad(colorbarTexture, {f.W - 150, f.H - 650, f.W - 100, f.H - 150}, kToolbarDepth);
  // labelCount is capped at kColorbarLabelCount, so labelTextures is never read past that count; a
  // labelCount of zero or below draws no label.
  const int labels = std::min(labelCount, kColorbarLabelCount);
  // Each label sits kLabelPitch pixels above the one before: label 0 spans y H − 663 to H − 638,
  // and label 1 spans H − 538 to H − 513.
  for (int i = 0; i < labels; ++i)
    DrawPageQuad(labelTextures[i],
                 {f.W - 300, f.H - 663 + kLabelPitch * i, f.W - 150, f.H - 638 + kLabelPitch * i},
                 kToolbarDepth);
}

}  // namespace

void DrawEditToolbar() {
  if (currentPage != 4) return;
  const PageFrame f = CurrentPageFrame();
  const int t = f.halfH + f.H / 4;
  DrawPageQuad(fixedTextures.editBackground, {0, f.H, f.W, 0}, kBackgroundDepth);
  DrawPageQuad(fixedTextures.home, {102, f.H - 18, 138, f.H - 52}, kToolbarDepth);
  DrawPageQuad(fixedTextures.save[0], {202, f.H - 18, 238, f.H - 52}, kToolbarDepth);
  if (comparisonPhase == kDistancesPhase) DrawColourBar(f);
  // Reset on every frame the edit page is drawn.
  distanceIndicatorState = 0;

  auto edit = [](const char* image) { return TextureOf(editTextures, image); };
  DrawPageQuad(edit(historyIndex > 0 ? "prev_step.png" : "prev_step_disable.png"),
               {f.W - 194, f.H - 23, f.W - 166, f.H - 47}, kToolbarDepth);
  // Redo looks enabled while historyIndex < historyCount, just as undo looks enabled while
  // historyIndex > 0.
  DrawPageQuad(edit(historyIndex < historyCount ? "next_step.png" : "next_step_disable.png"),
               {f.W - 94, f.H - 23, f.W - 66, f.H - 47}, kToolbarDepth);
  DrawPageQuad(edit(editMode == kEditModeSplit ? "split_push.png" : "split.png"), {103, t + 17, 137, t - 17},
               kToolbarDepth);
  DrawPageQuad(edit(editMode == kEditModeMeasure ? "measure_push.png" : "measure.png"),
               {103, t - 82, 137, t - 116}, kToolbarDepth);
  DrawPageQuad(edit("view_button.png"), {103, t - 181, 137, t - 215}, kToolbarDepth);
  DrawPageQuad(edit("display.png"), {100, t - 284, 140, t - 310}, kToolbarDepth);
  DrawPageQuad(edit("smooth.png"), {102, t - 378, 138, t - 414}, kToolbarDepth);
}

// The edit page's popups: View with its seven presets, Display with its
// three switches, Smooth with its slider.
#include <iostream>

#include "editor_settings.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "input_state.h"
#include "page_button_blocks.h"
#include "platform/embedded_resources.h"
#include "smooth_slider.h"
#include "tarvel3d.h"
#include "view_presets.h"

namespace {

struct ViewItem {
  const char* image;
  const char* pushedImage;
  const char* command;
  int x1;  // the quad is (x1, t - 175, x1 + 46, t - 221)
  void (*preset)(double m[9]);
};

const ViewItem kViewItems[] = {
    {"default.png", "default_push.png", "view_default", 167, &SetViewFront},
    {"top.png", "top_push.png", "view_top", 237, &SetViewTop},
    {"bot.png", "bot_push.png", "view_bottom", 307, &SetViewBottom},
    {"front.png", "front_push.png", "view_front", 377, &SetViewFront},
    {"back.png", "back_push.png", "view_back", 447, &SetViewBack},
    {"right.png", "right_push.png", "view_right", 517, &SetViewRight},
    {"left.png", "left_push.png", "view_left", 587, &SetViewLeft},
};
QuadRect ViewItemQuad(const ViewItem& item, int t) { return {item.x1, t - 175, item.x1 + 46, t - 221}; }

struct DisplayItem {
  const char* image;
  const char* pushedImage;
  const char* command;
  int x1;  // the quad is (x1, t - 274, x1 + 46, t - 320)
};

const DisplayItem kSurfaceItem = {"surface_button.png", "surface_push_button.png", "display_surface", 167};
const DisplayItem kMeshItem = {"mesh_button.png", "mesh_push_button.png", "display_mesh", 237};
const DisplayItem kColourItem = {"display_color_button.png", "display_color_push_button.png", "display_color",
                                 307};
QuadRect DisplayItemQuad(const DisplayItem& item, int t) { return {item.x1, t - 274, item.x1 + 46, t - 320}; }

const QuadRect kSmoothQuad = {94, -370, 146, -422};

void SaveSettings() { Act("SaveEditorSettings", pageActions.saveEditorSettings); }

void DrawViewPopup(int t) {
  DrawButtonImage(TextureOf(editTextures, "view_push_button.png"), FromT({94, -172, 146, -224}, t),
                  kToolbarDepth);
  for (const ViewItem& item : kViewItems)
    DrawButtonImageWithCursor(TextureOf(editTextures, item.image), ViewItemQuad(item, t), kToolbarDepth,
                              item.command, 25);
}

void DrawDisplayPopup(int t) {
  DrawButtonImage(TextureOf(editTextures, "display_push.png"), FromT({94, -271, 146, -323}, t),
                  kToolbarDepth);
  for (const DisplayItem* item : {&kSurfaceItem, &kMeshItem, &kColourItem})
    DrawButtonImageWithCursor(TextureOf(editTextures, item->image), DisplayItemQuad(*item, t), kToolbarDepth,
                              item->command, 29);
}

// The presets keep the click: held, the view is set again every frame.
void ProcessViewItems(int t) {
  for (const ViewItem& item : kViewItems) {
    if (!ReadFlag(editHover, item.image) || !clickPending) continue;
    DrawButtonImage(TextureOf(editTextures, item.pushedImage), ViewItemQuad(item, t), kToolbarDepth);
    item.preset(CameraRotate);
  }
}

bool DisplayItemClicked(const DisplayItem& item, int t) {
  if (!ReadFlag(editHover, item.image) || !clickPending) return false;
  clickPending = false;
  DrawButtonImage(TextureOf(editTextures, item.pushedImage), DisplayItemQuad(item, t), kToolbarDepth);
  return true;
}

// A switch's marker is a disc while its display mode is on.
void ProcessDisplayItems(int t) {
  if (DisplayItemClicked(kSurfaceItem, t)) {
    Editor.CheckSurface = !Editor.CheckSurface;
    SaveSettings();
    WriteButtonState(kSurfaceItem.command, Editor.CheckSurface ? 2 : 0);
  }
  if (DisplayItemClicked(kMeshItem, t)) {
    Editor.CheckLine = !Editor.CheckLine;
    SaveSettings();
    WriteButtonState(kMeshItem.command, Editor.CheckLine ? 2 : 0);
  }
  if (DisplayItemClicked(kColourItem, t)) {
    // Lighting is on exactly when vertex colours are off.
    Editor.CheckLight = Editor.CheckColor;
    Editor.CheckColor = !Editor.CheckColor;
    WriteButtonState(kColourItem.command, Editor.CheckColor ? 2 : 0);
    SaveSettings();
  }
}

// Opening Smooth selects the smoothing brush; closing it leaves the brush.
void ProcessSmoothButton(int t) {
  if (!ReadFlag(editHover, "smooth.png")) return;
  if (!clickPending) {
    DrawButtonImage(TextureOf(editTextures, "smooth_hover.png"), FromT(kSmoothQuad, t), kToolbarDepth);
    DrawEditTooltip(L"Smooth", 500, 431);
    return;
  }
  clickPending = false;
  const bool open = !ReadFlag(editPopupOpen, "smooth.png");
  WriteFlag(editPopupOpen, "smooth.png", open);
  WriteFlag(editPopupOpen, "view_button.png", false);
  WriteFlag(editPopupOpen, "display.png", false);
  SendCommand(open ? kSmoothBrushCommand : kLeaveToolCommand);
}

// Width of the English "scroll_bar.png" (0 when the pack lacks it); looked
// up without inserting into the pack.
int ScrollBarWidth() {
  const auto entry = imagePackEn.find("scroll_bar.png");
  return entry == imagePackEn.end() ? 0 : entry->second.width;
}

// The popup saves every frame, so Editor.SmoothTimes follows the knob (the
// save writes nothing while the knob stays).
void DrawSmoothPopup(int t, int barWidth) {
  Act("SetCursorResource", pageActions.setCursorResource, unsigned{kBrushCursorPicture});
  DrawButtonImage(TextureOf(editTextures, "smooth_push.png"), FromT(kSmoothQuad, t), kToolbarDepth);
  const SmoothSlider& s = smoothSlider;
  DrawButtonImage(s.barTexture, {400 - barWidth / 2, t - 393, barWidth / 2 + 400, t - 399}, kToolbarDepth);
  DrawButtonImage(s.knobTexture, {s.knobX - 16, t - 380, s.knobX + 16, t - 412}, kToolbarFrontDepth);
  SaveSettings();
}

// The knob follows the mouse while the button is held strictly inside the
// bar; the click stays pending.
void DragSlider(int barWidth) {
  if (!ReadFlag(editHover, "scroll_bar.png") || !ReadFlag(editPopupOpen, "smooth.png") || !clickPending)
    return;
  const double x = dragPosition.x;
  const double half = 0.5 * barWidth;
  if (!(x > kSmoothSliderCentreX - half && x < half + kSmoothSliderCentreX)) return;
  smoothSlider.knobX = static_cast<int>(x);
  smoothSlider.knobY = static_cast<int>(dragPosition.y);
  smoothSlider.knobOffset = smoothSlider.knobX - smoothSlider.left;
  std::cout << "bar ui event:" << smoothSlider.knobOffset << std::endl;
}

}  // namespace

void ProcessEditPopupButtons() {
  const int t = iHeight / 2 + iHeight / 4;
  if (ReadFlag(editPopupOpen, "view_button.png")) DrawViewPopup(t);
  if (ReadFlag(editPopupOpen, "display.png")) DrawDisplayPopup(t);
  ProcessViewItems(t);
  ProcessDisplayItems(t);
  ProcessSmoothButton(t);
  const int barWidth = ScrollBarWidth();
  if (ReadFlag(editPopupOpen, "smooth.png") && currentPage == 4) DrawSmoothPopup(t, barWidth);
  DragSlider(barWidth);
}

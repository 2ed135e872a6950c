// The edit page's buttons, popups and slider, run through the recorder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_config.h"
#include "editor_settings.h"
#include "fixed_hover.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "input_state.h"
#include "mesh_history.h"
#include "page_button_recorder.h"
#include "platform/dialogs.h"
#include "platform/embedded_resources.h"
#include "platform/messages.h"
#include "smooth_slider.h"
#include "tarvel3d.h"
#include "ui_text_table.h"
#include "view_presets.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Short name for kT, the y reference that the toolbar rectangles below are offset from. In those
// rectangles the second value lies above the fourth, as in {94, t + 26, 146, t - 26}.
constexpr int t = kT;

class EditPageButtons : public PageButtonTest {
 protected:
  void SetUp() override {
    PageButtonTest::SetUp();
    // Page 4 is the page these tests drive. The Home test expects it to stay 4 when the mesh is
    // kept and to become 1 when the workspace is left.
    currentPage = 4;
  }
};

// One click case: image is the hovered button, activeTool is written to both activeTool and
// editMode, and log is the exact list the frame must record.
struct ToolCase {
  const char* image;
  int activeTool;
  std::vector<std::string> log;
};

// A click on the active tool's button only leaves the tool; otherwise the
// popups close, the tool is left and the button's tool starts.
TEST_F(EditPageButtons, SplitAndMeasureStartOrLeaveTheirTool) {
  // The push looks sit 1 pixel inside the hover rectangle on each side (93..147 becomes 94..146).
  // Measure is one toolbar step of 99 lower than Split: t + 26 - 99 = t - 73.
  const std::string splitPush = Draw("split_push.png", {94, t + 26, 146, t - 26}, 4995);
  const std::string measurePush = Draw("measure_push.png", {94, t - 73, 146, t - 125}, 4995);
  // From these cases, 16 is Split's tool and 17 is Measure's. A click on the button of the tool
  // already active logs only Command(40157), while any other active tool, or -1 for none, runs the
  // full switch.
  const ToolCase cases[] = {
      {"split.png", 16, {Command(40157)}},
      {"split.png", 17, {"ResetPopupButtons", Command(40157), splitPush, Command(40185)}},
      {"split.png", -1, {"ResetPopupButtons", Command(40157), splitPush, Command(40185)}},
      {"measure.png", 17, {Command(40157)}},
      {"measure.png", 16, {"ResetPopupButtons", Command(40157), measurePush, Command(40192)}},
      {"measure.png", -1, {"ResetPopupButtons", Command(40157), measurePush, Command(40192)}},
  };
  for (const ToolCase& c : cases) {
    // SetUp is run again for each case so that flags, hover state and the click left by the
    // previous case do not leak into this one.
    SetUp();
    activeTool = editMode = c.activeTool;
    // The Smooth popup is opened only in the no-tool case, but the check at the end of the loop
    // expects it closed after every click.
    WriteFlag(editPopupOpen, "smooth.png", c.activeTool == -1);
    WriteFlag(editHover, c.image, true);
    clickPending = true;
    EXPECT_THAT(Frame(), ElementsAreArray(c.log)) << c.image << " " << c.activeTool;
    // The button consumes the click, so the next frame will not handle it again.
    EXPECT_FALSE(clickPending);
    EXPECT_FALSE(ReadFlag(editPopupOpen, "smooth.png"));
  }
}

TEST_F(EditPageButtons, ToolbarHoverLooksAndTooltips) {
  // 6 pixels lower than H/2 - H/4 + d, clear of the button's images.
  const float labelY = kH / 2 - kH / 4 + 6;
  WriteFlag(editHover, "split.png", true);
  // With Split's tool active, hovering shows the pushed ring rather than the hover image.
  editMode = 16;
  // Split's label is logged with 700 where Display's and Smooth's are logged with 500. The labels
  // step by the toolbar spacing of 99: 35 + 3 * 99 = 332 for Display, and 332 + 99 = 431 for
  // Smooth.
  EXPECT_THAT(Frame(), ElementsAre(Ring("split_push.png", {93, t + 27, 147, t - 27}, 4995, 1, 27),
                                   Text(L"Split", 20, 700, 100, labelY + 35, -4998)));
  editMode = 0;
  EXPECT_THAT(Frame(), ElementsAre(Draw("split_hover.png", {93, t + 27, 147, t - 27}, 4995),
                                   Text(L"Split", 20, 700, 100, labelY + 35, -4998)));
  WriteFlag(editHover, "split.png", false);
  WriteFlag(editHover, "display.png", true);
  // Two buttons hovered at once each draw their hover look and label, in toolbar order.
  WriteFlag(editHover, "smooth.png", true);
  EXPECT_THAT(Frame(), ElementsAre(Draw("display_hover.png", {94, t - 271, 146, t - 323}, 4995),
                                   Text(L"Display", 20, 500, 100, labelY + 332, -4998),
                                   Draw("smooth_hover.png", {94, t - 370, 146, t - 422}, 4995),
                                   Text(L"Smooth", 20, 500, 100, labelY + 431, -4998)));
}

// View, Display and Smooth: exactly one popup is open; Smooth selects the
// brush when it opens and leaves it when it closes.
TEST_F(EditPageButtons, PopupButtonsToggleAndCloseTheOthers) {
  WriteFlag(editHover, "view_button.png", true);
  clickPending = true;
  // Opening View is checked only for Command(40157) among the logged lines, not for the exact log.
  EXPECT_THAT(Frame(), testing::Contains(Command(40157)));
  EXPECT_TRUE(ReadFlag(editPopupOpen, "view_button.png"));
  WriteFlag(editHover, "view_button.png", false);

  WriteFlag(editHover, "smooth.png", true);
  clickPending = true;
  // Opening Smooth logs Command(40082) and closes View, so at most one popup is open.
  EXPECT_THAT(Frame(), testing::Contains(Command(40082)));
  EXPECT_FALSE(ReadFlag(editPopupOpen, "view_button.png"));
  EXPECT_TRUE(ReadFlag(editPopupOpen, "smooth.png"));
  // A second click on the open Smooth button closes it, and that frame logs nothing but
  // Command(40157).
  clickPending = true;
  EXPECT_THAT(Frame(), ElementsAre(Command(40157)));
  EXPECT_FALSE(ReadFlag(editPopupOpen, "smooth.png"));

  WriteFlag(editHover, "smooth.png", false);
  WriteFlag(editHover, "display.png", true);
  clickPending = true;
  // The log is ignored here; only the popup flag is checked.
  Frame();
  EXPECT_TRUE(ReadFlag(editPopupOpen, "display.png"));
}

TEST_F(EditPageButtons, OpenPopupsDrawTheirItemsWithMarkers) {
  WriteFlag(editPopupOpen, "display.png", true);
  // State 2 gives the surface item the marker argument 2, while the items without a written state
  // draw with 0.
  WriteButtonState("display_surface", 2);
  // Display's items are 46 pixels wide and 70 apart (167, 237, 307). Each sits 3 pixels inside the
  // button's height, from t - 274 to t - 320 against t - 271 to t - 323.
  EXPECT_THAT(Frame(),
              ElementsAre(Draw("display_push.png", {94, t - 271, 146, t - 323}, 4995),
                          Ring("surface_button.png", {167, t - 274, 213, t - 320}, 4995, 2, 29),
                          Ring("mesh_button.png", {237, t - 274, 283, t - 320}, 4995, 0, 29),
                          Ring("display_color_button.png", {307, t - 274, 353, t - 320}, 4995, 0, 29)));
  WriteFlag(editPopupOpen, "display.png", false);
  WriteFlag(editPopupOpen, "view_button.png", true);
  const std::vector<std::string> log = Frame();
  // Eight lines: the View push button plus seven items at x = 167 + 70 * k. The last item,
  // left.png, is at k = 6, so x = 587.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0], Draw("view_push_button.png", {94, t - 172, 146, t - 224}, 4995));
  EXPECT_EQ(log[7], Ring("left.png", {587, t - 175, 633, t - 221}, 4995, 0, 25));
}

// Colours off turn the light on and the other way round; the marker is a
// disc while a mode is on.
TEST_F(EditPageButtons, DisplaySwitchesToggleTheirSettings) {
  WriteFlag(editHover, "display_color_button.png", true);
  Editor.CheckColor = true;
  Editor.CheckLight = false;
  clickPending = true;
  // A toggle logs its push look followed by SaveEditorSettings.
  EXPECT_THAT(Frame(), ElementsAre(Draw("display_color_push_button.png", {307, t - 274, 353, t - 320}, 4995),
                                   "SaveEditorSettings"));
  EXPECT_FALSE(Editor.CheckColor);
  EXPECT_TRUE(Editor.CheckLight);
  // The colour switch's state follows CheckColor: 0 when turned off, 2 when turned back on.
  EXPECT_EQ(ReadButtonState("display_color"), 0);
  EXPECT_FALSE(clickPending);
  clickPending = true;
  Frame();
  EXPECT_TRUE(Editor.CheckColor);
  EXPECT_FALSE(Editor.CheckLight);
  EXPECT_EQ(ReadButtonState("display_color"), 2);

  WriteFlag(editHover, "display_color_button.png", false);
  WriteFlag(editHover, "surface_button.png", true);
  // Surface and mesh are hovered together to show that only one switch acts per click.
  WriteFlag(editHover, "mesh_button.png", true);
  Editor.CheckSurface = true;
  Editor.CheckLine = false;
  clickPending = true;
  Frame();  // the surface switch consumes the click
  EXPECT_FALSE(Editor.CheckSurface);
  EXPECT_EQ(ReadButtonState("display_surface"), 0);
  // The mesh switch never saw the click, so CheckLine is unchanged.
  EXPECT_FALSE(Editor.CheckLine);
  WriteFlag(editHover, "surface_button.png", false);
  clickPending = true;
  Frame();
  EXPECT_TRUE(Editor.CheckLine);
  // Once surface is no longer hovered, the next click reaches the mesh switch and its state
  // becomes 2.
  EXPECT_EQ(ReadButtonState("display_mesh"), 2);
}

// A held preset is applied again every frame; the click stays pending.
TEST_F(EditPageButtons, HeldViewItemAppliesItsPresetEveryFrame) {
  WriteFlag(editHover, "top.png", true);
  clickPending = true;
  for (int frame = 0; frame < 3; ++frame) {
    // CameraRotate is overwritten with 7s before each frame, so the match below proves that the
    // preset was written again in that frame.
    for (double& v : CameraRotate) v = 7;
    EXPECT_THAT(Frame(), ElementsAre(Draw("top_push.png", {237, t - 175, 283, t - 221}, 4995)));
    double top[9];
    // SetViewTop fills the nine values that the Top preset is expected to produce.
    SetViewTop(top);
    EXPECT_TRUE(std::equal(top, top + 9, CameraRotate));
  }
  // The held item never consumes the click, which is what lets it act again on every frame.
  EXPECT_TRUE(clickPending);
}

struct StepCase {
  int index, count;
  bool canUndo;
  const char* image;
  // hoverLog is the expected log of a frame without a click, and clickLog is the expected log of
  // the frame with one.
  std::vector<std::string> hoverLog, clickLog;
};

TEST_F(EditPageButtons, UndoAndRedoFollowTheHistoryBounds) {
  const std::string undoHover = Draw("prev_step_hover.png", {kW - 204, kH - 11, kW - 156, kH - 59}, 4995);
  // The push look is 1 pixel inside the 48-pixel hover square and is logged at 4996 instead of
  // 4995. Redo's rectangles are the same, shifted 100 pixels to the right.
  const std::string undoPush = Draw("prev_step_push.png", {kW - 203, kH - 12, kW - 157, kH - 58}, 4996);
  const std::string redoHover = Draw("next_step_hover.png", {kW - 104, kH - 11, kW - 56, kH - 59}, 4995);
  const std::string redoPush = Draw("next_step_push.png", {kW - 103, kH - 12, kW - 57, kH - 58}, 4996);
  // Redo is sent as a Ctrl+Y key sequence instead of a command.
  const std::vector<std::string> redoKeys = {redoHover,
                                             redoPush,
                                             Key(WM_KEYDOWN, VK_CONTROL),
                                             Key(WM_KEYDOWN, 'Y'),
                                             Key(WM_KEYUP, 'Y'),
                                             Key(WM_KEYUP, VK_CONTROL)};
  // From these cases, undo acts only with index above 0 (0/2 does nothing), and redo acts only
  // with index below count (1/1 does nothing, 0/2 and 1/2 work). canUndo gates only undo's hover
  // look, never redo.
  const StepCase cases[] = {
      {1, 1, true, "prev_step.png", {undoHover}, {undoHover, undoPush, Command(40134)}},
      // Without canUndo no hover look, but the click still undoes.
      {1, 1, false, "prev_step.png", {}, {undoPush, Command(40134)}},
      {0, 2, true, "prev_step.png", {}, {}},
      {1, 1, true, "next_step.png", {}, {}},
      {0, 2, false, "next_step.png", {redoHover}, redoKeys},
      {1, 2, false, "next_step.png", {redoHover}, redoKeys},
  };
  for (const StepCase& c : cases) {
    SetUp();
    historyIndex = c.index;
    historyCount = c.count;
    canUndo = c.canUndo;
    WriteFlag(editHover, c.image, true);
    const std::string name =
        std::string(c.image) + " " + std::to_string(c.index) + "/" + std::to_string(c.count);
    EXPECT_THAT(Frame(), ElementsAreArray(c.hoverLog)) << name;
    clickPending = true;
    EXPECT_THAT(Frame(), ElementsAreArray(c.clickLog)) << name;
    // The click is consumed exactly when the click frame logged something.
    EXPECT_EQ(clickPending, c.clickLog.empty()) << name;
  }
}

struct HomeCase {
  const char* name;
  int language;
  bool saved;
  int answer;
  bool asked;
  bool leaves;
};

TEST_F(EditPageButtons, HomeAsksAboutAnUnsavedMeshAndClearsTheWorkspace) {
  const std::string english =
      "box The model aren't saved,Do you leave? | Notice | " + std::to_string(MB_OKCANCEL);
  // The Chinese box text is taken from the Tw text tables and converted to UTF-8, so it matches
  // whatever those tables hold.
  const std::string chinese = "box " + platform::ToUtf8(uiTexts->unsavedTextsTw.at(L"save not yet")) + " | " +
                              platform::ToUtf8(uiTexts->captionTextsTw.at(L"Notice")) + " | " +
                              std::to_string(MB_OKCANCEL);
  const HomeCase cases[] = {
      {"unsaved, OK", 0, false, IDOK, true, true},
      {"unsaved, Cancel", 0, false, IDCANCEL, true, false},
      {"Chinese, OK", 1, false, IDOK, true, true},
      {"language 2", 2, false, IDCANCEL, false, true},
      {"saved", 0, true, IDCANCEL, false, true},
      // A box that cannot be shown keeps the mesh.
      {"box fails", 0, false, kBoxFails, true, false},
  };
  for (const HomeCase& c : cases) {
    SetUp();
    Editor.LanguageIndex = c.language;
    isMeshSaved = c.saved;
    // Both camera flags are set so that every case logs StopScanning and must end with cameraReady
    // cleared, whether or not the mesh is kept.
    pageWorld.cameraReady = pageWorld.scanning = true;
    // The scripted answer to the single box the click may show.
    pageWorld.boxAnswers = {c.answer};
    WriteFlag(editPopupOpen, "view_button.png", true);
    fixedHover.home = true;
    fixedHover.save = true;  // acts only without the home button's click
    clickPending = true;
    // Popups are reset and scanning is stopped before the question, so even a kept mesh loses the
    // scan.
    std::vector<std::string> expected = {"ResetPopupButtons", "StopScanning"};
    if (c.asked) expected.push_back(c.language == 0 ? english : chinese);
    if (c.leaves) {
      for (const char* line : {"DeleteAllMeshes", "WM_COMMAND 32788", "cursor 32512", "isScanning := false",
                               "ClearMeshHistoryFiles"})
        expected.push_back(line);
      // The Save button's hover look shows up only in the cases that leave the page.
      expected.push_back(Draw("save_hover.png", {192, kH - 7, 248, kH - 63}, 4995));
    }
    EXPECT_THAT(Frame(), ElementsAreArray(expected)) << c.name;
    // Leaving moves to page 1, while a kept mesh stays on page 4.
    EXPECT_EQ(currentPage, c.leaves ? 1 : 4) << c.name;
    EXPECT_FALSE(ReadFlag(editPopupOpen, "view_button.png")) << c.name;
    EXPECT_FALSE(pageWorld.cameraReady) << c.name;
  }
}

TEST_F(EditPageButtons, SaveSendsTheExportCommand) {
  fixedHover.save = true;
  clickPending = true;
  // Save logs its push look and Command(40190), and consumes the click.
  EXPECT_THAT(Frame(), ElementsAre(Draw("save_push.png", {192, kH - 7, 248, kH - 63}, 4995), Command(40190)));
  EXPECT_FALSE(clickPending);
}

TEST_F(EditPageButtons, SmoothPopupDrawsTheSliderAndSavesEveryFrame) {
  WriteFlag(editPopupOpen, "smooth.png", true);
  smoothSlider.knobX = 300;
  // The brush cursor comes first, before the Smooth push button. The knob at knobX 300 is drawn as
  // a 32-pixel square from 284 to 316, that is 300 ± 16, above the bar centred at 400.
  const std::vector<std::string> expected = {
      "cursor " + std::to_string(kBrushCursorPicture),
      Draw("smooth_push.png", {94, t - 370, 146, t - 422}, 4995),
      Draw("scroll_bar.png", {400 - 170, t - 393, 170 + 400, t - 399}, 4995),
      Draw("scroll_button.png", {284, t - 380, 316, t - 412}, 4996), "SaveEditorSettings"};
  EXPECT_THAT(Frame(), ElementsAreArray(expected));
  // A second frame with no input repeats the same log, including another SaveEditorSettings.
  EXPECT_THAT(Frame(), ElementsAreArray(expected));
}

struct DragCase {
  int barWidth;
  float x;
  bool moves;
};

// The knob moves only strictly inside 400 -/+ w/2 and logs its offset in
// every frame of the drag; the click stays pending.
TEST_F(EditPageButtons, SliderDragStaysStrictlyInsideTheBar) {
  // Width 341 gives the open bounds 400 ± 170.5, so 229.5 and 570.5 are refused while 229.6 is
  // taken. Width 340 gives the bounds 230 and 570, themselves refused, so 569.9 is taken.
  const DragCase cases[] = {{341, 229.5f, false}, {341, 229.6f, true},  {341, 230, true},
                            {341, 570, true},     {341, 570.5f, false}, {340, 230, false},
                            {340, 570, false},    {340, 569.9f, true}};
  for (const DragCase& c : cases) {
    SetUp();
    // The bar image's width is set to match the width the slider is placed with.
    imagePackEn["scroll_bar.png"].width = c.barWidth;
    PlaceSmoothSlider(smoothSlider, c.barWidth, 0);
    const int knobBefore = smoothSlider.knobX;
    WriteFlag(editPopupOpen, "smooth.png", true);
    WriteFlag(editHover, "scroll_bar.png", true);
    // The y of 640.7 checks that knobY is truncated to 640.
    dragPosition = {c.x, 640.7f};
    clickPending = true;
    testing::internal::CaptureStdout();
    Frame();
    // Two frames with the same drag, so a moving knob prints its offset line twice.
    Frame();
    const std::string out = testing::internal::GetCapturedStdout();
    // The knob lands on the truncated x: 229.6 becomes 229, and the offset is that value minus the
    // slider's left edge.
    const int knob = static_cast<int>(c.x);
    const std::string line = "bar ui event:" + std::to_string(knob - smoothSlider.left) + "\n";
    const std::string label = std::to_string(c.barWidth) + " at " + std::to_string(c.x);
    EXPECT_EQ(smoothSlider.knobX, c.moves ? knob : knobBefore) << label;
    EXPECT_EQ(out, c.moves ? line + line : "") << label;
    if (c.moves) {
      EXPECT_EQ(smoothSlider.knobY, 640) << label;
      EXPECT_EQ(smoothSlider.knobOffset, knob - smoothSlider.left) << label;
    }
    // Dragging never consumes the click.
    EXPECT_TRUE(clickPending) << label;
  }
}

// A save that throws in every frame of the open Smooth popup is logged; the
// drag and the step buttons after it still run, and nothing escapes.
TEST_F(EditPageButtons, FailedSaveInTheSmoothPopupLeavesTheFrameRunning) {
  pageWorld.saveThrows = true;
  WriteFlag(editPopupOpen, "smooth.png", true);
  WriteFlag(editHover, "scroll_bar.png", true);
  // The expected offset of 71 is 300 - 229, the knob x less the slider's left edge as laid out by
  // SetUp.
  dragPosition = {300, 10};
  clickPending = true;
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(Frame());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(smoothSlider.knobX, 300);
  EXPECT_NE(out.find("Page button action SaveEditorSettings failed: set_edit.xml is read-only\n"),
            std::string::npos)
      << out;
  // The drag that follows the failed save still runs in the same frame.
  EXPECT_NE(out.find("bar ui event:71\n"), std::string::npos) << out;
}

}  // namespace

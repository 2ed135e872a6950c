// The page buttons of the user guide, index, scan set-up and scanning
// pages, run through the recorder: calls in order, drawn images, cells.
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
#include "page_button_recorder.h"
#include "platform/messages.h"
#include "tarvel3d.h"
#include "ui_text_table.h"
#include "view_presets.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

constexpr int w = kW / 2, h = kH / 2;  // 795, 450

using PageButtons = PageButtonTest;

TEST_F(PageButtons, NextPageClickShowsSecondGuidePageWithoutActingOnItsButtons) {
  WriteFlag(guideHover, "userguide_page1_nextpage.png", true);
  WriteFlag(guideHover, "userguide_page2_prevpage.png", true);
  WriteFlag(guideHover, "user_guide_next_page_text.png", true);
  clickPending = true;
  // The consumed click leaves the previous-page and leave buttons alone; the
  // leave button's hover look is drawn in the same call.
  EXPECT_THAT(Frame(), ElementsAre(Draw("user_guide_next_page_text_push.png",
                                        {w + 239, h - 214, w + 345, h - 264}, -4995)));
  EXPECT_EQ(guideSubPage, 1);
  EXPECT_EQ(currentPage, 0);
  EXPECT_FALSE(clickPending);

  WriteFlag(guideHover, "user_guide_next_page_text.png", false);
  clickPending = true;
  EXPECT_THAT(Frame(), IsEmpty());
  EXPECT_EQ(guideSubPage, 0);
}

TEST_F(PageButtons, GuideCheckboxTogglesOncePerPressAndLeaveStoresIt) {
  guideSubPage = 1;
  WriteFlag(guideHover, "checkbox_checked.png", true);
  clickPending = true;
  Frame();
  Frame();  // the press was consumed: no second toggle
  EXPECT_TRUE(guideCheckBox->checked);

  WriteFlag(guideHover, "checkbox_checked.png", false);
  WriteFlag(guideHover, "user_guide_next_page_text.png", true);
  WriteFlag(indexHover, "Scan.png", true);  // the index page's block runs after the page change
  clickPending = true;
  EXPECT_THAT(Frame(), ElementsAre("SaveEditorSettings"));
  EXPECT_TRUE(Editor.DoNotRemindMe);
  EXPECT_EQ(currentPage, 1);
  EXPECT_FALSE(clickPending);
}

struct IndexCase {
  const char* hover;
  const char* command;  // its buttonStates entry goes to 2
  bool cameraReady;
  std::vector<std::string> log;
  int page;
};

// Offline scan, scan and open close both popups and consume the click; the
// offline scan first closes a scan device left open (the comparison's reset
// returns here without closing it), as the home button does.
TEST_F(PageButtons, IndexButtonsCallTheirOperationsInOrder) {
  const std::string offlinePush = Draw("OfflineScan_push.png", {w + 331, 389, w + 507, 213}, -4995);
  const IndexCase cases[] = {
      {"OfflineScan.png",
       "offlinescan",
       false,
       {"CloseLanguageAboutPopups", offlinePush, "RunOfflineScan"},
       1},
      {"OfflineScan.png",
       "offlinescan",
       true,
       {"CloseLanguageAboutPopups", offlinePush, "StopScanning", "RunOfflineScan"},
       1},
      {"Scan.png",
       "scan",
       false,
       {"CloseLanguageAboutPopups", Draw("start_push.png", {w + 131, 389, w + 307, 213}, -4995),
        "SwapBuffers", "StartScannerThread", Ring("start.png", {w - 58, 248, w + 58, 132}, -4995, 0, 57)},
       2},
      {"open.png",
       "input",
       false,
       // The open About popup is drawn before the button, last of the page, closes it.
       {Draw("About_PUSH.png", {w - 281, 358, w - 165, 242}, -4995),
        Draw("Language_About_Window.png", {-46 + 536, 250, -46 + 1020, 40}, -4995),
        Text(uiTexts->versionText, 48, 500, w - 290, static_cast<float>(kH / 1.1764), -4994),
        "CloseLanguageAboutPopups", Draw("open_push.png", {w - 58, 358, w + 58, 242}, -4995), "SwapBuffers",
        "wait cursor", Command(40098), "cursor " + std::to_string(IDC_ARROW)},
       1},
  };
  for (const IndexCase& c : cases) {
    SetUp();
    currentPage = 1;
    pageWorld.cameraReady = c.cameraReady;
    WriteFlag(indexPopupOpen, "About.png", true);
    WriteFlag(indexHover, c.hover, true);
    fixedHover.startScan = true;  // stale; the scan set-up block runs after "Scan" with the click consumed
    clickPending = true;
    EXPECT_THAT(Frame(), ElementsAreArray(c.log)) << c.hover;
    EXPECT_EQ(ReadButtonState(c.command), 2) << c.hover;
    EXPECT_FALSE(ReadFlag(indexPopupOpen, "About.png")) << c.hover;
    EXPECT_FALSE(clickPending) << c.hover;
    EXPECT_EQ(currentPage, c.page) << c.hover;
  }
  double front[9];
  SetViewFront(front);
  EXPECT_TRUE(std::equal(front, front + 9, CameraRotate)) << "the import starts from the front view";
}

TEST_F(PageButtons, LanguageAndAboutPopupsToggleAndCloseEachOther) {
  currentPage = 1;
  WriteFlag(indexHover, "Language.png", true);
  clickPending = true;
  EXPECT_THAT(Frame(), ElementsAre(Draw("Language_push.png", {w - 460, 358, w - 344, 242}, -4995),
                                   Draw("Language_About_Window.png", {294, 250, 778, 40}, -4995),
                                   Ring("eng_small_button.png", {406, 194, 504, 96}, -4995, 0, 49),
                                   Ring("chinese_small_button.png", {567, 194, 665, 96}, -4995, 0, 49)));
  EXPECT_TRUE(ReadFlag(indexPopupOpen, "Language.png"));

  WriteFlag(indexHover, "Language.png", false);
  WriteFlag(indexHover, "About.png", true);
  WriteButtonState("eng", 1);
  clickPending = true;
  // (795 - 888) / 2 truncates toward zero: -46; the text's y is H / 1.1764 as a float.
  const int x = -46;
  EXPECT_THAT(Frame(), ElementsAre(Draw("About_PUSH.png", {w - 281, 358, w - 165, 242}, -4995),
                                   Draw("Language_About_Window.png", {x + 536, 250, x + 1020, 40}, -4995),
                                   Text(uiTexts->versionText, 48, 500, w - 290,
                                        static_cast<float>(kH / 1.1764), -4994)));
  EXPECT_FALSE(ReadFlag(indexPopupOpen, "Language.png"));
  EXPECT_TRUE(ReadFlag(indexPopupOpen, "About.png"));

  clickPending = true;
  EXPECT_THAT(Frame(), IsEmpty());
  EXPECT_FALSE(ReadFlag(indexPopupOpen, "About.png"));
}

// A held language button saves and applies the language in every frame.
TEST_F(PageButtons, HeldLanguageButtonRepeatsEveryFrame) {
  currentPage = 1;
  WriteFlag(indexHover, "chinese_small_button.png", true);
  clickPending = true;
  const std::string pushed = Draw("chinese_small_push_button.png", {567, 194, 665, 96}, -4995);
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_THAT(Frame(), ElementsAre("SaveEditorSettings", "ApplyGuiLanguage 1", pushed)) << frame;
  EXPECT_TRUE(clickPending);
  EXPECT_EQ(Editor.LanguageIndex, 1);
}

struct SetupCase {
  const char* name;
  std::atomic<bool>* hover;
  bool click;
  std::vector<std::string> log;
};

TEST_F(PageButtons, ScanSetupButtonsActInTheirOrder) {
  const QuadRect start = {w - 58, 248, w + 58, 132}, medium = {w - 538, h + 101, w - 316, h + 59},
                 large = {w - 509, h + 26, w - 319, h - 16}, r1280 = {w + 322, h + 176, w + 562, h + 134},
                 r640 = {w + 322, h + 26, w + 562, h - 16};
  const SetupCase cases[] = {
      {"start hover", &fixedHover.startScan, false, {Ring("start.png", start, -4995, 0, 57)}},
      {"start",
       &fixedHover.startScan,
       true,
       {"distanceIndicatorState := 0", "sleep 100", "isScanning := true",
        Draw("start_push.png", start, -4995)}},
      {"medium hover (current)",
       &fixedHover.sizeMedium,
       false,
       {Draw("medium_size_push_button.png", medium, -4994)}},
      {"medium",
       &fixedHover.sizeMedium,
       true,
       {"SwitchSizeMode medium", Draw("medium_size_push_button.png", medium, -4994)}},
      {"large hover", &fixedHover.sizeLarge, false, {Draw("large_size_hover_button.png", large, -4994)}},
      {"large",
       &fixedHover.sizeLarge,
       true,
       {"SwitchSizeMode large", Draw("large_size_push_button.png", large, -4994)}},
      {"1280 hover (current)",
       &fixedHover.resolution1280,
       false,
       {Draw("1280_size_push_button.png", r1280, -4994)}},
      // The current resolution is switched again all the same.
      {"1280",
       &fixedHover.resolution1280,
       true,
       {"SwitchResolution 1280x720", Draw("1280_size_push_button.png", r1280, -4994),
        Draw("1280_size_push_button.png", r1280, -4994)}},
      {"640 hover", &fixedHover.resolution640, false, {Draw("640_size_horver_button.png", r640, -4994)}},
      // The click comes first, so the new choice's look is drawn twice.
      {"640",
       &fixedHover.resolution640,
       true,
       {"SwitchResolution 640x480", Draw("640_size_push_button.png", r640, -4994),
        Draw("640_size_push_button.png", r640, -4994)}},
  };
  for (const SetupCase& c : cases) {
    SetUp();
    currentPage = 2;
    *c.hover = true;
    clickPending = c.click;
    EXPECT_THAT(Frame(), ElementsAreArray(c.log)) << c.name;
    EXPECT_FALSE(clickPending) << c.name;
  }
}

TEST_F(PageButtons, StartEntersTheScanningPageWithTheReminderSetting) {
  currentPage = 2;
  Editor.RemindScan = true;
  fixedHover.startScan = true;
  clickPending = true;
  Frame();
  EXPECT_EQ(currentPage, 3);
  EXPECT_TRUE(pageWorld.scanning);
  EXPECT_EQ(pageWorld.distanceIndicatorState, 0);
  EXPECT_TRUE(remindDialogShown);
}

struct ScanningCase {
  const char* name;
  bool stop;  // else retry
  bool cameraReady;
  std::vector<std::string> log;
  int page;
};

// Retry ends the call: the set-up page's start button, hovered, is not drawn.
TEST_F(PageButtons, StopAndRetryLeaveTheScanningPage) {
  const QuadRect stop = {w - 203, 248, w - 87, 132}, retry = {w + 87, 248, w + 203, 132};
  const ScanningCase cases[] = {
      {"stop, device open",
       true,
       true,
       {Draw("stop_push.png", stop, -4995), "isScanning := false", "StopScanning",
        "distanceIndicatorState := 0"},
       4},
      {"stop, device closed",
       true,
       false,
       {Draw("stop_push.png", stop, -4995), "isScanning := false", "distanceIndicatorState := 0"},
       4},
      {"retry",
       false,
       true,
       {"DeleteAllMeshes", Draw("retry_push.png", retry, -4995), "isScanning := false",
        "distanceIndicatorState := 0"},
       2},
  };
  for (const ScanningCase& c : cases) {
    SetUp();
    currentPage = 3;
    pageWorld.scanning = true;
    pageWorld.cameraReady = c.cameraReady;
    (c.stop ? fixedHover.stop : fixedHover.retry) = true;
    fixedHover.startScan = true;
    clickPending = true;
    EXPECT_THAT(Frame(), ElementsAreArray(c.log)) << c.name;
    EXPECT_EQ(currentPage, c.page) << c.name;
    EXPECT_FALSE(pageWorld.scanning) << c.name;
  }
}

TEST_F(PageButtons, StopAndRetryHoverLooksCarryTheirMarkers) {
  currentPage = 3;
  fixedHover.stop = fixedHover.retry = true;
  WriteButtonState("stop", 1);
  EXPECT_THAT(Frame(), ElementsAre(Ring("stop.png", {w - 203, 248, w - 87, 132}, -4995, 1, 57),
                                   Ring("retry.png", {w + 87, 248, w + 203, 132}, -4995, 0, 57)));
}

// The scanning page at 1280 with the remind dialog up.
void ShowRemindDialog() {
  currentPage = 3;
  pageWorld.frameWidth = 1280;
  remindDialogShown = true;
}

// One press on the tick box toggles it once, however many frames it lasts;
// the click stays pending until the release clears the latch.
TEST_F(PageButtons, RemindDialogTickBoxTogglesOncePerPress) {
  ShowRemindDialog();
  fixedHover.remindTickBox = true;
  clickPending = true;
  for (int frame = 0; frame < 5; ++frame) EXPECT_THAT(Frame(), IsEmpty());
  EXPECT_TRUE(remindCheckBox->checked);
  EXPECT_TRUE(clickPending);
  clickPending = false;  // the release
  remindCheckLatch = false;
  clickPending = true;
  Frame();
  EXPECT_FALSE(remindCheckBox->checked);
}

TEST_F(PageButtons, RemindDialogConfirmStoresTheNegatedTickAndCloses) {
  ShowRemindDialog();
  const int c = 601, r = 301;
  const QuadRect confirm = {w - c / 2 + 12, h - r / 2 + 60, w - c / 2 + 118, h - r / 2 + 10};
  fixedHover.remindConfirm = true;
  EXPECT_THAT(Frame(), ElementsAre(Draw("remind confirm pushed", confirm, -4992)));
  remindCheckBox->checked = true;
  Editor.RemindScan = true;
  clickPending = true;
  EXPECT_THAT(Frame(), ElementsAre(Draw("remind confirm pushed", confirm, -4992), "SaveEditorSettings"));
  EXPECT_FALSE(Editor.RemindScan);
  EXPECT_FALSE(remindDialogShown);
  EXPECT_FALSE(fixedHover.remindConfirm);
  EXPECT_FALSE(clickPending);
}

TEST_F(PageButtons, RemindDialogNotHandledAtWidth640) {
  ShowRemindDialog();
  pageWorld.frameWidth = 640;
  fixedHover.remindConfirm = fixedHover.remindTickBox = true;
  clickPending = true;
  EXPECT_THAT(Frame(), IsEmpty());
  EXPECT_TRUE(remindDialogShown);
  EXPECT_FALSE(remindCheckBox->checked);
}

// A camera that stopped sending frames: on the scanning page the scan ends
// as the stop button ends it (edit page), on the set-up page the device
// closes (index page); then the box, and no button of the page acts.
TEST_F(PageButtons, CameraThatStoppedEndsThePageThenTellsTheUser) {
  const std::string scanBox =
      "box The camera stopped sending frames, so the scan ends here. What was scanned so far is on the edit "
      "page; it is not saved yet. | Error | 0";
  const std::string setUpBox =
      "box The camera stopped sending frames. Check its connection, then choose Scan again. | Error | 0";
  const struct {
    int page;
    std::vector<std::string> log;
    int pageAfter;
  } cases[] = {
      {3, {"isScanning := false", "StopScanning", "distanceIndicatorState := 0", scanBox}, 4},
      {2, {"StopScanning", setUpBox}, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    currentPage = c.page;
    pageWorld.scanning = c.page == 3;
    pageWorld.cameraReady = pageWorld.cameraStopped = true;
    fixedHover.stop = fixedHover.startScan = fixedHover.sizeMedium = true;
    clickPending = true;
    EXPECT_THAT(Frame(), ElementsAreArray(c.log)) << c.page;
    EXPECT_EQ(currentPage, c.pageAfter);
    EXPECT_FALSE(pageWorld.scanning);
    EXPECT_FALSE(pageWorld.cameraReady);
  }
}

// A stop or retry flag left set by the last scan must not fire under the
// remind dialog of the next one, where the layout thread leaves both alone:
// a press on the tick box keeps the click pending.
TEST_F(PageButtons, StartClearsStaleStopAndRetryFlags) {
  for (std::atomic<bool>* stale : {&fixedHover.stop, &fixedHover.retry}) {
    SetUp();
    currentPage = 2;
    Editor.RemindScan = true;
    pageWorld.frameWidth = 1280;
    pageWorld.cameraReady = true;
    *stale = true;
    fixedHover.startScan = true;
    clickPending = true;
    Frame();
    ASSERT_EQ(currentPage, 3);
    fixedHover.startScan = false;
    fixedHover.remindTickBox = true;
    clickPending = true;
    EXPECT_THAT(Frame(), IsEmpty());
    EXPECT_EQ(currentPage, 3);
    EXPECT_TRUE(pageWorld.scanning);
    EXPECT_TRUE(pageWorld.cameraReady);
    EXPECT_TRUE(remindCheckBox->checked);
  }
}

// A settings save that throws is logged; the page change goes on and the
// exception never leaves the page buttons.
TEST_F(PageButtons, FailedSettingsSaveIsLoggedAndThePageGoesOn) {
  guideSubPage = 1;
  WriteFlag(guideHover, "user_guide_next_page_text.png", true);
  pageWorld.saveThrows = true;
  clickPending = true;
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(Frame());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(currentPage, 1);
  EXPECT_NE(out.find("Page button action SaveEditorSettings failed: set_edit.xml is read-only\n"),
            std::string::npos)
      << out;
}

}  // namespace

#include "gui_state_round.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "fixed_hover.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "support/program_state_guard.h"

namespace {

constexpr int kRemindColumns = 660, kRemindRows = 240;

// The page maps' key sets as start-up makes them, and a remind image of the
// pack's size; every cell zeroed before each test.
class GuiStateRound : public ProgramStateTest {
 protected:
  static void SetUpTestSuite() {
    AddButtonStateKeys();
    AddGuidePageKeys();
    AddIndexPageKeys();
    AddEditPageKeys();
  }
  void SetUp() override {
    remindScanImage.width = kRemindColumns;
    remindScanImage.height = kRemindRows;
    for (FlagMap* map : {&guideHover, &indexHover, &editHover, &indexPopupOpen, &editPopupOpen})
      for (const std::string& key : map->Keys()) WriteFlag(*map, key, false);
    for (CentreMap* map : {&guidePositions, &indexPositions, &editPositions})
      for (const std::string& key : map->Keys()) WriteCentre(*map, key, {0, 0});
    for (const std::string& key : buttonStates.Keys()) WriteButtonState(key, 0);
    for (std::atomic<bool>* flag : FixedFlags()) *flag = false;
    ASSERT_TRUE(ResolveGuiStateCells(cells_));
  }

  static std::vector<std::atomic<bool>*> FixedFlags() {
    FixedHover& f = fixedHover;
    return {&f.startScan, &f.sizeMedium, &f.sizeLarge, &f.resolution1280, &f.resolution640, &f.stop,
            &f.retry,     &f.home,       &f.save,      &f.remindConfirm,  &f.remindTickBox};
  }

  // Inputs of a 1920 x 1080 window on page with the mouse at mouse.
  static GuiStateInputs On(int page, Point2i mouse, bool click = false) {
    GuiStateInputs in;
    in.width = 1920;
    in.height = 1080;
    in.page = page;
    in.mouse = mouse;
    in.clickPending = click;
    return in;
  }

  void Round(const GuiStateInputs& in) { RunGuiStateRound(cells_, in); }

  GuiStateCells cells_;
};

bool SameCentre(Point2i a, Point2i b) { return a.x == b.x && a.y == b.y; }

TEST_F(GuiStateRound, CellsStartZeroedUntilTheFirstRound) {
  for (const std::string& key : editHover.Keys()) EXPECT_FALSE(ReadFlag(editHover, key)) << key;
  for (const std::string& key : indexPositions.Keys()) EXPECT_EQ(ReadCentre(indexPositions, key).x, 0) << key;
}

// Centres follow the window each round, whatever page is shown; an odd
// height truncates both halvings (Q = (H/2)/2).
TEST_F(GuiStateRound, CentresFollowTheWindowSize) {
  struct Case {
    int width, height;
    const CentreMap* map;
    const char* key;
    Point2i centre;
  };
  const Case cases[] = {
      {1920, 1080, &indexPositions, "Scan.png", {1179, 779}},
      {1920, 1080, &indexPositions, "eng_small_button.png", {458, 935}},
      {1920, 1080, &guidePositions, "checkbox_checked.png", {1212, 822}},
      {1920, 1080, &guidePositions, "user_guide_next_page_text.png", {1252, 779}},
      {1920, 1080, &editPositions, "split.png", {120, 270}},
      {1920, 1080, &editPositions, "left.png", {610, 468}},
      {1920, 1080, &editPositions, "scroll_bar.png", {400, 666}},
      {1920, 1080, &editPositions, "next_step.png", {1840, 35}},
      {1920, 1080, &editPositions, "smooth_scrollbar_size", {341, 21}},
      {1281, 1083, &editPositions, "split.png", {120, 270}},  // 1083/2 = 541, 541/2 = 270
      {1281, 1083, &indexPositions, "Language.png", {238, 783}},
      {1281, 1083, &guidePositions, "userguide_page1_nextpage.png", {1005, 541}},
      {640, 480, &indexPositions, "Language.png", {-82, 180}},  // left of the window
  };
  for (const Case& c : cases) {
    GuiStateInputs in = On(2, {0, 0});
    in.width = c.width;
    in.height = c.height;
    Round(in);
    const Point2i centre = ReadCentre(*c.map, c.key);
    EXPECT_TRUE(SameCentre(centre, c.centre))
        << c.key << " at " << c.width << " x " << c.height << ": " << centre.x << ", " << centre.y;
  }
  Round(On(0, {0, 0}));
  EXPECT_EQ(remindConfirmCentre.x.load(), 960 - 330 + 65);
  EXPECT_EQ(remindConfirmCentre.y.load(), 540 + 120 - 35);
  EXPECT_EQ(remindCheckBoxCentre.x.load(), 960 + 330 - 30);
  EXPECT_EQ(remindCheckBoxCentre.y.load(), 540 + 120 - 30);
}

// A scripted round per case: the page, the mouse on one button's centre, and
// the flags that must be set afterwards (every other flag of the page stays
// clear) with the states they give.
TEST_F(GuiStateRound, HoverAndStatesPerPage) {
  struct Case {
    const char* name;
    GuiStateInputs in;
    std::vector<std::pair<const FlagMap*, const char*>> mapFlags;
    std::vector<std::atomic<bool> FixedHover::*> fixedFlags;
    std::vector<std::pair<const char*, int>> states;
  };
  GuiStateInputs guideSecond = On(0, {1252, 779});
  guideSecond.guideSubPage = 1;
  GuiStateInputs languageOpen = On(1, {616, 935});
  languageOpen.languagePopupOpen = true;
  GuiStateInputs viewOpen = On(4, {400, 468});
  viewOpen.viewPopupOpen = true;
  GuiStateInputs remindOff = On(3, {815, 890});
  remindOff.deviceFrameWidth = 640;
  remindOff.remindDialogShown = true;
  const Case cases[] = {
      {"guide next", On(0, {1325, 540}), {{&guideHover, "userguide_page1_nextpage.png"}}, {}, {}},
      {"guide leave", guideSecond, {{&guideHover, "user_guide_next_page_text.png"}}, {}, {}},
      {"index scan", On(1, {1179, 779}), {{&indexHover, "Scan.png"}}, {}, {{"scan", 1}}},
      {"index scan pressed", On(1, {1179, 779}, true), {{&indexHover, "Scan.png"}}, {}, {{"scan", 2}}},
      {"index open edge", On(1, {960 + 57, 780}), {{&indexHover, "open.png"}}, {}, {{"input", 1}}},
      {"chinese", languageOpen, {{&indexHover, "chinese_small_button.png"}}, {}, {{"ch", 1}}},
      {"start", On(2, {960, 890}), {}, {&FixedHover::startScan}, {{"startscan", 1}}},
      {"640", On(2, {1304, 535}), {}, {&FixedHover::resolution640}, {}},
      {"stop at 640", remindOff, {}, {&FixedHover::stop}, {{"stop", 1}}},
      {"home", On(4, {120, 35}), {}, {&FixedHover::home}, {}},
      {"split", On(4, {120, 270}), {{&editHover, "split.png"}}, {}, {{"split", 1}}},
      {"view left item", viewOpen, {{&editHover, "front.png"}}, {}, {{"view_front", 1}}},
      {"scroll bar", On(4, {400 + 169, 666 + 9}), {{&editHover, "scroll_bar.png"}}, {}, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    Round(c.in);
    for (const FlagMap* map : {&guideHover, &indexHover, &editHover}) {
      for (const std::string& key : map->Keys()) {
        bool expected = false;
        for (const auto& [m, k] : c.mapFlags) expected = expected || (m == map && key == k);
        EXPECT_EQ(ReadFlag(*map, key), expected) << c.name << ": " << map->name() << " " << key;
      }
    }
    for (std::atomic<bool> FixedHover::*field :
         {&FixedHover::startScan, &FixedHover::resolution640, &FixedHover::stop, &FixedHover::home}) {
      bool expected = false;
      for (auto f : c.fixedFlags) expected = expected || f == field;
      EXPECT_EQ((fixedHover.*field).load(), expected) << c.name;
    }
    for (const std::string& command : buttonStates.Keys()) {
      int expected = 0;
      for (const auto& [name, state] : c.states)
        if (command == name) expected = state;
      EXPECT_EQ(ReadButtonState(command), expected) << c.name << ": " << command;
    }
  }
}

// What a round leaves alone: the language items while their popup is
// closed (their states still follow the old flags), stop and retry while the
// remind dialog is tested, the edit page's toolbar, home and save while a
// click is pending.
TEST_F(GuiStateRound, FrozenCellsKeepTheirValues) {
  WriteFlag(indexHover, "eng_small_button.png", true);
  Round(On(1, {0, 0}));
  EXPECT_TRUE(ReadFlag(indexHover, "eng_small_button.png"));
  EXPECT_EQ(ReadButtonState("eng"), 1);
  Round(On(1, {0, 0}, true));
  EXPECT_EQ(ReadButtonState("eng"), 2);

  GuiStateInputs remind = On(3, {815, 890});  // on stop
  remind.deviceFrameWidth = 1280;
  remind.remindDialogShown = true;
  fixedHover.retry = true;
  WriteButtonState("retry", 1);
  Round(remind);
  EXPECT_FALSE(fixedHover.stop);
  EXPECT_TRUE(fixedHover.retry);
  EXPECT_EQ(ReadButtonState("stop"), 0);
  EXPECT_EQ(ReadButtonState("retry"), 1);
  remind.mouse = {remindConfirmCentre.x.load(), remindConfirmCentre.y.load()};
  Round(remind);
  EXPECT_TRUE(fixedHover.remindConfirm);
  EXPECT_FALSE(fixedHover.remindTickBox);
  remind.mouse = {remindCheckBoxCentre.x.load(), remindCheckBoxCentre.y.load()};
  Round(remind);
  EXPECT_FALSE(fixedHover.remindConfirm);
  EXPECT_TRUE(fixedHover.remindTickBox);

  // A press over split, then a drag across home and save: nothing changes
  // until the release.
  Round(On(4, {120, 270}));
  Round(On(4, {120, 270}, true));
  EXPECT_TRUE(ReadFlag(editHover, "split.png"));
  EXPECT_EQ(ReadButtonState("split"), 2);
  for (const Point2i over : {Point2i{120, 35}, Point2i{220, 35}, Point2i{120, 369}}) {
    Round(On(4, over, true));
    EXPECT_FALSE(fixedHover.home);
    EXPECT_FALSE(fixedHover.save);
    EXPECT_FALSE(ReadFlag(editHover, "measure.png"));
    EXPECT_TRUE(ReadFlag(editHover, "split.png"));
  }
  Round(On(4, {220, 35}));
  EXPECT_TRUE(fixedHover.save);
  EXPECT_FALSE(ReadFlag(editHover, "split.png"));
  EXPECT_EQ(ReadButtonState("split"), 0);
}

// The round of a press tests the buttons that freeze while a click is
// pending (toolbar, home, save, the open popup's items) at the press
// position, however stale the last round left them; the rounds after it keep
// them.
TEST_F(GuiStateRound, APressRoundTestsTheFrozenButtonsAtThePress) {
  Round(On(4, {120, 35}));  // the last round saw the mouse on home
  ASSERT_TRUE(fixedHover.home);
  GuiStateInputs press = On(4, {260, 468}, true);  // then a press on the View popup's "top"
  press.viewPopupOpen = true;
  Round(press);
  EXPECT_TRUE(fixedHover.home) << "a round with the click pending keeps home";
  EXPECT_FALSE(ReadFlag(editHover, "top.png"));
  press.pressRound = true;
  Round(press);
  EXPECT_FALSE(fixedHover.home);
  EXPECT_TRUE(ReadFlag(editHover, "top.png"));
  EXPECT_EQ(ReadButtonState("view_top"), 2);
  GuiStateInputs held = On(4, {120, 35}, true);
  held.viewPopupOpen = true;
  Round(held);
  EXPECT_FALSE(fixedHover.home);
  EXPECT_TRUE(ReadFlag(editHover, "top.png"));

  // A press in the view clears them all.
  press.mouse = {900, 600};
  Round(press);
  EXPECT_FALSE(ReadFlag(editHover, "top.png"));
  for (const std::string& key : editHover.Keys()) EXPECT_FALSE(ReadFlag(editHover, key)) << key;
  EXPECT_FALSE(fixedHover.home);
  EXPECT_FALSE(fixedHover.save);
}

// Hit-testing and drawing never change a page map's key set: the maps offer
// no inserting operator[], and a round leaves every size as it was.
template <typename Map, typename = void>
struct HasIndexOperator : std::false_type {};
template <typename Map>
struct HasIndexOperator<Map, std::void_t<decltype(std::declval<Map&>()[std::string()])>> : std::true_type {};

TEST_F(GuiStateRound, PageMapsHaveNoInsertingLookup) {
  static_assert(!HasIndexOperator<FlagMap>::value && !HasIndexOperator<CentreMap>::value &&
                    !HasIndexOperator<StateMap>::value && !HasIndexOperator<TextureMap>::value,
                "a page map lookup must never insert");
  const size_t before = editHover.Keys().size() + buttonStates.Keys().size() + indexPositions.Keys().size();
  for (int page = 0; page <= 4; ++page) Round(On(page, {120, 35}, page % 2 == 0));
  EXPECT_EQ(editHover.Keys().size() + buttonStates.Keys().size() + indexPositions.Keys().size(), before);
}

}  // namespace

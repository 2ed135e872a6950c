/*
 * Runs the layout thread's per-round work: from the window size it places every button, hit-tests
 * the mouse against the buttons that apply on the current page, and turns hover flags into command
 * button states. ResolveGuiStateCells runs first and turns each map key into a cell pointer once,
 * so a round does no map lookups. ReadGuiStateInputs then snapshots the shared atomics into a
 * GuiStateInputs, and RunGuiStateRound works from that snapshot alone. Three tables drive the
 * work: kButtons gives each button's cells and centre formula, kHitRules the tests per page, and
 * kStateRules the commands whose state follows a hover flag.
 */
#include "gui_state_round.h"

#include <iostream>

#include "device_frame.h"
#include "gui_resources.h"
#include "hit_test.h"
#include "input_state.h"
#include "window_size.h"

// Cells for the remind dialog's two buttons, which no page map holds; RunGuiStateRound writes
// their centres every round.
ButtonCentre remindConfirmCentre, remindCheckBoxCentre;

namespace {

// The window and the halvings the centres use, each truncated toward zero
// (Q is (H/2)/2), and the remind dialog's image size c x r.
struct Frame {
  // For a 1920 x 1081 window: halfW is 960, halfH is 540 and Q is 270.
  int W, H, halfW, halfH, Q, c, r;
};

// Each enumerator indexes cells.buttons and the per-round centres array, so kButtons may list its
// rules in any order.
enum ButtonId : int {
  kRemindTickBox,
  kRemindConfirm,
  kGuideCheckBox,
  kGuideNext,
  kGuidePrev,
  kGuideLeave,
  kOfflineScan,
  kScan,
  kLanguage,
  kAbout,
  kOpen,
  kEnglish,
  kChinese,
  kSplit,
  kMeasure,
  kView,
  kViewDefault,
  kViewTop,
  kViewBottom,
  kViewFront,
  kViewBack,
  kViewRight,
  kViewLeft,
  kDisplay,
  kSurface,
  kMesh,
  kColour,
  kSmooth,
  kScrollBar,
  kPrevStep,
  kNextStep,
  kStart,
  kSizeMedium,
  kSizeLarge,
  kResolution1280,
  kResolution640,
  kStop,
  kRetry,
  kHome,
  kSave,
  kButtonCount
};

using CentreRule = Point2i (*)(const Frame&);

// A button: the page maps that hold its hover flag and centre under key, or
// the field of fixedHover for the buttons no map holds (with the cell of its
// centre, if any); and its centre.
struct ButtonRule {
  ButtonId id;
  FlagMap* hoverMap;
  CentreMap* positionMap;
  const char* key;
  std::atomic<bool> FixedHover::*fixedFlag;
  ButtonCentre* fixedPosition;
  CentreRule centre;
};

// A lambda without captures converts to the CentreRule function pointer. Some centres are
// constants that ignore f, hence maybe_unused.
#define CENTRE(x, y) []([[maybe_unused]] const Frame& f) { return Point2i{x, y}; }

// Centres are in window pixels from the top left, and those using f.H stay a fixed distance above
// the bottom edge. For the remind tick box, with a 1920 x 1080 window and a 600 x 400 dialog
// image, the centre is (960 + 300 - 30, 540 + 200 - 30) = (1230, 710), near the image's lower
// right corner. Fixed buttons whose fixedPosition is null get centres for hit tests only.
const ButtonRule kButtons[] = {
    {kRemindTickBox, nullptr, nullptr, nullptr, &FixedHover::remindTickBox, &remindCheckBoxCentre,
     CENTRE(f.halfW + f.c / 2 - 30, f.halfH + f.r / 2 - 30)},
    {kRemindConfirm, nullptr, nullptr, nullptr, &FixedHover::remindConfirm, &remindConfirmCentre,
     CENTRE(f.halfW - f.c / 2 + 65, f.halfH + f.r / 2 - 35)},
    {kGuideCheckBox, &guideHover, &guidePositions, "checkbox_checked.png", nullptr, nullptr,
     CENTRE(f.halfW + 252, f.halfH + 282)},
    {kGuideNext, &guideHover, &guidePositions, "userguide_page1_nextpage.png", nullptr, nullptr,
     CENTRE(f.halfW + 365, f.halfH)},
    {kGuidePrev, &guideHover, &guidePositions, "userguide_page2_prevpage.png", nullptr, nullptr,
     CENTRE(f.halfW + 365, f.halfH)},
    {kGuideLeave, &guideHover, &guidePositions, "user_guide_next_page_text.png", nullptr, nullptr,
     CENTRE(f.halfW + 292, f.halfH + 239)},
    {kOfflineScan, &indexHover, &indexPositions, "OfflineScan.png", nullptr, nullptr,
     CENTRE(f.halfW + 419, f.H - 301)},
    {kScan, &indexHover, &indexPositions, "Scan.png", nullptr, nullptr, CENTRE(f.halfW + 219, f.H - 301)},
    {kLanguage, &indexHover, &indexPositions, "Language.png", nullptr, nullptr,
     CENTRE(f.halfW - 402, f.H - 300)},
    {kAbout, &indexHover, &indexPositions, "About.png", nullptr, nullptr, CENTRE(f.halfW - 221, f.H - 300)},
    {kOpen, &indexHover, &indexPositions, "open.png", nullptr, nullptr, CENTRE(f.halfW, f.H - 300)},
    {kEnglish, &indexHover, &indexPositions, "eng_small_button.png", nullptr, nullptr,
     CENTRE(458, f.H - 145)},
    {kChinese, &indexHover, &indexPositions, "chinese_small_button.png", nullptr, nullptr,
     CENTRE(616, f.H - 145)},
    {kSplit, &editHover, &editPositions, "split.png", nullptr, nullptr, CENTRE(120, f.Q)},
    {kMeasure, &editHover, &editPositions, "measure.png", nullptr, nullptr, CENTRE(120, f.Q + 99)},
    {kView, &editHover, &editPositions, "view_button.png", nullptr, nullptr, CENTRE(120, f.Q + 198)},
    {kViewDefault, &editHover, &editPositions, "default.png", nullptr, nullptr, CENTRE(190, f.Q + 198)},
    {kViewTop, &editHover, &editPositions, "top.png", nullptr, nullptr, CENTRE(260, f.Q + 198)},
    {kViewBottom, &editHover, &editPositions, "bot.png", nullptr, nullptr, CENTRE(330, f.Q + 198)},
    {kViewFront, &editHover, &editPositions, "front.png", nullptr, nullptr, CENTRE(400, f.Q + 198)},
    {kViewBack, &editHover, &editPositions, "back.png", nullptr, nullptr, CENTRE(470, f.Q + 198)},
    {kViewRight, &editHover, &editPositions, "right.png", nullptr, nullptr, CENTRE(540, f.Q + 198)},
    {kViewLeft, &editHover, &editPositions, "left.png", nullptr, nullptr, CENTRE(610, f.Q + 198)},
    {kDisplay, &editHover, &editPositions, "display.png", nullptr, nullptr, CENTRE(120, f.Q + 297)},
    {kSurface, &editHover, &editPositions, "surface_button.png", nullptr, nullptr, CENTRE(190, f.Q + 297)},
    {kMesh, &editHover, &editPositions, "mesh_button.png", nullptr, nullptr, CENTRE(260, f.Q + 297)},
    {kColour, &editHover, &editPositions, "display_color_button.png", nullptr, nullptr,
     CENTRE(330, f.Q + 297)},
    {kSmooth, &editHover, &editPositions, "smooth.png", nullptr, nullptr, CENTRE(120, f.Q + 396)},
    {kScrollBar, &editHover, &editPositions, "scroll_bar.png", nullptr, nullptr, CENTRE(400, f.Q + 396)},
    {kPrevStep, &editHover, &editPositions, "prev_step.png", nullptr, nullptr, CENTRE(f.W - 180, 35)},
    {kNextStep, &editHover, &editPositions, "next_step.png", nullptr, nullptr, CENTRE(f.W - 80, 35)},
    {kStart, nullptr, nullptr, nullptr, &FixedHover::startScan, nullptr, CENTRE(f.halfW, f.H - 190)},
    {kSizeMedium, nullptr, nullptr, nullptr, &FixedHover::sizeMedium, nullptr,
     CENTRE(f.halfW - 336, f.halfH - 80)},
    {kSizeLarge, nullptr, nullptr, nullptr, &FixedHover::sizeLarge, nullptr,
     CENTRE(f.halfW - 336, f.halfH - 5)},
    {kResolution1280, nullptr, nullptr, nullptr, &FixedHover::resolution1280, nullptr,
     CENTRE(f.halfW + 344, f.halfH - 155)},
    {kResolution640, nullptr, nullptr, nullptr, &FixedHover::resolution640, nullptr,
     CENTRE(f.halfW + 344, f.halfH - 5)},
    {kStop, nullptr, nullptr, nullptr, &FixedHover::stop, nullptr, CENTRE(f.halfW - 145, f.H - 190)},
    {kRetry, nullptr, nullptr, nullptr, &FixedHover::retry, nullptr, CENTRE(f.halfW + 145, f.H - 190)},
    {kHome, nullptr, nullptr, nullptr, &FixedHover::home, nullptr, CENTRE(120, 35)},
    {kSave, nullptr, nullptr, nullptr, &FixedHover::save, nullptr, CENTRE(220, 35)},
};

#undef CENTRE

// Checks the count only; the table itself keeps one rule per enumerator.
static_assert(sizeof(kButtons) / sizeof(kButtons[0]) == kButtonCount, "one rule per button");

// When a hit test or a state runs, besides its page.
enum class When {
  kAlways,
  kGuideFirst,     // guideSubPage 0
  kGuideSecond,    // guideSubPage 1
  kLanguagePopup,  // the index page's Language popup is open
  // The dialog is hit-tested only when the device frame is 1280 wide, even while remindDialogShown
  // is set.
  kRemindDialog,   // frame width 1280 and the remind dialog shown
  kNoRemindDialog,
  // The edit page's toolbar freezes while the left button is down, so a drag
  // never lights a button it crosses; home and save too (see below). The
  // press's own round tests it at the press position.
  kReleased,
  kReleasedViewPopup,
  kReleasedDisplayPopup,
};

constexpr SizeI kLeaveButtonSize{106, 51};
constexpr SizeI kRemindConfirmSize{106, 51};
constexpr SizeI kRemindTickBoxSize{30, 30};
// This size is also published every round under "smooth_scrollbar_size" in editPositions, so
// readers of that cell get the size the hit test uses.
constexpr SizeI kScrollBarSize{341, 21};

// A hit test: a circle of radius, or (radius 0) a rectangle of size.
struct HitRule {
  int page;
  When when;
  ButtonId button;
  // A radius of 0 selects the rectangle test with size; otherwise size is unused.
  float radius;
  SizeI size;
};

// Home and save are tested only while no click is pending, like the rest of
// the toolbar: tested always, a view drag crossing (120, 35) or (220, 35)
// would fire home (every mesh and the undo history deleted) or open the save
// dialog mid-drag. A click still acts: the press's round set the flag.
const HitRule kHitRules[] = {
    {0, When::kGuideFirst, kGuideNext, 17, {}},
    {0, When::kGuideSecond, kGuidePrev, 17, {}},
    {0, When::kGuideSecond, kGuideCheckBox, 17, {}},
    {0, When::kGuideSecond, kGuideLeave, 0, kLeaveButtonSize},
    {1, When::kAlways, kOfflineScan, 88, {}},
    {1, When::kAlways, kScan, 88, {}},
    {1, When::kAlways, kLanguage, 57, {}},
    {1, When::kAlways, kAbout, 57, {}},
    {1, When::kAlways, kOpen, 57, {}},
    {1, When::kLanguagePopup, kEnglish, 49, {}},
    {1, When::kLanguagePopup, kChinese, 49, {}},
    {2, When::kAlways, kStart, 57, {}},
    {2, When::kAlways, kSizeMedium, 18, {}},
    {2, When::kAlways, kSizeLarge, 18, {}},
    {2, When::kAlways, kResolution1280, 18, {}},
    {2, When::kAlways, kResolution640, 18, {}},
    {3, When::kRemindDialog, kRemindConfirm, 0, kRemindConfirmSize},
    {3, When::kRemindDialog, kRemindTickBox, 0, kRemindTickBoxSize},
    {3, When::kNoRemindDialog, kStop, 57, {}},
    {3, When::kNoRemindDialog, kRetry, 57, {}},
    {4, When::kReleased, kHome, 28, {}},
    {4, When::kReleased, kSave, 28, {}},
    {4, When::kReleased, kSplit, 27, {}},
    {4, When::kReleased, kMeasure, 27, {}},
    {4, When::kReleased, kView, 27, {}},
    {4, When::kReleased, kDisplay, 27, {}},
    {4, When::kReleased, kSmooth, 27, {}},
    {4, When::kReleased, kScrollBar, 0, kScrollBarSize},
    {4, When::kReleased, kPrevStep, 23, {}},
    {4, When::kReleased, kNextStep, 23, {}},
    {4, When::kReleasedViewPopup, kViewDefault, 25, {}},
    {4, When::kReleasedViewPopup, kViewTop, 25, {}},
    {4, When::kReleasedViewPopup, kViewBottom, 25, {}},
    {4, When::kReleasedViewPopup, kViewFront, 25, {}},
    {4, When::kReleasedViewPopup, kViewBack, 25, {}},
    {4, When::kReleasedViewPopup, kViewRight, 25, {}},
    {4, When::kReleasedViewPopup, kViewLeft, 25, {}},
    {4, When::kReleasedDisplayPopup, kSurface, 25, {}},
    {4, When::kReleasedDisplayPopup, kMesh, 25, {}},
    {4, When::kReleasedDisplayPopup, kColour, 25, {}},
};

// A command button's state, derived from its hover flag after the page's
// hit tests: 1 hovered, 2 hovered with a click pending, 0 otherwise. The
// flag is read from its cell, so a flag not tested this round (the
// language items with the popup closed) gives its last value.
struct StateRule {
  int page;
  When when;
  const char* command;
  ButtonId button;
};

// Rule i writes cells.states[i], because ResolveGuiStateCells pushes the state cells in this
// table's order and both loops walk the table the same way. The eng and ch rules run on page 1
// always, though their hover flags are tested only while the popup is open.
const StateRule kStateRules[] = {
    {1, When::kAlways, "offlinescan", kOfflineScan},
    {1, When::kAlways, "scan", kScan},
    {1, When::kAlways, "language", kLanguage},
    {1, When::kAlways, "eng", kEnglish},
    {1, When::kAlways, "ch", kChinese},
    {1, When::kAlways, "about", kAbout},
    {1, When::kAlways, "input", kOpen},
    {2, When::kAlways, "startscan", kStart},
    {3, When::kNoRemindDialog, "stop", kStop},
    {3, When::kNoRemindDialog, "retry", kRetry},
    {4, When::kAlways, "split", kSplit},
    {4, When::kAlways, "view_default", kViewDefault},
    {4, When::kAlways, "view_top", kViewTop},
    {4, When::kAlways, "view_bottom", kViewBottom},
    {4, When::kAlways, "view_front", kViewFront},
    {4, When::kAlways, "view_back", kViewBack},
    {4, When::kAlways, "view_right", kViewRight},
    {4, When::kAlways, "view_left", kViewLeft},
};

constexpr int kRemindDialogFrameWidth = 1280;

bool RemindDialogTested(const GuiStateInputs& in) {
  return in.deviceFrameWidth == kRemindDialogFrameWidth && in.remindDialogShown;
}

bool Holds(When when, const GuiStateInputs& in) {
  switch (when) {
    case When::kAlways:
      return true;
    case When::kGuideFirst:
      return in.guideSubPage == 0;
    case When::kGuideSecond:
      return in.guideSubPage == 1;
    case When::kLanguagePopup:
      return in.languagePopupOpen;
    case When::kRemindDialog:
      return RemindDialogTested(in);
    case When::kNoRemindDialog:
      return !RemindDialogTested(in);
    case When::kReleased:
      // During a held click only the press's own round tests the toolbar. For example,
      // clickPending true with pressRound false leaves every toolbar flag at the value from the
      // press round.
      return !in.clickPending || in.pressRound;
    case When::kReleasedViewPopup:
      return (!in.clickPending || in.pressRound) && in.viewPopupOpen;
    case When::kReleasedDisplayPopup:
      return (!in.clickPending || in.pressRound) && in.displayPopupOpen;
  }
  // Reached only for a value outside the listed enumerators, which then counts as not holding.
  return false;
}

template <typename Cell, typename Map>
bool FindCell(const Map& map, const std::string& key, Cell** cell) {
  *cell = map.Find(key);
  if (*cell == nullptr)
    std::cout << "GUI state thread: " << map.name() << " has no key \"" << key << "\"" << std::endl;
  return *cell != nullptr;
}

void Store(ButtonCentre& cell, Point2i centre) {
  cell.x.store(centre.x, std::memory_order_relaxed);
  cell.y.store(centre.y, std::memory_order_relaxed);
}

bool Load(const std::atomic<bool>& flag) { return flag.load(std::memory_order_relaxed); }

}  // namespace

bool ResolveGuiStateCells(GuiStateCells& cells) {
  bool ok = true;
  cells.buttons.assign(kButtonCount, {});
  for (const ButtonRule& rule : kButtons) {
    GuiStateCells::Button& button = cells.buttons[rule.id];
    if (rule.hoverMap != nullptr) {
      // ok sits to the right of &&, so FindCell runs and logs for every key, even after an earlier
      // miss.
      ok = FindCell(*rule.hoverMap, rule.key, &button.hover) && ok;
      ok = FindCell(*rule.positionMap, rule.key, &button.position) && ok;
    } else {
      // A fixed button's flag is a field of fixedHover, reached through the member pointer; its
      // position cell may be null.
      button.hover = &(fixedHover.*rule.fixedFlag);
      button.position = rule.fixedPosition;
    }
  }
  cells.states.clear();
  for (const StateRule& rule : kStateRules) {
    std::atomic<std::int32_t>* state = nullptr;
    ok = FindCell(buttonStates, rule.command, &state) && ok;
    cells.states.push_back(state);
  }
  // Resolved like a button centre, though this cell holds the scroll bar's width and height.
  ok = FindCell(editPositions, "smooth_scrollbar_size", &cells.scrollBarSize) && ok;
  ok = FindCell(indexPopupOpen, "Language.png", &cells.languagePopup) && ok;
  ok = FindCell(editPopupOpen, "view_button.png", &cells.viewPopup) && ok;
  ok = FindCell(editPopupOpen, "display.png", &cells.displayPopup) && ok;
  // The remind image size is copied once here, so this must run after InitGuiResources has filled
  // remindScanImage.
  cells.remindColumns = remindScanImage.width;
  cells.remindRows = remindScanImage.height;
  // Returns false when any key was missing, and that cell stays null. ReadGuiStateInputs and
  // RunGuiStateRound dereference these cells directly, so they expect a true result.
  return ok;
}

GuiStateInputs ReadGuiStateInputs(const GuiStateCells& cells) {
  constexpr auto relaxed = std::memory_order_relaxed;
  GuiStateInputs in;
  // Each value is loaded on its own with relaxed order; working from the snapshot keeps a round
  // consistent with itself even if the main thread changes a value mid-round.
  in.width = windowWidth.load(relaxed);
  in.height = windowHeight.load(relaxed);
  const PointF mouse = mousePosition.load();
  // The float mouse position is truncated toward zero, so (99.7, 40.2) is tested as (99, 40).
  in.mouse = {static_cast<int>(mouse.x), static_cast<int>(mouse.y)};
  in.clickPending = clickPending.load(relaxed);
  in.page = currentPage.load(relaxed);
  in.guideSubPage = guideSubPage.load(relaxed);
  in.languagePopupOpen = Load(*cells.languagePopup);
  in.viewPopupOpen = Load(*cells.viewPopup);
  in.displayPopupOpen = Load(*cells.displayPopup);
  in.remindDialogShown = remindDialogShown.load(relaxed);
  in.deviceFrameWidth = deviceFrameWidth.load(relaxed);
  return in;
}

void RunGuiStateRound(const GuiStateCells& cells, const GuiStateInputs& in) {
  // Centres are computed for every button each round, whatever the page, so the cells the main
  // thread draws from already follow the window size when a page is shown.
  const int halfH = in.height / 2;
  const Frame frame{in.width,  in.height,           in.width / 2,    halfH,
                    halfH / 2, cells.remindColumns, cells.remindRows};
  Point2i centres[kButtonCount];
  for (const ButtonRule& rule : kButtons) {
    centres[rule.id] = rule.centre(frame);
    // Only buttons with a cell publish their centre; for the rest, the local array serves the hit
    // tests.
    if (ButtonCentre* position = cells.buttons[rule.id].position) Store(*position, centres[rule.id]);
  }
  Store(*cells.scrollBarSize, {kScrollBarSize.width, kScrollBarSize.height});

  for (const HitRule& rule : kHitRules) {
    // A flag whose rule is skipped keeps its last value rather than being cleared.
    if (rule.page != in.page || !Holds(rule.when, in)) continue;
    const Point2i centre = centres[rule.button];
    const bool over = rule.radius > 0 ? HitTestCircle(centre, rule.radius, in.mouse)
                                      : HitTestRect(centre, rule.size, in.mouse);
    cells.buttons[rule.button].hover->store(over, std::memory_order_relaxed);
  }

  // Runs after the hit tests, so each state reads this round's hover flags.
  for (std::size_t i = 0; i < sizeof(kStateRules) / sizeof(kStateRules[0]); ++i) {
    const StateRule& rule = kStateRules[i];
    if (rule.page != in.page || !Holds(rule.when, in)) continue;
    const bool over = Load(*cells.buttons[rule.button].hover);
    // For example, with the mouse over Scan on page 1, the state is 1 while no click is pending
    // and 2 with one; once the mouse moves off, it is 0.
    cells.states[i]->store(over ? (in.clickPending ? 2 : 1) : 0, std::memory_order_relaxed);
  }
}

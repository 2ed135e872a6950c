// One round of the layout and hover thread: the button centres of every page
// from the window size, the hover flags of the page shown from the mouse,
// and the command buttons' states. A plain function over a snapshot of its
// inputs, so tests run it without a thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "fixed_hover.h"
#include "gui_page_maps.h"

// What one round reads, taken once at its start.
struct GuiStateInputs {
  int width = 0, height = 0;  // window client size
  Point2i mouse{0, 0};        // mouse position truncated toward zero
  bool clickPending = false;
  // The round of a press, run when it is made: the edit page's toolbar is
  // tested at the press position although the click is pending, and stays
  // so (frozen) for the rounds that follow while the button is down.
  bool pressRound = false;
  int page = 0;  // currentPage
  int guideSubPage = 0;
  bool languagePopupOpen = false;  // indexPopupOpen["Language.png"]
  bool viewPopupOpen = false;      // editPopupOpen["view_button.png"]
  bool displayPopupOpen = false;   // editPopupOpen["display.png"]
  bool remindDialogShown = false;
  int deviceFrameWidth = 0;
};

// Every cell a round reads or writes, found once in the page maps before
// the first round, so a round makes no string lookups and never touches a
// map's structure. Built by ResolveGuiStateCells.
struct GuiStateCells {
  struct Button {
    ButtonCentre* position = nullptr;  // page-map buttons only
    std::atomic<bool>* hover = nullptr;
  };
  std::vector<Button> buttons;                     // by the round's button ids
  std::vector<std::atomic<std::int32_t>*> states;  // by the round's state rules
  ButtonCentre* scrollBarSize = nullptr;           // editPositions["smooth_scrollbar_size"]
  std::atomic<bool>* languagePopup = nullptr;      // indexPopupOpen["Language.png"]
  std::atomic<bool>* viewPopup = nullptr;          // editPopupOpen["view_button.png"]
  std::atomic<bool>* displayPopup = nullptr;       // editPopupOpen["display.png"]
  int remindColumns = 0, remindRows = 0;           // remindScanImage, fixed before start
};

// Finds every cell of the round in the page maps (main thread, after
// InitGuiResources). A missing key is a build defect: its map and name are
// logged and false returned.
bool ResolveGuiStateCells(GuiStateCells& cells);

// The inputs as they stand now, read once each (any thread).
GuiStateInputs ReadGuiStateInputs(const GuiStateCells& cells);

// One round: the remind dialog's centres, every page's centres, the hover
// flags of the page in inputs.page, then that page's button states.
void RunGuiStateRound(const GuiStateCells& cells, const GuiStateInputs& inputs);

// Centres of the remind dialog's confirm button and checkbox, written by the
// layout thread each round (read by the layout thread and tests).
extern ButtonCentre remindConfirmCentre, remindCheckBoxCentre;

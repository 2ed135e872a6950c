#pragma once

// The page buttons: turns the hover flags of the layout thread and the
// pending click of the window procedure into actions, and draws the hover
// and pushed looks of single buttons over the page drawn before. Runs the
// blocks of the user guide (0), index (1), scan set-up (2), scanning (3) and
// edit (4) pages in that order, each when currentPage names it as it then
// stands, so a button that changes the page lets the new page's block run in
// the same call with the click consumed; the retry button and a cancelled
// return home end the call at once.
//
// Called once per frame after the page drawing, and by the comparison
// loaders. Its end is the frame a press waits for (FinishPressFrame): a
// click released before it still meets this call. Main thread only. Reaches everything outside the page logic
// through pageActions (page_actions.h). No exception leaves it: a failed
// operation is logged as one line and the page goes on.
void ProcessPageButtons();

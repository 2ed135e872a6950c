/*
 * Popup closings shared by the pages: each clears the open flags of its named popups, and the edit
 * reset also clears the edit mode and the active tool.
 */
#include "gui_page_maps.h"
#include "input_state.h"
#include "page_drawing.h"

void ResetPopupButtons() {
  for (const char* popup : {"view_button.png", "display.png", "smooth.png"})
    WriteFlag(editPopupOpen, popup, false);
  editMode = 0;
  activeTool = -1;
}

void CloseLanguageAboutPopups() {
  for (const char* popup : {"Language.png", "About.png"}) WriteFlag(indexPopupOpen, popup, false);
}

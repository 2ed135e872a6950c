#include "page_buttons.h"

#include <iostream>

#include "gui_page_maps.h"
#include "gui_resources.h"
#include "mouse_input.h"
#include "page_button_blocks.h"

void LogPageActionFailure(const char* name, const char* reason) {
  std::cout << "Page button action " << name << " failed: " << reason << std::endl;
}

void DrawButtonImage(GLuint texture, const QuadRect& quad, int depth) {
  Act("drawImage", pageActions.drawImage, texture, quad, depth);
}

void DrawButtonImageWithCursor(GLuint texture, const QuadRect& quad, int depth, const std::string& command,
                               float radius) {
  Act("drawImageWithCursor", pageActions.drawImageWithCursor, texture, quad, depth, ReadButtonState(command),
      radius);
}

void SendCommand(unsigned commandId) {
  Act("sendMessage", pageActions.sendMessage, UINT{WM_COMMAND}, WPARAM{commandId}, LPARAM{0});
}

namespace {

void RunPageBlocks() {
  if (currentPage == 0) ProcessGuidePageButtons();
  if (currentPage == 1) ProcessIndexPageButtons();
  if (currentPage == 2) ProcessScanSetupPageButtons();
  if (currentPage == 3 && !ProcessScanningPageButtons()) return;
  if (currentPage == 4) ProcessEditPageButtons();
}

}  // namespace

void ProcessPageButtons() {
  // The blocks guard every outside call; this catches what the page logic
  // itself might throw (an allocation), so a button never ends the program.
  try {
    RunPageBlocks();
  } catch (const std::exception& error) {
    LogPageActionFailure("ProcessPageButtons", error.what());
  } catch (...) {
    LogPageActionFailure("ProcessPageButtons", "unknown exception");
  }
  // Whatever the blocks did, this frame has seen the press.
  FinishPressFrame();
}

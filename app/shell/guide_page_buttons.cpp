// The user guide's two sub-pages: next, previous, the "don't remind me" box
// and the leave button to the index page.
#include "editor_settings.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "input_state.h"
#include "page_button_blocks.h"
#include "tarvel3d.h"

void ProcessGuidePageButtons() {
  // Each branch clears clickPending, so after the switch to sub-page 1 the previous-page test
  // below finds no click and does not switch back in the same call.
  if (guideSubPage == 0 && ReadFlag(guideHover, "userguide_page1_nextpage.png") && clickPending) {
    clickPending = false;
    guideSubPage = 1;
  }
  if (guideSubPage == 1 && ReadFlag(guideHover, "userguide_page2_prevpage.png") && clickPending) {
    clickPending = false;
    guideSubPage = 0;
  }
  // The leave button: hovered without a click it is drawn pushed; hovered with a click the
  // checkbox is stored as DoNotRemindMe, saved, and the index page (1) shown.
  const bool onLeave = guideSubPage == 1 && ReadFlag(guideHover, "user_guide_next_page_text.png");
  if (onLeave && !clickPending) {
    const int w = iWidth / 2, h = iHeight / 2;
    DrawButtonImage(TextureOf(guideTextures, "user_guide_next_page_text_push.png"),
                    {w + 239, h - 214, w + 345, h - 264}, -4995);
  }
  if (onLeave && clickPending) {
    clickPending = false;
    Editor.DoNotRemindMe = guideCheckBox->checked;
    Act("SaveEditorSettings", pageActions.saveEditorSettings);
    currentPage = 1;
  }
  // The checkbox toggles only if the leave branch above did not consume this click.
  if (guideSubPage == 1 && ReadFlag(guideHover, "checkbox_checked.png") && clickPending) {
    clickPending = false;
    guideCheckBox->checked = !guideCheckBox->checked;
  }
}

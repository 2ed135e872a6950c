#include "unsaved_mesh_question.h"

#include "editor_settings.h"
#include "input_state.h"
#include "mesh_slots.h"
#include "page_actions.h"
#include "page_button_blocks.h"
#include "ui_text_table.h"

bool AskToLeaveUnsavedMesh() {
  if (Editor.LanguageIndex != 0 && Editor.LanguageIndex != 1) return true;
  const bool english = Editor.LanguageIndex == 0;
  const std::wstring& text =
      (english ? uiTexts->unsavedTextsEn : uiTexts->unsavedTextsTw).at(L"save not yet");
  const std::wstring& caption = (english ? uiTexts->captionTextsEn : uiTexts->captionTextsTw).at(L"Notice");
  return Ask("MessageBox", pageActions.messageBox, int{IDCANCEL}, text, caption, UINT{MB_OKCANCEL}) !=
         IDCANCEL;
}

bool SlotHoldsUnsavedMesh(int slot) {
  if (slot < 0 || slot >= kMeshSlots || pObj[slot] == nullptr) return false;
  // isMeshSaved follows slot 0's mesh, lent or not: the brush smooths the
  // compared mesh in place, and that is the user's work like any other edit.
  return (slot == 0 || !IsLentMesh(pObj[slot])) && !isMeshSaved.load();
}

/*
 * Builds the bilingual text table. The constructor fills each English and Traditional Chinese map
 * through Fill, and the lookups pick a map or a face by language index, where 1 means Chinese.
 * ErrorCaption reads the global uiTexts and falls back to the literal "Error" when the table does
 * not exist yet or lacks the key.
 */
#include "ui_text_table.h"

#include <initializer_list>
#include <utility>

UiTextTable* uiTexts = nullptr;

namespace {

using Entries = std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>;

// insert keeps the first text of a key that occurs twice.
void Fill(UiTextTable::TextMap& map, Entries entries) {
  for (const auto& [key, text] : entries) map.insert({key, text});
}

}  // namespace

// Both maps of each kind are filled with the same keys, so a caller can switch languages by
// switching maps and keep the same key.
UiTextTable::UiTextTable() : versionText(L"Tarvel 3D v3.0.2.204") {
  Fill(remindTextsEn, {{L"don't_remind_me", L"Don't remind me"},
                       {L"remind_scan", L"Please extend scan time in this camera resolution."}});
  Fill(remindTextsTw,
       {{L"don't_remind_me", L"不用再提醒我"}, {L"remind_scan", L"請在此相機解析度下延長掃描時間"}});
  Fill(captionTextsEn, {{L"Error", L"Error"}, {L"Notice", L"Notice"}});
  Fill(captionTextsTw, {{L"Error", L"錯誤"}, {L"Notice", L"注意"}});
  Fill(unsavedTextsEn, {{L"save not yet", L"The model aren't saved,Do you leave?"}});
  Fill(unsavedTextsTw, {{L"save not yet", L"尚未儲存已修改的模型,確定離開?"}});
  Fill(buttonTextsEn, {{L"confirm", L"Confirm"}, {L"cancel", L"Cancel"}});
  Fill(buttonTextsTw, {{L"confirm", L"確認"}, {L"cancel", L"取消"}});
  Fill(toolbarTextsEn, {{L"Split", L"Split"},
                        {L"Measure", L"Measure"},
                        {L"View", L"View"},
                        {L"Display", L"Display"},
                        {L"Smooth", L"Smooth"}});
  Fill(toolbarTextsTw, {{L"Split", L"剪裁"},
                        {L"Measure", L"量測"},
                        {L"View", L"視角"},
                        {L"Display", L"顯示"},
                        {L"Smooth", L"平滑"}});
  Fill(cameraTextsEn, {{L"can't found camera", L"Can't find depth camera!"}});
  Fill(cameraTextsTw, {{L"can't found camera", L"無法找到景深攝影機!"}});
}

std::wstring UiTextTable::GetUiFontFace(int language) const {
  switch (language) {
    case 0:
      return L"Arial";
    case 1:
      return L"微軟正黑體";
    default:
      return L"";
  }
}

UiTextTable::TextMap UiTextTable::GetToolbarLabels(int language) const {
  return language == 1 ? toolbarTextsTw : toolbarTextsEn;
}

std::wstring ErrorCaption(int language) {
  // uiTexts stays null until ProbeCamera allocates the table, so a failure before that still gets
  // a caption.
  if (uiTexts == nullptr) return L"Error";
  const UiTextTable::TextMap& captions = language == 1 ? uiTexts->captionTextsTw : uiTexts->captionTextsEn;
  const auto caption = captions.find(L"Error");
  // find is used rather than at, so a missing key yields the literal instead of throwing.
  return caption != captions.end() ? caption->second : std::wstring(L"Error");
}

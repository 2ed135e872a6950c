/*
 * Tests UiTextTable: its per-language lookups and the exact contents of its text maps. Language 1
 * selects the Tw maps and the Chinese face, and language 0 selects the English ones. Any other
 * index gives an empty font face but still the English toolbar labels.
 */
#include "ui_text_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only 0 and 1 have a face. Unlike the toolbar labels, any other index gets an empty string rather
// than the English face.
TEST(UiTextTable, FontFacePerLanguageAndEmptyOtherwise) {
  const UiTextTable table;
  EXPECT_EQ(table.GetUiFontFace(0), L"Arial");
  EXPECT_EQ(table.GetUiFontFace(1), L"微軟正黑體");
  EXPECT_EQ(table.GetUiFontFace(2), L"");
  EXPECT_EQ(table.GetUiFontFace(-1), L"");
}

TEST(UiTextTable, ToolbarLabelsAreChineseOnlyForLanguageOne) {
  const UiTextTable table;
  EXPECT_EQ(table.GetToolbarLabels(1), table.toolbarTextsTw);
  // Every index other than 1, including 0, negatives and numbers past the two languages, gets the
  // English labels.
  for (int language : {0, 2, 5, -1}) EXPECT_EQ(table.GetToolbarLabels(language), table.toolbarTextsEn);
  EXPECT_EQ(table.GetToolbarLabels(1).at(L"Measure"), L"量測");
  EXPECT_EQ(table.GetToolbarLabels(5).at(L"Measure"), L"Measure");
}

// Keys as the callers spell them, texts exactly as shown to users.
TEST(UiTextTable, EveryEntryHasItsExactText) {
  const UiTextTable t;
  struct Case {
    // Held by reference, so each case looks into the table's own map.
    const UiTextTable::TextMap& map;
    const wchar_t* key;
    const wchar_t* text;
  };
  const Case cases[] = {
      {t.remindTextsEn, L"don't_remind_me", L"Don't remind me"},
      {t.remindTextsEn, L"remind_scan", L"Please extend scan time in this camera resolution."},
      {t.remindTextsTw, L"don't_remind_me", L"不用再提醒我"},
      {t.remindTextsTw, L"remind_scan", L"請在此相機解析度下延長掃描時間"},
      {t.captionTextsEn, L"Error", L"Error"},
      {t.captionTextsEn, L"Notice", L"Notice"},
      {t.captionTextsTw, L"Error", L"錯誤"},
      {t.captionTextsTw, L"Notice", L"注意"},
      {t.unsavedTextsEn, L"save not yet", L"The model aren't saved,Do you leave?"},
      {t.unsavedTextsTw, L"save not yet", L"尚未儲存已修改的模型,確定離開?"},
      {t.buttonTextsEn, L"confirm", L"Confirm"},
      {t.buttonTextsEn, L"cancel", L"Cancel"},
      {t.buttonTextsTw, L"confirm", L"確認"},
      {t.buttonTextsTw, L"cancel", L"取消"},
      {t.toolbarTextsTw, L"Split", L"剪裁"},
      {t.toolbarTextsTw, L"Measure", L"量測"},
      {t.toolbarTextsTw, L"View", L"視角"},
      {t.toolbarTextsTw, L"Display", L"顯示"},
      {t.toolbarTextsTw, L"Smooth", L"平滑"},
      {t.cameraTextsEn, L"can't found camera", L"Can't find depth camera!"},
      {t.cameraTextsTw, L"can't found camera", L"無法找到景深攝影機!"},
  };
  for (const Case& c : cases) {
    // ASSERT stops the test before at() could throw on a missing key.
    ASSERT_EQ(c.map.count(c.key), 1u);
    EXPECT_EQ(c.map.at(c.key), c.text);
  }
  for (const wchar_t* label : {L"Split", L"Measure", L"View", L"Display", L"Smooth"}) {
    // The English toolbar labels are their own keys.
    EXPECT_EQ(t.toolbarTextsEn.at(label), label);
  }
  EXPECT_EQ(t.versionText, L"Tarvel 3D v3.0.2.204");
  // Nothing beyond the listed entries.
  const size_t sizes[] = {t.remindTextsEn.size(),  t.remindTextsTw.size(),  t.captionTextsEn.size(),
                          t.captionTextsTw.size(), t.unsavedTextsEn.size(), t.unsavedTextsTw.size(),
                          t.buttonTextsEn.size(),  t.buttonTextsTw.size(),  t.toolbarTextsEn.size(),
                          t.toolbarTextsTw.size(), t.cameraTextsEn.size(),  t.cameraTextsTw.size()};
  // In the same order as sizes[]. With each listed key checked above, these counts (for example 5
  // toolbar entries) leave no room for extra keys.
  const size_t expected[] = {2, 2, 2, 2, 1, 1, 2, 2, 5, 5, 1, 1};
  for (size_t i = 0; i < std::size(sizes); ++i) EXPECT_EQ(sizes[i], expected[i]) << "map " << i;
}

// The Chinese texts use the ASCII comma, question and exclamation marks.
TEST(UiTextTable, ChinesePunctuationIsAscii) {
  const UiTextTable t;
  // Only the unsaved and camera Chinese maps are checked.
  for (const auto* map : {&t.unsavedTextsTw, &t.cameraTextsTw}) {
    for (const auto& [key, text] : *map) {
      // The full-width comma, question mark and exclamation mark must not appear.
      for (wchar_t fullWidth : {L'，', L'？', L'！'}) EXPECT_EQ(text.find(fullWidth), std::wstring::npos);
    }
  }
}

}  // namespace

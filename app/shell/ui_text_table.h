#pragma once

#include <map>
#include <string>

// Every text the GUI draws or shows in a box, in English and Traditional
// Chinese, keyed by the identifiers the callers spell (typos included).
// Built once at start-up; read-only afterwards, so any thread may read it.
class UiTextTable {
 public:
  using TextMap = std::map<std::wstring, std::wstring>;

  // Fills every map and the version text.
  UiTextTable();

  // The face GUI texts are drawn with: 0 "Arial", 1 "微軟正黑體", any other
  // language an empty face.
  std::wstring GetUiFontFace(int language) const;
  // A copy of the toolbar labels of language 1 (Chinese); English for 0 and
  // every other value.
  TextMap GetToolbarLabels(int language) const;

  TextMap remindTextsEn, remindTextsTw;
  TextMap captionTextsEn, captionTextsTw;
  TextMap unsavedTextsEn, unsavedTextsTw;
  TextMap buttonTextsEn, buttonTextsTw;
  TextMap toolbarTextsEn, toolbarTextsTw;
  TextMap cameraTextsEn, cameraTextsTw;
  std::wstring versionText;
};

// The process-wide table, made first of all objects at start-up.
extern UiTextTable* uiTexts;

// The "Error" caption of boxes in language (1 Traditional Chinese, any other
// English); "Error" before the table exists.
std::wstring ErrorCaption(int language);

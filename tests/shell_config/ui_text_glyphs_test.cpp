#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "ui_text_table.h"

namespace {

// Whether fontconfig knows an installed font of family holding every code
// point of texts: an independent look at the font files the program maps
// its faces to.
bool FamilyCoversTexts(const std::string& family, const std::vector<std::wstring>& texts) {
  std::set<wchar_t> codePoints;
  for (const std::wstring& text : texts) codePoints.insert(text.begin(), text.end());
  std::ostringstream pattern;
  pattern << family << ":charset=" << std::hex;
  for (wchar_t c : codePoints) pattern << static_cast<unsigned>(c) << ' ';
  const std::string command = "fc-list '" + pattern.str() + "' family";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output.find(family) != std::string::npos;
}

std::vector<std::wstring> TextsOf(const std::vector<const UiTextTable::TextMap*>& maps) {
  std::vector<std::wstring> texts;
  for (const auto* map : maps) {
    for (const auto& [key, text] : *map) texts.push_back(text);
  }
  return texts;
}

// Fonts are never merged, so a code point missing from the mapped family
// would draw as a box.
TEST(UiTextGlyphs, EveryTextHasGlyphsInTheFaceOfItsLanguage) {
  const UiTextTable t;
  std::vector<std::wstring> english = TextsOf({&t.remindTextsEn, &t.captionTextsEn, &t.unsavedTextsEn,
                                               &t.buttonTextsEn, &t.toolbarTextsEn, &t.cameraTextsEn});
  std::vector<std::wstring> chinese = TextsOf({&t.remindTextsTw, &t.captionTextsTw, &t.unsavedTextsTw,
                                               &t.buttonTextsTw, &t.toolbarTextsTw, &t.cameraTextsTw});
  english.push_back(t.versionText);
  chinese.push_back(t.versionText);
  const std::string englishFamily = platform::MappedFontFamily(t.GetUiFontFace(0));
  const std::string chineseFamily = platform::MappedFontFamily(t.GetUiFontFace(1));
  EXPECT_EQ(englishFamily, "Liberation Sans");
  EXPECT_EQ(chineseFamily, "Noto Sans CJK TC");
  EXPECT_TRUE(FamilyCoversTexts(englishFamily, english));
  EXPECT_TRUE(FamilyCoversTexts(chineseFamily, chinese));
  // The check itself: the English face has no ideographs.
  EXPECT_FALSE(FamilyCoversTexts(englishFamily, {L"量測"}));
}

}  // namespace

/*
 * Builds the table of language-dependent images once. On a language change it swaps each image's
 * texture for the one from that language's pack. LanguageSlot turns a row into either a page-map
 * cell keyed by its English name or a member of fixedTextures, so both kinds are replaced by one
 * loop. The toolbar labels and the font face are refreshed on every call, whatever the index.
 */
#include "gui_language.h"

#include "app_config.h"
#include "editor_settings.h"
#include "ui_text_table.h"

const std::vector<LanguageImage>& LanguageImages() {
  // This is a function-local static, so the table is built on the first call and reused by each
  // later one.
  static const std::vector<LanguageImage> images = [] {
    std::vector<LanguageImage> rows;
    // Page-map rows carry the same name for both languages, since the map key is the English name
    // and each pack holds the image under that name.
    auto inMap = [&rows](const TextureMap& map, std::initializer_list<const char*> names) {
      for (const char* name : names) rows.push_back({&map, nullptr, name, name});
    };
    // Fixed rows have no map; field points at the FixedTextures member to replace, and the two
    // names may differ.
    auto fixed = [&rows](GLuint FixedTextures::*field, const char* english, const char* chinese) {
      rows.push_back({nullptr, field, english, chinese});
    };
    inMap(guideTextures, {"user_guide_page1.png", "user_guide_page2.png", "user_guide_next_page_text.png",
                          "user_guide_next_page_text_push.png"});
    // English reuses the guide's confirm button in the remind dialog.
    fixed(&FixedTextures::remindConfirm, "user_guide_next_page_text.png", "remind_scan_skip_text.png");
    fixed(&FixedTextures::remindConfirmPushed, "user_guide_next_page_text_push.png",
          "remind_scan_skip_text_push.png");
    inMap(indexTextures, {"Language.png", "Language_push.png", "About.png", "About_PUSH.png", "open.png",
                          "open_push.png", "OfflineScan.png", "OfflineScan_push.png"});
    fixed(&FixedTextures::start, "Scan.png", "Scan.png");
    fixed(&FixedTextures::startPushed, "Scan_push.png", "Scan_push.png");
    fixed(&FixedTextures::retry, "retry.png", "retry.png");
    fixed(&FixedTextures::retryPushed, "retry_push.png", "retry_push.png");
    fixed(&FixedTextures::stop, "stop.png", "stop.png");
    fixed(&FixedTextures::stopPushed, "stop_push.png", "stop_push.png");
    inMap(editTextures,
          {"display_color_button.png", "mesh_button.png", "mesh_push_button.png", "surface_button.png",
           "surface_push_button.png", "back.png", "back_push.png", "bot.png", "bot_push.png", "default.png",
           "default_push.png", "front.png", "front_push.png", "left.png", "left_push.png", "right.png",
           "right_push.png", "top.png", "top_push.png"});
    return rows;
  }();
  return images;
}

GLuint* LanguageSlot(const LanguageImage& image) {
  // A map row is always found by its English name, even while Chinese is being loaded; a missing
  // key gives null, which the loop skips.
  return image.map ? image.map->Find(image.english) : &(fixedTextures.*image.field);
}

void ApplyGuiLanguage() {
  const int language = Editor.LanguageIndex;
  // A held language button applies its language in every frame; the
  // images are made only when it changes.
  if ((language == 0 || language == 1) && language != languageImagesShown) {
    // The language is recorded before the loop, so a row whose slot is missing is not retried on
    // later calls.
    languageImagesShown = language;
    GuiImagePack& pack = language == 0 ? imagePackEn : imagePackTw;
    for (const LanguageImage& image : LanguageImages())
      if (GLuint* slot = LanguageSlot(image))
        ReplacePackTexture(slot, pack[language == 0 ? image.english : image.chinese]);
  }
  toolbarLabels = uiTexts->GetToolbarLabels(language);
  uiFontFace = uiTexts->GetUiFontFace(language);
}

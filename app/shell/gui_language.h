// Language switching: the textures of the images whose content depends on
// the language, the toolbar labels and the GUI font face.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "gui_page_maps.h"
#include "gui_resources.h"

// One language-dependent image: its texture slot and the pack names it is
// made from in English and in Traditional Chinese.
struct LanguageImage {
  const TextureMap* map;         // page map holding the slot under the English name, or null
  GLuint FixedTextures::*field;  // the slot in fixedTextures when map is null
  const char* english;
  const char* chinese;
};

// The 39 language-dependent images in the order they are made.
const std::vector<LanguageImage>& LanguageImages();

// The texture slot of image; null when its page map lacks the key.
GLuint* LanguageSlot(const LanguageImage& image);

// Puts Editor.LanguageIndex into force: for 0 (English) or 1 (Traditional
// Chinese) the 39 textures are made again from that language's pack, the old
// ones released, unless they already show that language (see
// languageImagesShown); any other value keeps the images. toolbarLabels and
// uiFontFace follow the index in every case. Main thread, GL context
// current; runs every frame while a language button is held.
void ApplyGuiLanguage();

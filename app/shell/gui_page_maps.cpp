/*
 * Holds the named maps from image or command names to per-button cells: hover flags, centres,
 * popup-open flags, texture ids and button states. PageMap::Find looks up a cell and logs the
 * first miss of each map. The typed read and write helpers built on Find turn a missing key into a
 * default value or a dropped write. The Add*Keys functions register every key. A lookup made
 * before its key is added, or with a key that none of these functions adds, gets the default and
 * no cell.
 */
#include "gui_page_maps.h"

#include <iostream>

template <typename Cell>
Cell* PageMap<Cell>::Find(const std::string& key) const {
  const auto found = cells_.find(key);
  if (found != cells_.end()) return found->second.get();
  // missLogged_ is swapped to true on the first miss, so only that miss is printed for this map;
  // later misses, for any key, return null silently.
  if (!missLogged_.exchange(true))
    std::cout << "GUI page map " << name_ << " has no key \"" << key << "\"" << std::endl;
  return nullptr;
}

// Find is defined only in this file, so each cell type used with PageMap elsewhere must be
// instantiated here; a fifth cell type needs a line of its own.
template class PageMap<std::atomic<bool>>;
template class PageMap<ButtonCentre>;
template class PageMap<GLuint>;
template class PageMap<std::atomic<std::int32_t>>;

// Each map is given its own variable name, so the miss log names the map that lacked the key.
FlagMap guideHover("guideHover"), indexHover("indexHover"), editHover("editHover");
CentreMap guidePositions("guidePositions"), indexPositions("indexPositions"), editPositions("editPositions");
FlagMap indexPopupOpen("indexPopupOpen"), editPopupOpen("editPopupOpen");
TextureMap guideTextures("guideTextures"), indexTextures("indexTextures"), editTextures("editTextures");
StateMap buttonStates("buttonStates");

// A missing key reads as false, the same as a button that is not hovered.
bool ReadFlag(const FlagMap& map, const std::string& key) {
  const std::atomic<bool>* cell = map.Find(key);
  return cell && cell->load();
}

// A write to a missing key is dropped.
void WriteFlag(const FlagMap& map, const std::string& key, bool value) {
  if (std::atomic<bool>* cell = map.Find(key)) cell->store(value);
}

// A missing key gives the centre (0, 0).
Point2i ReadCentre(const CentreMap& map, const std::string& key) {
  const ButtonCentre* cell = map.Find(key);
  return cell ? Point2i{cell->x.load(), cell->y.load()} : Point2i{0, 0};
}

void WriteCentre(const CentreMap& map, const std::string& key, Point2i centre) {
  if (ButtonCentre* cell = map.Find(key)) {
    cell->x.store(centre.x);
    cell->y.store(centre.y);
  }
}

// A missing key gives texture 0, the id that CreateTextureFromBitmap also leaves when it makes no
// texture.
GLuint TextureOf(const TextureMap& map, const std::string& key) {
  const GLuint* cell = map.Find(key);
  return cell ? *cell : 0;
}

// A missing command reads as state 0; WriteButtonState drops writes to one.
int ReadButtonState(const std::string& command) {
  const std::atomic<std::int32_t>* cell = buttonStates.Find(command);
  return cell ? cell->load() : 0;
}

void WriteButtonState(const std::string& command, int state) {
  if (std::atomic<std::int32_t>* cell = buttonStates.Find(command)) cell->store(state);
}

namespace {

// Keys are added one by one in the list's order.
template <typename Map>
void AddKeys(Map& map, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) map.Add(key);
}

}  // namespace

// Registers 21 command names, not image names, as button-state cells.
void AddButtonStateKeys() {
  AddKeys(buttonStates, {"offlinescan",  "scan",         "stop",      "retry",           "language",
                         "eng",          "ch",           "about",     "input",           "startscan",
                         "split",        "view_default", "view_top",  "view_bottom",     "view_front",
                         "view_back",    "view_right",   "view_left", "display_surface", "display_mesh",
                         "display_color"});
}

// Every guide texture key that LanguageImages looks up, except the two page pictures added below,
// is in this list.
const std::vector<std::string> kGuideTextureImages = {
    "checkbox_checked.png",         "checkbox_unchecked.png",        "userguide_page1_nextpage.png",
    "userguide_page2_prevpage.png", "user_guide_next_page_text.png", "user_guide_next_page_text_push.png"};

// Each positioned image gets both a hover flag and a centre. Textures also cover the unchecked box
// and the pushed confirm button, which have no position of their own.
void AddGuidePageKeys() {
  const std::vector<std::string> positioned = {"checkbox_checked.png", "userguide_page1_nextpage.png",
                                               "userguide_page2_prevpage.png",
                                               "user_guide_next_page_text.png"};
  AddKeys(guideHover, positioned);
  AddKeys(guidePositions, positioned);
  AddKeys(guideTextures, kGuideTextureImages);
  // LanguageImages finds these two pages by name, so renaming a key here makes LanguageSlot return
  // null for that page.
  AddKeys(guideTextures, {"user_guide_page1.png", "user_guide_page2.png"});
}

// OfflineScan_push.png is drawn by the index page's Offline Scan button, so
// it has a texture like its partner.
const std::vector<std::string> kIndexTextureImages = {"OfflineScan.png",
                                                      "OfflineScan_push.png",
                                                      "Language.png",
                                                      "Language_push.png",
                                                      "About.png",
                                                      "About_PUSH.png",
                                                      "open.png",
                                                      "open_push.png",
                                                      "Language_About_Window.png",
                                                      "eng_small_button.png",
                                                      "eng_small_push_button.png",
                                                      "chinese_small_button.png",
                                                      "chinese_small_push_button.png"};

// Scan.png gets a hover flag and a centre but no index texture, because its texture is the start
// member of fixedTextures in LanguageImages. Only the Language and About buttons open popups.
void AddIndexPageKeys() {
  const std::vector<std::string> positioned = {
      "OfflineScan.png",         "Scan.png", "Language.png", "About.png", "open.png", "eng_small_button.png",
      "chinese_small_button.png"};
  AddKeys(indexHover, positioned);
  AddKeys(indexPositions, positioned);
  AddKeys(indexPopupOpen, {"Language.png", "About.png"});
  // The index background is kept out of kIndexTextureImages but still gets a texture cell.
  indexTextures.Add("Tarvel3Dpro_index.png");
  AddKeys(indexTextures, kIndexTextureImages);
}

// Every edit-map name that LanguageImages replaces is listed here, along with the hover, pushed
// and disabled variants that stay the same in both languages.
const std::vector<std::string> kEditTextureImages = {"split.png",
                                                     "split_hover.png",
                                                     "split_push.png",
                                                     "measure.png",
                                                     "measure_hover.png",
                                                     "measure_push.png",
                                                     "view_button.png",
                                                     "view_hover_button.png",
                                                     "view_push_button.png",
                                                     "default.png",
                                                     "default_push.png",
                                                     "top.png",
                                                     "top_push.png",
                                                     "bot.png",
                                                     "bot_push.png",
                                                     "front.png",
                                                     "front_push.png",
                                                     "back.png",
                                                     "back_push.png",
                                                     "right.png",
                                                     "right_push.png",
                                                     "left.png",
                                                     "left_push.png",
                                                     "display.png",
                                                     "display_hover.png",
                                                     "display_push.png",
                                                     "display_color_button.png",
                                                     "display_color_push_button.png",
                                                     "mesh_button.png",
                                                     "mesh_push_button.png",
                                                     "surface_button.png",
                                                     "surface_push_button.png",
                                                     "smooth.png",
                                                     "smooth_hover.png",
                                                     "smooth_push.png",
                                                     "prev_step.png",
                                                     "prev_step_hover.png",
                                                     "prev_step_disable.png",
                                                     "prev_step_push.png",
                                                     "next_step.png",
                                                     "next_step_hover.png",
                                                     "next_step_disable.png",
                                                     "next_step_push.png"};

// scroll_bar.png is positioned but has no texture here. smooth_scrollbar_size gets only a centre
// cell, with no hover flag. Only the display, view and smooth buttons have popup flags.
void AddEditPageKeys() {
  const std::vector<std::string> positioned = {"split.png",       "measure.png",
                                               "view_button.png", "default.png",
                                               "top.png",         "bot.png",
                                               "front.png",       "back.png",
                                               "right.png",       "left.png",
                                               "display.png",     "display_color_button.png",
                                               "mesh_button.png", "surface_button.png",
                                               "smooth.png",      "scroll_bar.png",
                                               "prev_step.png",   "next_step.png"};
  AddKeys(editHover, positioned);
  AddKeys(editPositions, positioned);
  editPositions.Add("smooth_scrollbar_size");
  AddKeys(editPopupOpen, {"display.png", "view_button.png", "smooth.png"});
  AddKeys(editTextures, kEditTextureImages);
}

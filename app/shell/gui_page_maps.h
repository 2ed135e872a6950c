// Name-keyed page maps of the GUI: per button image, its hover flag, centre,
// popup flag and texture, plus the command button states.
//
// Every cell is allocated once at start-up and never freed or replaced, so
// its address is stable. The key sets are complete when InitGuiResources
// returns; after that the maps' structure never changes and lookups only
// read it. Cells shared between threads are atomics: the layout thread
// writes hover flags, centres and button states, the main thread reads them;
// the main thread alone writes popup flags and textures.
#pragma once

#include <GL/gl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Centre of a button in window pixels (origin top left, y down), or a size
// {width, height} under "smooth_scrollbar_size".
struct ButtonCentre {
  std::atomic<std::int32_t> x{0};
  std::atomic<std::int32_t> y{0};
};

template <typename Cell>
class PageMap {
 public:
  explicit PageMap(const char* name) : name_(name) {}

  // Adds a zeroed cell under key. Start-up only, main thread, before the
  // layout thread runs.
  void Add(const std::string& key) { cells_.try_emplace(key, std::make_unique<Cell>()); }

  // The one lookup: the cell of key, or null for a key the map lacks (the
  // first miss of the map logs one line). Never inserts; any thread.
  Cell* Find(const std::string& key) const;

  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& entry : cells_) keys.push_back(entry.first);
    return keys;
  }
  const char* name() const { return name_; }

 private:
  const char* name_;
  std::map<std::string, std::unique_ptr<Cell>> cells_;
  mutable std::atomic<bool> missLogged_{false};
};

using FlagMap = PageMap<std::atomic<bool>>;
using CentreMap = PageMap<ButtonCentre>;
using TextureMap = PageMap<GLuint>;  // main thread only
using StateMap = PageMap<std::atomic<std::int32_t>>;

// Reads through Find: a missing key reads as false, (0, 0), texture 0, state 0.
bool ReadFlag(const FlagMap& map, const std::string& key);
void WriteFlag(const FlagMap& map, const std::string& key, bool value);  // a missing key is ignored
struct Point2i {
  int x, y;
};
Point2i ReadCentre(const CentreMap& map, const std::string& key);
void WriteCentre(const CentreMap& map, const std::string& key, Point2i centre);
GLuint TextureOf(const TextureMap& map, const std::string& key);
int ReadButtonState(const std::string& command);
void WriteButtonState(const std::string& command, int state);

// Hover flags, centres, popup flags and textures of the pages with maps
// (0 user guide, 1 index, 4 edit).
extern FlagMap guideHover, indexHover, editHover;
extern CentreMap guidePositions, indexPositions, editPositions;
extern FlagMap indexPopupOpen, editPopupOpen;
extern TextureMap guideTextures, indexTextures, editTextures;
// By command name: 0 normal, 1 hover, 2 pressed.
extern StateMap buttonStates;

// Start-up steps that insert the key sets (InitGuiResources steps 9 to 12).
void AddButtonStateKeys();
void AddGuidePageKeys();
void AddIndexPageKeys();
void AddEditPageKeys();

// The image names whose textures a page map holds, in the order the
// textures are made from the English pack (L images included).
extern const std::vector<std::string> kGuideTextureImages;  // made at start: the 6 besides the pages
extern const std::vector<std::string> kIndexTextureImages;  // without the background
extern const std::vector<std::string> kEditTextureImages;   // the 43 keys

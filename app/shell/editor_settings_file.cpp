#include <algorithm>
#include <array>
#include <boost/property_tree/ptree.hpp>
#include <cctype>
#include <exception>
#include <filesystem>
#include <iostream>
#include <locale>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "camhub.h"
#include "editor_settings.h"
#include "tarvel3d/file_replacement.h"

namespace {

using boost::property_tree::ptree;
using Field = std::variant<bool EditorSettings::*, int EditorSettings::*, float EditorSettings::*>;

struct Setting {
  const char* key;
  Field field;
};

// The order the keys are read in: a file missing several reports the first.
const std::array<Setting, 21> kReadOrder = {{
    {"Editor.ResolutionMode", &EditorSettings::ResolutionMode},
    {"Editor.FillHoleSize", &EditorSettings::FillHoleSize},
    {"Editor.PenSize", &EditorSettings::PenSize},
    {"Editor.CheckSurface", &EditorSettings::CheckSurface},
    {"Editor.CheckLine", &EditorSettings::CheckLine},
    {"Editor.CheckPoint", &EditorSettings::CheckPoint},
    {"Editor.CheckLight", &EditorSettings::CheckLight},
    {"Editor.CheckColor", &EditorSettings::CheckColor},
    {"Editor.CheckWorldPlan", &EditorSettings::CheckWorldPlan},
    {"Editor.BoundingBox", &EditorSettings::BoundingBox},
    {"Editor.LanguageIndex", &EditorSettings::LanguageIndex},
    {"Editor.SmoothTimes", &EditorSettings::SmoothTimes},
    {"Editor.BuzzerActive", &EditorSettings::BuzzerActive},
    {"Editor.SizeMode", &EditorSettings::SizeMode},
    {"Editor.ViewMode", &EditorSettings::ViewMode},
    {"Editor.DoNotRemindMe", &EditorSettings::DoNotRemindMe},
    {"Editor.RemindScan", &EditorSettings::RemindScan},
    {"Editor.MeshComparisonICP", &EditorSettings::MeshComparisonICP},
    {"Editor.MeshComparisonSampling", &EditorSettings::MeshComparisonSampling},
    {"Editor.ScanPointZNear", &EditorSettings::ScanPointZNear},
    {"Editor.ScanPointZFar", &EditorSettings::ScanPointZFar},
}};

// The saved settings in the order they are put. SmoothTimes and SizeMode
// take their values from the slider and the size name instead of the field.
const std::array<const char*, 16> kPutOrder = {
    "Editor.FillHoleSize", "Editor.PenSize",       "Editor.CheckSurface",  "Editor.CheckLine",
    "Editor.CheckPoint",   "Editor.CheckLight",    "Editor.CheckColor",    "Editor.CheckWorldPlan",
    "Editor.BoundingBox",  "Editor.LanguageIndex", "Editor.SmoothTimes",   "Editor.BuzzerActive",
    "Editor.SizeMode",     "Editor.ViewMode",      "Editor.DoNotRemindMe", "Editor.RemindScan",
};

// The two values of Editor.LanguageIndex.
constexpr int kEnglish = 0;
constexpr int kTraditionalChinese = 1;

const std::array<const char*, 4> kSizeModeIndex = {"default", "small", "medium", "large"};

// Numbers are read and written in the "C" locale whatever the program set.
template <typename T>
boost::property_tree::stream_translator<char, std::char_traits<char>, std::allocator<char>, T> Translator() {
  return boost::property_tree::stream_translator<char, std::char_traits<char>, std::allocator<char>, T>(
      std::locale::classic());
}

template <typename T>
std::string TextOf(T value) {
  ptree node;
  node.put_value(value, Translator<T>());
  return node.data();
}

// What a setting's text must be, as a user editing the file reads it.
const char* KindOf(bool EditorSettings::*) { return "true or false"; }
const char* KindOf(int EditorSettings::*) { return "a whole number"; }
const char* KindOf(float EditorSettings::*) { return "a number"; }

int SizeModeIndex(const std::string& name) {
  const auto found = std::find(kSizeModeIndex.begin(), kSizeModeIndex.end(), name);
  return found == kSizeModeIndex.end() ? 0 : static_cast<int>(found - kSizeModeIndex.begin());
}

// The 16 texts a save puts, in put order.
std::array<std::string, 16> SavedTexts(const EditorSettings& settings, int knobX,
                                       const std::string& sizeModeName) {
  std::array<std::string, 16> texts;
  for (size_t i = 0; i < kPutOrder.size(); ++i) {
    const std::string key = kPutOrder[i];
    if (key == "Editor.SmoothTimes") {
      texts[i] = TextOf(knobX);
    } else if (key == "Editor.SizeMode") {
      texts[i] = TextOf(SizeModeIndex(sizeModeName));
    } else {
      const auto setting =
          std::find_if(kReadOrder.begin(), kReadOrder.end(), [&](const Setting& s) { return key == s.key; });
      texts[i] = std::visit([&](auto member) { return TextOf(settings.*member); }, setting->field);
    }
  }
  return texts;
}

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The reader keeps the indentation between elements as their parents' text
// and the indenting writer adds its own around it: cleared, so the file
// keeps its size over any number of saves.
void DropIndentationText(ptree& node) {
  if (!node.empty() && IsBlank(node.data())) node.data().clear();
  for (auto& child : node) DropIndentationText(child.second);
}

bool FileTooLarge(const std::string& path) {
  std::error_code code;
  const auto size = std::filesystem::file_size(path, code);
  return !code && size > static_cast<std::uintmax_t>(kMaxSettingsFileBytes);
}

}  // namespace

bool ReadEditorSettings(ulvo::XmlParser3D& parser, const std::string& path, EditorSettings& settings,
                        std::string* reason) {
  if (FileTooLarge(path)) {
    std::cout << path << " is larger than " << kMaxSettingsFileBytes << " bytes" << std::endl;
    if (reason != nullptr)
      *reason = "The file is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes.";
    return false;
  }
  // The reader only logs a file it cannot open or parse; the user is told
  // that, not that the first key is missing.
  const char* fileProblem = nullptr;
  if (!ulvo::CanOpenRegularFile(path)) {
    fileProblem = "The file cannot be opened: it is missing, unreadable or not a regular file.";
  } else {
    parser.Read(path);
    if (!static_cast<const ptree&>(parser).get_child_optional("Editor"))
      fileProblem = "The file holds no Editor settings: it is empty or not XML.";
  }
  if (fileProblem != nullptr) {
    std::cout << path << ": " << fileProblem << std::endl;
    if (reason != nullptr) *reason = fileProblem;
    return false;
  }
  const ptree& tree = parser;  // the parser's own get(std::string) hides get<T>
  for (const Setting& setting : kReadOrder) {
    try {
      std::visit(
          [&](auto member) {
            using T = std::remove_reference_t<decltype(settings.*member)>;
            settings.*member = tree.get<T>(setting.key, Translator<T>());
          },
          setting.field);
    } catch (const std::exception& e) {
      std::cout << e.what() << std::endl;
      if (reason != nullptr) {
        *reason = std::string("The key \"") + setting.key + "\" is missing or not " +
                  std::visit([](auto member) { return KindOf(member); }, setting.field) + ".";
      }
      return false;
    }
  }
  // Any other index names no text table: the pages would show no texts and
  // the questions asked in the chosen language would not be asked at all.
  if (settings.LanguageIndex != kEnglish && settings.LanguageIndex != kTraditionalChinese) {
    std::cout << "Editor.LanguageIndex " << settings.LanguageIndex
              << " is not a language (0 English, 1 Traditional Chinese); starting in English" << std::endl;
    settings.LanguageIndex = kEnglish;
  }
  return true;
}

bool WriteEditorSettings(ulvo::XmlParser3D& parser, const std::string& path, const EditorSettings& settings,
                         int knobX, const std::string& sizeModeName) {
  ptree& tree = parser;
  const std::array<std::string, 16> texts = SavedTexts(settings, knobX, sizeModeName);
  bool unchanged = true;
  for (size_t i = 0; i < kPutOrder.size() && unchanged; ++i) {
    const auto current = tree.get_optional<std::string>(kPutOrder[i]);
    unchanged = current && *current == texts[i];
  }
  // The Smooth popup saves in every frame; the file changes far less often.
  if (unchanged) return true;

  const ptree before = tree;
  for (size_t i = 0; i < kPutOrder.size(); ++i) tree.put(kPutOrder[i], texts[i]);
  DropIndentationText(tree);
  std::string error;
  const bool written = ReplaceFileContent(
      path, [&](std::ostream& out) { parser.Write(out, tree); }, error);
  if (!written) {
    // Back to the values of the file, so the next save tries again.
    tree = before;
    std::cout << "Saving settings to " << path << " failed: " << error << std::endl;
  }
  return written;
}

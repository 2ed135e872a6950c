/*
 * Builds the comparison's popup menu as data and shows it. BuildComparisonMenu walks MenuLayout in
 * order: a titled group becomes a submenu, and an untitled group becomes its single item at the
 * top level. Each item is enabled by the letter that EnablingRow gives for the phase at the index
 * CommandGroup gives for its id. The import items can carry check marks. ShowMeshComparisonMenu
 * supplies whether each mesh is loaded and the system language.
 */
#include "shell/comparison_menu.h"

#include "platform/process.h"

namespace {

struct CommandText {
  unsigned id;
  const char* english;
  const char* chinese;
};

struct SubmenuText {
  const char* english;
  const char* chinese;
  std::vector<CommandText> items;
};

// The menu in order: submenus and top-level commands (a submenu with no
// title holds one top-level command).
const std::vector<SubmenuText>& MenuLayout() {
  // Built once, on the first call, and shared by later menus.
  static const std::vector<SubmenuText> layout{
      {"Import",
       "匯入",
       {{kComparisonImportCompared, "Compared Entity", "比對模型"},
        {kComparisonImportReference, "Referenced Entity", "參照模型"}}},
      {"Display",
       "顯示",
       {{kComparisonShowCompared, "Compared Entity", "比對模型"},
        {kComparisonShowReference, "Referenced Entity", "參照模型"}}},
      {"Point Pair Matching",
       "三點定位",
       {{kComparisonPickCompared, "Pick Anchor Point(Compared Entity)", "選取定位點(比對)"},
        {kComparisonPickReference, "Pick Anchor Point(Referenced Entity)", "選取定位點(參照)"},
        {kComparisonClearCompared, "Clear Anchor Point(Compared Entity)", "清除定位點(比對)"},
        {kComparisonClearReference, "Clear Anchor Point(Referenced Entity)", "清除定位點(參照)"},
        {kComparisonMatchPairs, "Execution", "執行"}}},
      {nullptr, nullptr, {{kComparisonRegister, "Mesh Registration", "精確定位"}}},
      {nullptr, nullptr, {{kComparisonDistances, "Compute Mesh Distances", "計算網格距離"}}},
      {"Export", "匯出", {{kComparisonExportHistogram, "Mesh Distance Histogram", "網格距離直方圖"}}},
      {nullptr, nullptr, {{kComparisonReset, "Reset", "重置"}}},
      {nullptr, nullptr, {{kComparisonNextColorScale, "Change Color Scale", "切換顏色表"}}},
  };
  return layout;
}

// Which commands each phase enables, one letter per command group (E on):
// imports, displays, picks, clears, execution, registration, distances,
// histogram, reset, colour scale.
const char* EnablingRow(int phase) {
  switch (phase) {
    case 0:
      return "EDDEDDDDDD";
    case 1:
      return "EEEEDDEDED";
    case 3:
      return "EEEEEDDDED";
    case 4:
      return "EEDEDEDDED";
    case 5:
      return "EEDEDDEDED";
    case 6:
      return "EEDEDDDEEE";
    default:
      return "DDDDDDDDDD";
  }
}

// Returns 0 to 9, always an index within the ten-letter rows. Any id not listed, including
// kComparisonNextColorScale, lands in group 9.
int CommandGroup(unsigned id) {
  switch (id) {
    case kComparisonImportCompared:
    case kComparisonImportReference:
      return 0;
    case kComparisonShowCompared:
    case kComparisonShowReference:
      return 1;
    case kComparisonPickCompared:
    case kComparisonPickReference:
      return 2;
    case kComparisonClearCompared:
    case kComparisonClearReference:
      return 3;
    case kComparisonMatchPairs:
      return 4;
    case kComparisonRegister:
      return 5;
    case kComparisonDistances:
      return 6;
    case kComparisonExportHistogram:
      return 7;
    case kComparisonReset:
      return 8;
    default:
      return 9;
  }
}

}  // namespace

std::vector<platform::MenuItem> BuildComparisonMenu(int phase, bool comparedLoaded, bool referenceLoaded,
                                                    bool chinese) {
  const char* enabling = EnablingRow(phase);
  // Check marks appear only in phases 1 and 3 to 6. In phase 0 a loaded mesh shows no mark.
  const bool checksShown = phase == 1 || (phase >= 3 && phase <= 6);
  auto command = [&](const CommandText& text) {
    platform::MenuItem item;
    item.text = chinese ? text.chinese : text.english;
    item.id = text.id;
    item.disabled = enabling[CommandGroup(text.id)] != 'E';
    // Only the two import items can be checked.
    item.checked = checksShown && ((text.id == kComparisonImportCompared && comparedLoaded) ||
                                   (text.id == kComparisonImportReference && referenceLoaded));
    return item;
  };
  std::vector<platform::MenuItem> menu;
  for (const SubmenuText& group : MenuLayout()) {
    // A null English title marks a single-command group. Only its front item is used.
    if (group.english == nullptr) {
      menu.push_back(command(group.items.front()));
      continue;
    }
    // The submenu item itself gets no id, text or flags beyond its title; only its children carry
    // ids.
    platform::MenuItem submenu;
    submenu.text = chinese ? group.chinese : group.english;
    for (const CommandText& text : group.items) {
      submenu.submenu.push_back(command(text));
    }
    menu.push_back(std::move(submenu));
  }
  return menu;
}

void ShowMeshComparisonMenu(int phase, ulvo::MeshComparison* comparison) {
  // comparison is dereferenced, so it must not be null.
  platform::TrackPopupMenu(BuildComparisonMenu(phase, comparison->getCompMesh() != nullptr,
                                               comparison->getRefMesh() != nullptr,
                                               platform::UiLanguageIsTraditionalChinese()));
}

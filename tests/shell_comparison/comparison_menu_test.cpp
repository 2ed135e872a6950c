/*
 * Tests the mesh-comparison menu's structure and wording. BuildComparisonMenu is called with a
 * work-flow phase, two flags for whether the compared and the reference meshes are loaded, and a
 * language flag. Helpers flatten its result by id or into text. The tests check which commands
 * each phase enables, when the two import items are checked, and the exact order and labels in
 * both languages. A last test installs a dialog service that records the popup it is given, so it
 * can check which language the shown menu takes from the locale variables.
 */
#include "shell/comparison_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shell/comparison_state.h"

namespace {

using platform::MenuItem;

// Every command item of a menu, submenus flattened, by id.
std::map<unsigned, MenuItem> CommandsById(const std::vector<MenuItem>& menu) {
  // Items without a submenu are recorded under their own id, while submenu heads are not and their
  // children are. A repeated id keeps the later item.
  std::map<unsigned, MenuItem> commands;
  for (const MenuItem& item : menu) {
    if (item.submenu.empty()) {
      commands[item.id] = item;
    }
    for (const MenuItem& inner : item.submenu) {
      commands[inner.id] = inner;
    }
  }
  return commands;
}

// Each top-level item becomes one line. A plain item reads "Reset (32788)"; a submenu reads its
// title, " >", then each child with its id.
std::string Flatten(const std::vector<MenuItem>& menu) {
  std::string text;
  for (const MenuItem& item : menu) {
    text += item.text;
    if (!item.submenu.empty()) {
      text += " >";
      for (const MenuItem& inner : item.submenu) {
        text += " " + inner.text + " (" + std::to_string(inner.id) + ")";
      }
    } else {
      text += " (" + std::to_string(item.id) + ")";
    }
    text += "\n";
  }
  return text;
}

// Every phase builds 14 commands: 2 imports, 2 displays, 5 point-pair items, one export and 4
// top-level commands. Phases 2, 7 and -1 enable none of them. Phase 4, for example, enables 32771
// with the imports, displays and clears, but not the picks.
TEST(ComparisonMenu, EachPhaseEnablesExactlyTheStepsItAllows) {
  // The work flow's table, written out as the ids each phase enables.
  const std::set<unsigned> imports{32774, 32775}, displays{32786, 32787}, picks{32776, 32777},
      clears{32781, 32782};
  auto join = [](std::initializer_list<std::set<unsigned>> groups) {
    std::set<unsigned> all;
    for (const auto& group : groups) {
      all.insert(group.begin(), group.end());
    }
    return all;
  };
  const std::map<int, std::set<unsigned>> enabledByPhase{
      {0, join({imports, clears})},
      {1, join({imports, displays, picks, clears, {32772, 32788}})},
      {3, join({imports, displays, picks, clears, {32778, 32788}})},
      {4, join({imports, displays, clears, {32771, 32788}})},
      {5, join({imports, displays, clears, {32772, 32788}})},
      {6, join({imports, displays, clears, {32779, 32788, 32789}})},
      {2, {}},
      {7, {}},
      {-1, {}},
  };
  // Both meshes are passed as loaded, so the phase alone decides what is enabled.
  for (const auto& [phase, enabled] : enabledByPhase) {
    const auto commands = CommandsById(BuildComparisonMenu(phase, true, true, false));
    ASSERT_EQ(commands.size(), 14u);
    for (const auto& [id, item] : commands) {
      EXPECT_EQ(!item.disabled, enabled.count(id) == 1) << "phase " << phase << ", id " << id;
    }
  }
}

// A mark needs a running phase and a loaded mesh. Phase 0 checks nothing even with the compared
// mesh present, phase 4 checks only the loaded reference, and phase 2 checks nothing with both
// loaded.
TEST(ComparisonMenu, ImportsAreCheckedForLoadedMeshesOnceTheWorkFlowRuns) {
  struct Case {
    int phase;
    bool compared, reference;
    bool comparedChecked, referenceChecked;
  } cases[] = {
      {0, true, false, false, false},  // only the compared mesh: no marks, both imports still open
      {0, false, false, false, false}, {1, true, true, true, true},   {3, true, true, true, true},
      {6, true, true, true, true},     {4, false, true, false, true}, {2, true, true, false, false},
  };
  for (const Case& c : cases) {
    const auto commands = CommandsById(BuildComparisonMenu(c.phase, c.compared, c.reference, false));
    EXPECT_EQ(commands.at(kComparisonImportCompared).checked, c.comparedChecked) << "phase " << c.phase;
    EXPECT_EQ(commands.at(kComparisonImportReference).checked, c.referenceChecked) << "phase " << c.phase;
    // Apart from the two imports, no command is ever checked.
    for (const auto& [id, item] : commands) {
      if (id != kComparisonImportCompared && id != kComparisonImportReference) {
        EXPECT_FALSE(item.checked) << id;
      }
    }
  }
  // In phase 0 both imports stay enabled while the compared mesh is loaded, so either can still be
  // imported again.
  const auto phase0 = CommandsById(BuildComparisonMenu(0, true, false, false));
  EXPECT_FALSE(phase0.at(kComparisonImportCompared).disabled);
  EXPECT_FALSE(phase0.at(kComparisonImportReference).disabled);
}

TEST(ComparisonMenu, ItemsInOrderInEnglishAndTraditionalChinese) {
  EXPECT_EQ(
      Flatten(BuildComparisonMenu(1, false, false, false)),
      "Import > Compared Entity (32774) Referenced Entity (32775)\n"
      "Display > Compared Entity (32786) Referenced Entity (32787)\n"
      "Point Pair Matching > Pick Anchor Point(Compared Entity) (32776) Pick Anchor Point(Referenced "
      "Entity) (32777) Clear Anchor Point(Compared Entity) (32781) Clear Anchor Point(Referenced Entity) "
      "(32782) Execution (32778)\n"
      "Mesh Registration (32771)\n"
      "Compute Mesh Distances (32772)\n"
      "Export > Mesh Distance Histogram (32779)\n"
      "Reset (32788)\n"
      "Change Color Scale (32789)\n");
  // The last argument chooses the traditional Chinese labels. Their ids and order match the
  // English menu line for line.
  EXPECT_EQ(Flatten(BuildComparisonMenu(1, false, false, true)),
            "匯入 > 比對模型 (32774) 參照模型 (32775)\n"
            "顯示 > 比對模型 (32786) 參照模型 (32787)\n"
            "三點定位 > 選取定位點(比對) (32776) 選取定位點(參照) (32777) 清除定位點(比對) (32781) "
            "清除定位點(參照) (32782) 執行 (32778)\n"
            "精確定位 (32771)\n"
            "計算網格距離 (32772)\n"
            "匯出 > 網格距離直方圖 (32779)\n"
            "重置 (32788)\n"
            "切換顏色表 (32789)\n");
}

// Keeps the menu it is shown and cancels it.
class MenuRecorder : public platform::DialogService {
 public:
  explicit MenuRecorder(std::vector<MenuItem>* shown) : shown_(shown) {}
  int MessageBox(const std::string&, const std::string&, UINT) override { return IDOK; }
  std::string OpenFile(platform::FileDialogRequest&) override { return {}; }
  std::string SaveFile(platform::FileDialogRequest&) override { return {}; }
  // The items are copied out before returning 0, so the test can inspect what was shown with no
  // command chosen.
  unsigned PopupMenu(const std::vector<MenuItem>& items) override {
    *shown_ = items;
    return 0;
  }

 private:
  std::vector<MenuItem>* shown_;
};

// Sets one environment variable for a scope.
class ScopedVariable {
 public:
  // The previous value is kept, if there was one, so the destructor can put it back or unset a
  // variable that did not exist. Only the pointer to the name is stored, so the name must outlive
  // the object; the literals used here do.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The menu is shown in Chinese only for a zh_TW locale. A non-empty LC_ALL wins over LANG, so
// en_GB with LANG=zh_TW gives English. An empty LC_ALL falls through to LANG, and zh_CN still
// gives English.
TEST(ComparisonMenu, ShownInTheSystemsLanguageWhateverTheEditorSays) {
  std::vector<MenuItem> shown;
  platform::InstallDialogService(std::make_unique<MenuRecorder>(&shown));
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* firstTitle;
  } cases[] = {
      {"zh_TW.UTF-8", "en_US.UTF-8", "匯入"},
      {"", "zh_TW.UTF-8", "匯入"},
      {"en_GB.UTF-8", "zh_TW.UTF-8", "Import"},
      {"", "zh_CN.UTF-8", "Import"},
  };
  for (const Case& c : cases) {
    ScopedVariable lcAll("LC_ALL", c.lcAll);
    // LC_MESSAGES is set empty in every case so that only LC_ALL and LANG decide.
    ScopedVariable messages("LC_MESSAGES", "");
    ScopedVariable lang("LANG", c.lang);
    shown.clear();
    ShowMeshComparisonMenu(0, &comparison);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, c.firstTitle) << c.lcAll << " / " << c.lang;
    // No mesh loaded in the one comparison: nothing checked.
    EXPECT_FALSE(CommandsById(shown).at(kComparisonImportCompared).checked);
  }
}

}  // namespace

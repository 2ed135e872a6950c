// The dialogs nobody sees: the scripted answers and the one stdout line per
// call that tests and logs rely on.
#include "platform/dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/dialog_log.h"

namespace platform {
namespace {

// Writes the script to a temporary file named by the process id and a counter shared by all
// instances, so several scripts in one run get distinct paths; the destructor removes the file.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& text)
      : path_(std::filesystem::temp_directory_path() /
              ("dialog_script_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++))) {
    std::ofstream(path_) << text;
  }
  ~ScriptFile() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

TEST(ScriptedDialogs, AnswersInOrderAndLogsOneLinePerCall) {
  // The script holds one answer per line, and a CRLF ending is accepted. A path may carry " #n" to
  // choose a filter, and a menu answer is a command id.
  const ScriptFile script("IDCANCEL\nIDOK\r\n/data/part.ply #2\n40012\ncancel\n");
  auto dialogs = MakeScriptedDialogs(script.Path());

  testing::internal::CaptureStdout();
  EXPECT_EQ(dialogs->MessageBox("Leave?\nReally", "Notice", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(dialogs->MessageBox("Done", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
  FileDialogRequest open;
  open.title = "Open mesh";
  open.filters = {{"PLY (*.ply)", "*.ply"}, {"All", "*.ply;*.obj;*.stl"}};
  open.defaultExtension = "ply";
  EXPECT_EQ(dialogs->OpenFile(open), "/data/part.ply");
  // The "#2" suffix is stored back into the request's filterIndex.
  EXPECT_EQ(open.filterIndex, 2);
  const std::vector<MenuItem> menu = {
      {"Load", 40011, false, false, {}},
      {"", 0, false, false, {}},
      {"Scale", 0, true, false, {{"Rainbow", 40012, false, true, {}}, {"Grey", 40013, true, false, {}}}},
  };
  // A separator has empty text and id 0 and logs as "-". The third field marks an item disabled
  // and the fourth marks it checked, and a submenu logs in braces.
  EXPECT_EQ(dialogs->PopupMenu(menu), 40012u);
  FileDialogRequest save;
  save.title = "Save mesh";
  // A "cancel" line makes a file dialog return an empty path.
  EXPECT_EQ(dialogs->SaveFile(save), "");
  // Past the last line every dialog is cancelled.
  EXPECT_EQ(dialogs->MessageBox("Again?", "Notice", MB_OKCANCEL), IDCANCEL);
  // Past the end of the script, a box with only OK still answers IDOK, and a menu returns 0.
  EXPECT_EQ(dialogs->MessageBox("Only OK", "Notice", MB_OK), IDOK);
  EXPECT_EQ(dialogs->PopupMenu(menu), 0u);
  const std::string log = testing::internal::GetCapturedStdout();

  // Each line gives the call, the title, the text with newlines escaped, the style flags joined by
  // "|", and the answer. File dialogs also log filters as name=pattern joined by ";;", the filter
  // index (1 for the save request here) and the default extension.
  EXPECT_EQ(
      log,
      "[dialog] MessageBox | Notice | Leave?\\nReally | MB_OKCANCEL|MB_ICONQUESTION | IDCANCEL\n"
      "[dialog] MessageBox | Info | Done | MB_OK|MB_ICONINFORMATION | IDOK\n"
      "[dialog] OpenFile | Open mesh | PLY (*.ply)=*.ply;;All=*.ply;*.obj;*.stl | index 2 | ply | "
      "/data/part.ply\n"
      "[dialog] PopupMenu | Load(40011) - Scale{Rainbow(40012)[checked] Grey(40013)[disabled]}[disabled] | "
      "40012\n"
      "[dialog] SaveFile | Save mesh |  | index 1 |  | cancel\n"
      "[dialog] MessageBox | Notice | Again? | MB_OKCANCEL | IDCANCEL\n"
      "[dialog] MessageBox | Notice | Only OK | MB_OK | IDOK\n"
      "[dialog] PopupMenu | Load(40011) - Scale{Rainbow(40012)[checked] Grey(40013)[disabled]}[disabled] | "
      "cancel\n");
}

// A name typed without extension gets the chosen filter's, as the Windows
// dialog completes it; a filter without one ("*.*") falls back to the
// default extension, and without a default nothing is appended.
TEST(ScriptedDialogs, NameWithoutExtensionGetsTheChosenFiltersExtension) {
  const ScriptFile script("/data/scan #2\n/data/scan #3\n/data/scan.v2 #2\n/data/scan #1\n/data/scan\n");
  auto dialogs = MakeScriptedDialogs(script.Path());
  testing::internal::CaptureStdout();
  FileDialogRequest save;
  save.filters = {{"PLY", "*.ply"}, {"GLB", "*.glb;*.gltf"}, {"ALL", "*.*"}};
  save.defaultExtension = "ply";
  // "#2" picks the GLB filter, whose first pattern gives ".glb"; "#3" picks "*.*", so the default
  // "ply" is used; "/data/scan.v2" already has an extension and keeps it.
  EXPECT_EQ(dialogs->SaveFile(save), "/data/scan.glb");
  EXPECT_EQ(dialogs->SaveFile(save), "/data/scan.ply");
  EXPECT_EQ(dialogs->SaveFile(save), "/data/scan.v2");
  EXPECT_EQ(dialogs->SaveFile(save), "/data/scan.ply");
  FileDialogRequest plain;
  plain.filters = save.filters;
  EXPECT_EQ(dialogs->SaveFile(plain), "/data/scan");
  // Ends the capture; this test does not check the log.
  testing::internal::GetCapturedStdout();
}

TEST(ScriptedDialogs, WideTextsArriveAsUtf8) {
  const ScriptFile script("IDOK\n");
  // The installed service then answers the free MessageBox functions, including the wide-string
  // overload.
  InstallDialogService(MakeScriptedDialogs(script.Path()));
  testing::internal::CaptureStdout();
  EXPECT_EQ(MessageBox(std::wstring(L"無法找到景深攝影機!"), std::wstring(L"錯誤"), MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[dialog] MessageBox | 錯誤 | 無法找到景深攝影機! | MB_OK | IDOK\n");
}

TEST(DialogChoice, ScriptVariableChoosesScriptedElseLogOnlyWithoutDisplay) {
  const ScriptFile script("IDOK\n");
  ::setenv(kDialogScriptVariable, script.Path().c_str(), 1);
  // With the variable set, InstallDialogService without an argument reads the script the variable
  // names.
  InstallDialogService();
  testing::internal::CaptureStdout();
  EXPECT_EQ(MessageBox(std::string("a"), std::string("b"), MB_OKCANCEL), IDOK);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("| IDOK"), std::string::npos);

  ::unsetenv(kDialogScriptVariable);
  InstallDialogService();  // no display in this program: log-only, every box cancelled
  testing::internal::CaptureStdout();
  EXPECT_EQ(MessageBox(std::string("a"), std::string("b"), MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[dialog] MessageBox | b | a | MB_OKCANCEL | IDCANCEL\n");
}

}  // namespace
}  // namespace platform

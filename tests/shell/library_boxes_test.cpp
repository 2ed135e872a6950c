/*
 * Checks that ShowMessageBox, once InstallDialogs has run, goes through the platform dialog layer.
 * The dialog script file named by the environment variable gives the answer, and the layer prints
 * one line to stdout with caption, text, flag names and answer.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dialogs.h"
#include "startup.h"
#include "tarvel3d.h"

namespace {

TEST(LibraryBoxes, GoToTheProgramsDialogs) {
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("library_boxes_" + std::to_string(::getpid()));
  // The script holds one answer per box, so this single box gets IDOK back.
  std::ofstream(script) << "IDOK\n";
  ::setenv(platform::kDialogScriptVariable, script.c_str(), 1);
  InstallDialogs();
  testing::internal::CaptureStdout();
  const int answer = ShowMessageBox("Mesh Compariosn process failure!", "Error", kMbIconError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[dialog] MessageBox | Error | Mesh Compariosn process failure! | MB_OK|MB_ICONERROR | IDOK\n");
  EXPECT_EQ(answer, IDOK);
  // Both the handler and the variable are reset so later tests do not reach the deleted script.
  SetMessageBoxHandler(nullptr);
  ::unsetenv(platform::kDialogScriptVariable);
  std::filesystem::remove(script);
}

}  // namespace

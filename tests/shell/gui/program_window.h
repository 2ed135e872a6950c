#pragma once

// The real program's window as the X server shows it, found from outside by
// the window probe (WINDOW_PROBE).
#include <gtest/gtest.h>
#include <sys/types.h>

#include <sstream>
#include <string>

#include "support/program_run.h"

struct FoundWindow {
  unsigned long id = 0;  // 0: none appeared within the probe's minute
  int width = 0, height = 0;
};

// The window of process pid with title.
inline FoundWindow FindWindow(const std::string& title, pid_t pid) {
  const ProgramOutcome found =
      RunProgramToEnd(WINDOW_PROBE, {"find", title, std::to_string(pid), "60000"}, ".", {});
  FoundWindow window;
  std::istringstream line(found.out);
  std::string word;
  line >> word >> window.id >> window.width >> window.height;
  EXPECT_EQ(found.exitCode, 0) << Describe(found);
  return window;
}

#pragma once

// The real program's window as the X server shows it, found from outside by
// the window probe (WINDOW_PROBE).
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QColor>
#include <QImage>
#include <chrono>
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

// Grabs the window into shot until the user guide shows (the clear colour in
// the corner, its card at the centre) or bound passes: the first frames may
// still be on their way. Returns the last grab.
inline QImage GrabGuidePage(const FoundWindow& window, const std::string& shot, std::chrono::seconds bound) {
  const QColor clear(128, 128, 128);
  QImage image;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  do {
    const ProgramOutcome grabbed =
        RunProgramToEnd(WINDOW_PROBE, {"grab", std::to_string(window.id), shot}, ".", {});
    EXPECT_EQ(grabbed.exitCode, 0) << Describe(grabbed);
    if (grabbed.exitCode != 0) break;
    image.load(QString::fromStdString(shot));
  } while ((image.pixelColor(0, 0) != clear || image.pixelColor(960, 500) == clear) &&
           std::chrono::steady_clock::now() < deadline);
  return image;
}

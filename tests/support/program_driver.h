#pragma once

// Drives the real program as a user would: it runs in a copy of the run tree
// (its configuration, image packs and camera folder) with the virtual camera
// and scripted dialogs; the mouse and keys come from xdotool, and the
// window's pixels are grabbed from the X server. Every wait is bounded and
// keyed on the screen or the log; a wait that runs out saves the screen of
// that moment next to the step shots.
#include <QImage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

// Generous bounds for the program's answers, as the machine may be busy with
// a build: a page after a press; a device opening, or a stalled stream given
// up after its frame wait; the window's close.
constexpr std::chrono::seconds kPageBound{60};
constexpr std::chrono::seconds kDeviceBound{120};
constexpr std::chrono::seconds kCloseBound{120};

// A user's installation made from the build's run tree: the files beside
// the program copied (so settings and history stay here), the camera folder
// (plug-in, OpenNI2 and its drivers) linked.
class RunTreeCopy {
 public:
  explicit RunTreeCopy(const std::filesystem::path& runTree);
  const std::filesystem::path& Path() const { return folder_.Path(); }
  const std::filesystem::path& RunTree() const { return runTree_; }
  // The virtual camera's scene of the built-in object on its turntable.
  std::string BuiltInScene() const;
  // Writes the scripted dialogs' answers, in order; returns the file's path.
  std::string WriteDialogAnswers(const std::vector<std::string>& answers) const;

 private:
  std::filesystem::path runTree_;
  test_support::TempFolder folder_;
};

// Numbered screenshots and program logs of one session: <nn>_<step>.png
// and <nn>_program.log in one folder.
class ShotFolder {
 public:
  // Makes the folder and removes the files of an earlier session.
  explicit ShotFolder(std::filesystem::path folder);
  const std::filesystem::path& Path() const { return folder_; }
  std::string NextPath(const std::string& step, const std::string& extension = ".png");

 private:
  std::filesystem::path folder_;
  int next_ = 0;
};

// A point in window pixels, origin top left.
struct WindowPoint {
  int x, y;
};

class ProgramDriver {
 public:
  // Starts the program of the run tree in tree; Started() tells whether its
  // window appeared.
  ProgramDriver(const RunTreeCopy& tree, const EnvironmentChanges& environment, ShotFolder& shots);
  // Kills the program if it still runs; keeps its stdout as the next
  // <nn>_program.log.
  ~ProgramDriver();
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  bool Started() const { return window_ != 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::chrono::steady_clock::time_point Launched() const { return launched_; }

  // The window's pixels now.
  QImage Grab() const;
  // Grabs and saves the screen as the next shot of step; returns it.
  QImage Shot(const std::string& step);
  // Grabs until holds(screen) or bound passes; the last screen goes to
  // *screen. When the bound runs out, saves it as the shot <step>_timeout
  // and returns false.
  bool WaitForScreen(const std::string& step, const std::function<bool(const QImage&)>& holds,
                     std::chrono::seconds bound, QImage* screen = nullptr);
  // Waits until the program's stdout holds text count times (a shot
  // <step>_timeout when it does not).
  bool WaitForLog(const std::string& step, const std::string& text, int count, std::chrono::seconds bound);
  std::string Log() const { return program_->OutputSoFar(); }

  // Input through xdotool; the keyboard goes to the window under the pointer.
  bool MoveTo(WindowPoint at) const;
  bool Press() const;
  bool Release() const;
  // A left click where the mouse is: press, then release at the same place.
  bool Click() const { return Press() && Release(); }
  // A right click where the mouse is.
  bool RightClick() const;
  // A button of the pages before the edit page acts on the press once the
  // layout thread has seen the mouse over it (it follows the mouse while the
  // button is down): move, press, wait until done(screen) holds, release.
  bool PressUntil(WindowPoint button, const std::string& step, const std::function<bool(const QImage&)>& done,
                  std::chrono::seconds bound);
  // The edit page's buttons, with their hover look shown first (the layout
  // thread leaves them alone while the button is down, so a press acts on
  // what lay under it): move, wait until hovered(screen), then press until
  // done(screen).
  bool PressHovered(WindowPoint button, const std::string& step,
                    const std::function<bool(const QImage&)>& hovered,
                    const std::function<bool(const QImage&)>& done, std::chrono::seconds bound);
  // Notches of the wheel: > 0 away from the user, < 0 towards.
  bool Wheel(int notches) const;
  // An xdotool key name ("s", "Delete", "ctrl+z").
  bool Key(const std::string& key) const;

  // Asks the window to close (the window manager's close button) and waits
  // for the program to end; its outcome.
  ProgramOutcome Close(std::chrono::seconds bound);
  // Asks the window to close and returns at once: the program may ask the
  // user first.
  bool RequestClose() const;

 private:
  bool Xdotool(const std::vector<std::string>& arguments) const;

  ShotFolder& shots_;
  std::chrono::steady_clock::time_point launched_;
  std::unique_ptr<RunningProgram> program_;
  unsigned long window_ = 0;
  int width_ = 0, height_ = 0;
};

// Counts the occurrences of text in log.
int CountOf(const std::string& log, const std::string& text);

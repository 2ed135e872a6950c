/*
 * Starts the program in a copied run tree, finds its window with the window probe, then drives it
 * with xdotool and watches it through Qt grabs of that window and through its captured stdout.
 * RunTreeCopy builds the work folder, ShotFolder numbers the files a session leaves, and
 * ProgramDriver owns the RunningProgram whose stdout feeds WaitForLog and the closing log. Each
 * input method runs one xdotool process and reports its exit code; waits poll at kGrabPause until
 * a predicate holds or the bound passes.
 */
#include "support/program_driver.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr char kWindowTitle[] = "Tarvel3D v3.0.2.204";
constexpr auto kWindowBound = std::chrono::seconds(60);
constexpr auto kToolBound = std::chrono::seconds(60);
// Between two grabs of a wait: a frame takes the program a few tens of
// milliseconds, a grab about as long.
constexpr auto kGrabPause = std::chrono::milliseconds(20);

// The grabs reach the X server through Qt.
void EnsureGuiApplication() {
  // Static because QGuiApplication keeps references to argc and argv, which must stay valid while
  // the application lives; it is made once and never deleted.
  static int argc = 1;
  static char name[] = "test_session";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

}  // namespace

// Only these files and Config_files are copied, so the program's writes stay in the temporary
// folder; the camera folder is linked, and Config_files/tmp starts empty.
RunTreeCopy::RunTreeCopy(const fs::path& runTree) : runTree_(runTree) {
  for (const char* file : {"set_edit.xml", "camera.json", "offline3dscan.json", "main.py", "resource_en.bin",
                           "resource_tw.bin"}) {
    fs::copy_file(runTree / file, Path() / file);
  }
  fs::copy(runTree / "Config_files", Path() / "Config_files", fs::copy_options::recursive);
  fs::create_directories(Path() / "Config_files" / "tmp");
  fs::create_directory_symlink(runTree / "camera", Path() / "camera");
}

std::string RunTreeCopy::BuiltInScene() const {
  return (runTree_ / "camera/QS10/virtual_scene.json").string();
}

std::string RunTreeCopy::WriteDialogAnswers(const std::vector<std::string>& answers) const {
  std::ostringstream lines;
  for (const std::string& answer : answers) lines << answer << "\n";
  return folder_.Write("dialog_answers.txt", lines.str());
}

ShotFolder::ShotFolder(fs::path folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    if (entry.is_regular_file()) fs::remove(entry.path());
  }
}

// Two zero-padded digits: with next_ at 3, step "grab" gives 03_grab.png; past 99 the number takes
// three digits.
std::string ShotFolder::NextPath(const std::string& step, const std::string& extension) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d_", next_++);
  return (folder_ / (number + step + extension)).string();
}

ProgramDriver::ProgramDriver(const RunTreeCopy& tree, const EnvironmentChanges& environment,
                             ShotFolder& shots)
    : shots_(shots) {
  EnsureGuiApplication();
  launched_ = std::chrono::steady_clock::now();
  program_ = std::make_unique<RunningProgram>((tree.RunTree() / "tarvel3d").string(),
                                              std::vector<std::string>{}, tree.Path().string(), environment);
  // The probe's own wait is the window bound in milliseconds, and the run gets that plus
  // kToolBound, so the probe can give up before RunProgramToEnd kills it.
  const ProgramOutcome found =
      RunProgramToEnd(WINDOW_PROBE,
                      {"find", kWindowTitle, std::to_string(program_->Pid()),
                       std::to_string(std::chrono::milliseconds(kWindowBound).count())},
                      ".", {}, kWindowBound + kToolBound);
  std::istringstream line(found.out);
  std::string word;
  // The probe's stdout is read as a word, then the window id, width and height; a failed exit or
  // fewer fields leaves window_ at 0, so Started() is false.
  if (found.exitCode != 0 || !(line >> word >> window_ >> width_ >> height_)) window_ = 0;
}

// The body runs before program_ is destroyed, so its stdout capture file still exists to be read.
ProgramDriver::~ProgramDriver() {
  // The program's stdout beside the shots, for whoever looks into a failure.
  std::ofstream(shots_.NextPath("program", ".log")) << program_->OutputSoFar();
}
QImage ProgramDriver::Grab() const {
  return QGuiApplication::primaryScreen()->grabWindow(window_).toImage().convertToFormat(
      QImage::Format_RGB32);
}

QImage ProgramDriver::Shot(const std::string& step) {
  QImage screen = Grab();
  screen.save(QString::fromStdString(shots_.NextPath(step)));
  return screen;
}

bool ProgramDriver::WaitForScreen(const std::string& step, const std::function<bool(const QImage&)>& holds,
                                  std::chrono::seconds bound, QImage* screen) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  QImage last;
  bool held = false;
  // The grab and test come before the deadline check, so a zero bound still grabs once, and last
  // is always the screen that was judged.
  while (!(held = holds(last = Grab())) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kGrabPause);
  }
  if (!held) last.save(QString::fromStdString(shots_.NextPath(step + "_timeout")));
  if (screen != nullptr) *screen = last;
  return held;
}

bool ProgramDriver::WaitForLog(const std::string& step, const std::string& text, int count,
                               std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // Each round rereads the whole stdout, counting from its start: count 2 waits for the second
  // occurrence overall, not the next one.
  while (CountOf(Log(), text) < count) {
    if (std::chrono::steady_clock::now() > deadline) {
      Shot(step + "_timeout");
      return false;
    }
    std::this_thread::sleep_for(kGrabPause);
  }
  return true;
}

bool ProgramDriver::Xdotool(const std::vector<std::string>& arguments) const {
  return RunProgramToEnd("/usr/bin/xdotool", arguments, ".", {}, kToolBound).exitCode == 0;
}

bool ProgramDriver::MoveTo(WindowPoint at) const {
  return Xdotool(
      {"mousemove", "--window", std::to_string(window_), std::to_string(at.x), std::to_string(at.y)});
}

bool ProgramDriver::Press() const { return Xdotool({"mousedown", "1"}); }

bool ProgramDriver::Release() const { return Xdotool({"mouseup", "1"}); }

bool ProgramDriver::RightClick() const { return Xdotool({"click", "3"}); }

bool ProgramDriver::PressUntil(WindowPoint button, const std::string& step,
                               const std::function<bool(const QImage&)>& done, std::chrono::seconds bound) {
  const bool pressed = MoveTo(button) && Press();
  const bool acted = pressed && WaitForScreen(step, done, bound);
  // Released even when the press or the wait failed, so no later step begins with the button down.
  Release();
  return acted;
}

bool ProgramDriver::PressHovered(WindowPoint button, const std::string& step,
                                 const std::function<bool(const QImage&)>& hovered,
                                 const std::function<bool(const QImage&)>& done, std::chrono::seconds bound) {
  // Each stage gets the full bound, so the call may take about twice bound.
  return MoveTo(button) && WaitForScreen(step + "_hover", hovered, bound) &&
         PressUntil(button, step, done, bound);
}

bool ProgramDriver::Wheel(int notches) const {
  // xdotool's button 4 scrolls up and 5 down; the sign picks the button, the magnitude the repeat:
  // -3 gives click --repeat 3 5.
  return Xdotool(
      {"click", "--repeat", std::to_string(notches > 0 ? notches : -notches), notches > 0 ? "4" : "5"});
}

bool ProgramDriver::Key(const std::string& key) const { return Xdotool({"key", key}); }

bool ProgramDriver::RequestClose() const {
  return RunProgramToEnd(WINDOW_PROBE, {"close", std::to_string(window_)}, ".", {}, kToolBound).exitCode == 0;
}

ProgramOutcome ProgramDriver::Close(std::chrono::seconds bound) {
  // The request's result is ignored: Wait still ends the program, killing it once bound passes.
  RequestClose();
  return program_->Wait(bound);
}

int CountOf(const std::string& log, const std::string& text) {
  int count = 0;
  // Searching resumes after each match, so matches never overlap: "aa" in "aaaa" counts 2.
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

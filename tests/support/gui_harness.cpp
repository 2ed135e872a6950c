#include "gui_harness.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/window.h"
#include "platform/window_impl.h"
#include "shell/gui_state_thread.h"
#include "shell/main_loop.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/ui_text_table.h"
#include "support/work_folder.h"
#include "tarvel3d.h"

namespace gui_harness {
namespace {

namespace fs = std::filesystem;

// The harness lives for the whole test program (main thread).
std::unique_ptr<WorkFolder> workFolderHolder;
std::vector<MSG> observed;
fs::path scriptPath;
std::string startUpLog;

bool guiStarted = false;

// Once the tests are done, the layout thread stops before the cells it
// writes go, and the window goes while Qt still stands. Then the leak check
// runs, while every thread of Qt, D-Bus and Mesa still idles: at exit it
// would run after the libraries' statics had stopped their threads, and a
// thread still freeing its own thread-local storage makes the checker read
// freed memory and die ("Tracer caught signal 11"). Running it here also
// skips the one at exit.
class StopGuiAfterTests : public testing::Environment {
 public:
  void TearDown() override {
    if (guiStarted) {
      StopGuiStateThread();
      KillGLWindow();
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
  }
};
testing::Environment* const stopGuiAfterTests = testing::AddGlobalTestEnvironment(new StopGuiAfterTests);

void ObserveMessage(const MSG& msg) {
  if (msg.message != WM_PAINT) {
    observed.push_back(msg);
  }
}

}  // namespace

bool Start(const std::function<void()>& beforeWindow) {
  if (platform::MainWindow() != nullptr) {
    return true;
  }
  static int argc = 1;
  static char name[] = "test_shell_gui";
  static char* argv[] = {name, nullptr};
  if (!platform::OpenDisplay(argc, argv)) {
    ADD_FAILURE() << "no display: run the GUI tests under xvfb-run";
    return false;
  }
  workFolderHolder = std::make_unique<WorkFolder>(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
  scriptPath = workFolderHolder->Path() / "dialog_answers.txt";
  SetDialogAnswers({});
  std::snprintf(workFolder, sizeof(workFolder), "%s", workFolderHolder->Path().c_str());
  cameraDeviceName = "QS10";
  // What the camera probe makes first of all at start-up.
  static UiTextTable texts;
  uiTexts = &texts;
  if (::chdir(workFolder) != 0) {
    ADD_FAILURE() << "cannot enter " << workFolder;
    return false;
  }
  InitAppConfig();
  if (beforeWindow) {
    beforeWindow();
  }
  platform::SetMessageObserver(&ObserveMessage);
  testing::internal::CaptureStdout();
  CreateMainWindow();
  startUpLog = testing::internal::GetCapturedStdout();
  guiStarted = true;
  appRunning = 1;
  RunPassesUntil([] { return NativeWindow()->isExposed(); });
  Drain();
  observed.clear();
  return platform::MainWindow() != nullptr;
}

const std::string& StartUpLog() { return startUpLog; }

bool ResizeClient(int width, int height) {
  platform::MainWindow()->SetClientSize(width, height);
  return RunPassesUntil([&] { return iWidth == width && iHeight == height; });
}

QWindow* NativeWindow() { return platform::MainWindow()->impl().window.get(); }

void SetDialogAnswers(const std::vector<std::string>& answers) {
  std::ofstream script(scriptPath);
  for (const std::string& answer : answers) {
    script << answer << '\n';
  }
  script.close();
  ::setenv(platform::kDialogScriptVariable, scriptPath.c_str(), 1);
  InstallDialogs();
}

void RunPass() {
  int quitCode = 0;
  RunMainLoopPass(&quitCode);
}

bool RunPassesUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound, int* passes) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  int count = 0;
  bool held = condition();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    RunPass();
    ++count;
    held = condition();
  }
  if (passes != nullptr) {
    *passes = count;
  }
  return held;
}

void Drain() {
  // A pass whose intake found nothing dispatched only the idle WM_PAINT.
  std::size_t before;
  do {
    before = observed.size();
    RunPass();
  } while (observed.size() != before);
}

std::vector<MSG> TakeMessages() {
  std::vector<MSG> messages;
  messages.swap(observed);
  return messages;
}

QImage ReadFrame() {
  RenderFrame();
  const platform::Rect client = platform::MainWindow()->ClientRect();
  const QImage image = ReadBackBuffer(client.Width(), client.Height());
  platform::MainWindow()->SwapBuffers();
  return image;
}

QImage ReadBackBuffer(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  return image.mirrored();
}

TextureImage ReadTexture(unsigned texture) {
  TextureImage image;
  if (texture == 0) return image;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
  image.bgra.resize(static_cast<size_t>(image.width) * image.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, image.bgra.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return image;
}

void SaveShot(const QImage& image, const std::string& step) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const fs::path folder =
      fs::path(GUI_SHOTS_DIR) /
      (test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "harness");
  fs::create_directories(folder);
  EXPECT_TRUE(image.save(QString::fromStdString((folder / (step + ".png")).string())));
}

}  // namespace gui_harness

#include "startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "camhub.h"
#include "embedded_pictures.h"
#include "gui_language.h"
#include "gui_resources.h"
#include "gui_state_thread.h"
#include "main_loop.h"
#include "main_wnd_proc.h"
#include "page_actions.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/embedded_resources.h"
#include "platform/process.h"
#include "platform/process_lock.h"
#include "platform/spawn_service.h"
#include "platform/window.h"
#include "shell_services.h"
#include "startup_texts.h"
#include "string_resources.h"
#include "tarvel3d.h"
#include "ui_text_table.h"

std::string cameraDeviceName;
char workFolder[512] = {};
int appRunning = 0;
HWND mainWindow = nullptr;
platform::DeviceContext* deviceContext = nullptr;
unsigned currentCursor = 0;
GLuint fontListBase = 0;

namespace {

// Every start-up failure ends the program with this status, so scripts that
// start it see the failure.
constexpr int kStartupFailureStatus = 1;
constexpr int kWindowTitleId = 200;
constexpr std::size_t kWindowTitleChars = 100;
constexpr int kFontLists = 96;
// Held by the program that runs in the work folder, in its configuration
// folder.
constexpr const char* kWorkFolderLockFile = "Config_files/tarvel3d.lock";

// The window and its context (main thread); KillGLWindow releases them.
std::unique_ptr<platform::Window> window;

const std::map<platform::WindowFailure, const char*> kWindowFailureTexts = {
    {platform::WindowFailure::kCreateWindow, "Window Creation Error."},
    {platform::WindowFailure::kPixelFormat, "Can't Find A Suitable PixelFormat."},
    {platform::WindowFailure::kCreateContext, "Can't Create A GL Rendering Context."},
    {platform::WindowFailure::kMakeCurrent, "Can't Activate The GL Rendering Context."},
};

void FailStartup(const std::string& text, const std::string& caption = "ERROR",
                 unsigned flags = MB_ICONEXCLAMATION) {
  KillGLWindow();
  platform::MessageBox(text, caption, flags);
  TerminateSelf(kStartupFailureStatus);
}

// The design's box, with the reason after it when there is one.
void FailCameraProbe(const std::string& reason) {
  std::wstring text = uiTexts->cameraTextsEn[L"can't found camera"];
  if (!reason.empty()) text += L" " + platform::FromUtf8(reason);
  platform::MessageBox(text, uiTexts->captionTextsEn[L"Error"], MB_OK);
  TerminateSelf(kStartupFailureStatus);
}

// A kill during a save of the settings, the program's own file in the work
// folder, leaves the save's new file beside it; the history folder's are
// removed with the rest of its files.
void RemoveWorkFileLeftovers() { RemoveDeadSaveLeftovers(std::string(workFolder) + "/set_edit.xml"); }

// libtarvel3d's boxes (scanner set-up, comparison) go to the dialogs.
int LibraryMessageBox(const char* text, const char* caption, unsigned flags) {
  return platform::MessageBox(std::string(text != nullptr ? text : ""),
                              std::string(caption != nullptr ? caption : ""), flags);
}

}  // namespace

int RunMain(int argc, char** argv) {
  // Qt keeps a reference to the argument count for the life of the process.
  static int argumentCount = argc;
  platform::OpenDisplay(argumentCount, argv);
  InstallDialogs();
  platform::InstallSpawnService();
  try {
    return RunApplication(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    // The key press lets a console user read the text; without a terminal
    // (a pipe, a service) nobody will press one and the wait never ends.
    if (::isatty(STDIN_FILENO) == 1) std::getchar();
  }
  return TerminateSelf(kStartupFailureStatus);
}

void InstallDialogs() {
  platform::InstallDialogService();
  SetMessageBoxHandler(&LibraryMessageBox);
}

int RunApplication(int, char**) {
  ClaimWorkFolder();
  ProbeCamera();
  InitAppConfig();
  InstallPageActions();
  CreateMainWindow();
  return RunMessageLoop();
}

void ClaimWorkFolder() {
  // The work folder is the current directory, so the relative path names
  // the file in it.
  std::string problem;
  const platform::ProcessLock lock = platform::LockForProcessLifetime(kWorkFolderLockFile, &problem);
  if (lock == platform::ProcessLock::kHeldElsewhere) {
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    platform::MessageBox(startup_texts::kAlreadyRunsIn + folder + startup_texts::kAlreadyRunsAdvice,
                         startup_texts::kAlreadyRunsCaption, MB_OK | MB_ICONEXCLAMATION);
    TerminateSelf(kStartupFailureStatus);
  } else if (lock == platform::ProcessLock::kUnavailable) {
    // A folder that cannot hold the lock (no configuration folder, a file
    // system without locks) keeps working as before, unguarded.
    std::cout << startup_texts::kNoWorkFolderLock << problem << std::endl;
  }
}

void ProbeCamera() {
  uiTexts = new UiTextTable;
  // The plug-in writes at most kDeviceNameBytes bytes; a name without its
  // terminator is cut at the last byte.
  char name[ulvo::kDeviceNameBytes] = {};
  int status = 0;
  std::unique_ptr<ulvo::Camera> probe;
  try {
    probe = std::make_unique<ulvo::Camera>(status, name);
  } catch (const std::exception& error) {
    // A damaged camera.json: its reader's reason goes into the box.
    std::cerr << error.what() << std::endl;
    FailCameraProbe(startup_texts::kCameraJsonUnreadable + std::string(error.what()));
  }
  if (status == -1) {
    FailCameraProbe(probe->LoadFailure());
  }
  cameraDeviceName.assign(name, strnlen(name, sizeof(name) - 1));
  SetWorkingDirectory(workFolder);
  RemoveWorkFileLeftovers();
  appRunning = 1;
}

void CreateMainWindow() {
  const platform::Rect desktop = GetDesktopRect();
  platform::WindowFailure failure = platform::WindowFailure::kNone;
  window = platform::Window::Create(
      {LoadStringResource(kWindowTitleId, kWindowTitleChars), desktop.right, iHeight, &MainWndProc},
      &failure);
  if (window == nullptr) {
    FailStartup(kWindowFailureTexts.at(failure));
  }
  mainWindow = window.get();
  deviceContext = &window->Dc();
  ApplyWindowIcon();
  ResizeViewport(iWidth, iHeight);
  // The first frame already finds every page map and shows the chosen
  // language.
  const std::string packProblem = InitGuiResources();
  if (!packProblem.empty()) {
    FailStartup(startup_texts::kCheckEnglishPack + packProblem, startup_texts::kConfigurationCaption, MB_OK);
  }
  ApplyGuiLanguage();
  if (InitGL() == 0) {
    FailStartup("Initialization Failed.");
  }
  // A page map without a key the layout thread uses is a defect of the
  // build: its name is logged and the program does not start.
  if (!StartGuiStateThread()) {
    KillGLWindow();
    TerminateSelf(kStartupFailureStatus);
  }
  SetCursorResource(IDC_ARROW);
  window->Show(true);
  window->Focus();
}

int InitGL() {
  RotateObj(CameraRotate, 1.0f, 0.0f, 0.0f);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_TEXTURE_2D);
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glColor4f(1, 1, 1, 0.3f);

  glColorMaterial(GL_FRONT, GL_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  const GLfloat backMaterial[] = {0, 0.2f, 0.4f, 0.2f};
  glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, backMaterial);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glLineWidth(2);
  const GLfloat frontMaterial[] = {1, 1, 1, 0};
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, frontMaterial);
  const GLfloat ambient[] = {0, 0, 0, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);

  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glEnable(GL_NORMALIZE);

  // The axis letters of the 3D view: characters 32..127 in bold 48-pixel
  // Courier New.
  fontListBase = glGenLists(kFontLists);
  const platform::FontSpec previous = deviceContext->SelectedFont();
  deviceContext->SelectFont({-48, 700, L"Courier New"});
  platform::UseFontBitmaps(*deviceContext, 32, kFontLists, fontListBase);
  deviceContext->SelectFont(previous);
  return 1;
}

void KillGLWindow() {
  window.reset();
  mainWindow = nullptr;
  deviceContext = nullptr;
}

int TerminateSelf(int status) { platform::ExitProcessNow(status); }

void StartThread(std::function<void()> routine) { platform::StartDetachedThread(std::move(routine)); }

void SetCursorResource(unsigned cursorId) {
  currentCursor = cursorId;
  switch (cursorId) {
    case IDC_SIZEALL:
      platform::SetCursorShape(platform::CursorShape::kSizeAll);
      break;
    case IDC_WAIT:
      platform::SetCursorShape(platform::CursorShape::kWait);
      break;
    case kBrushCursorPicture:
      ApplyBrushCursor();
      break;
    default:
      platform::SetCursorShape(platform::CursorShape::kArrow);
      break;
  }
}

void SetWaitCursor() { SetCursorResource(IDC_WAIT); }

const char* SetWorkingDirectory(char path[512]) {
  if (getcwd(path, 512) == nullptr) {
    path[0] = '\0';
  }
  std::cout << "CurrentWorkDirectory: " << path << std::endl;
  return path;
}

/*
 * Runs the page-button logic without a camera, window or dialogs. Recorder lambdas replace the
 * pageActions members, append one line per call to pageWorld.log and update pageWorld or program
 * cells as the real operations would. Page-map and fixed textures get numbers from 1000 upward,
 * named after their images, so draw lines read by name. SetUp must run before Frame, which clears
 * the log, calls ProcessPageButtons once and returns its lines. Tests use Draw, Ring, Text,
 * Command and Key to build the expected lines the same way.
 */
#include "page_button_recorder.h"

#include <GL/gl.h>

#include <map>
#include <sstream>
#include <stdexcept>

#include "app_config.h"
#include "editor_settings.h"
#include "fixed_hover.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "input_state.h"
#include "mesh_history.h"
#include "page_actions.h"
#include "page_buttons.h"
#include "platform/dialogs.h"
#include "smooth_slider.h"
#include "tarvel3d.h"
#include "ui_text_table.h"

// This state is shared between the recorder lambdas and the tests, and SetUp resets it for each
// case.
PageWorld pageWorld;

namespace {

// Texture number -> image name, for readable draw lines.
std::map<GLuint, std::string>& TextureNames() {
  // A function-local static exists before its first use, whatever the order of initialisation, and
  // lives for the whole process.
  static std::map<GLuint, std::string> names;
  return names;
}

void NameTexture(GLuint* slot, const std::string& name) {
  // The numbers grow by one per call: the first name gets 1000, the second 1001, and so on. A name
  // given twice gets a new number each time.
  const GLuint texture = 1000 + static_cast<GLuint>(TextureNames().size());
  TextureNames()[texture] = name;
  *slot = texture;
}

void NameMapTextures(const TextureMap& map) {
  for (const std::string& key : map.Keys()) NameTexture(map.Find(key), key);
}

void NameFixedTextures() {
  FixedTextures& f = fixedTextures;
  NameTexture(&f.homeHover, "back_index_hover_button.png");
  NameTexture(&f.start, "start.png");
  NameTexture(&f.startPushed, "start_push.png");
  NameTexture(&f.stop, "stop.png");
  NameTexture(&f.stopPushed, "stop_push.png");
  NameTexture(&f.retry, "retry.png");
  NameTexture(&f.retryPushed, "retry_push.png");
  NameTexture(&f.remindConfirmPushed, "remind confirm pushed");
  // The loop starts at 1, so only the hover (1) and push (2) entries get names; entry 0 keeps its
  // value.
  const char* levels[3] = {"", "hover", "push"};
  for (int i = 1; i < 3; ++i) {
    NameTexture(&f.mediumSize[i], std::string("medium_size_") + levels[i] + "_button.png");
    NameTexture(&f.largeSize[i], std::string("large_size_") + levels[i] + "_button.png");
    NameTexture(&f.save[i], std::string("save_") + levels[i] + ".png");
  }
  NameTexture(&f.resolution1280[1], "1280_size_horver_button.png");
  NameTexture(&f.resolution1280[2], "1280_size_push_button.png");
  NameTexture(&f.resolution640[1], "640_size_horver_button.png");
  NameTexture(&f.resolution640[2], "640_size_push_button.png");
  NameTexture(&smoothSlider.barTexture, "scroll_bar.png");
  NameTexture(&smoothSlider.knobTexture, "scroll_button.png");
}

// Once per process: the maps' key sets and the numbered textures.
void MakePagesOnce() {
  // Keys are added and textures numbered only once, so repeated SetUp calls leave the numbers and
  // names the tests expect unchanged.
  static bool made = false;
  if (made) return;
  made = true;
  AddButtonStateKeys();
  AddGuidePageKeys();
  AddIndexPageKeys();
  AddEditPageKeys();
  // The maps are named from their keys, so the key-adding calls above must come first.
  for (const TextureMap* map : {&guideTextures, &indexTextures, &editTextures}) NameMapTextures(*map);
  NameFixedTextures();
  uiTexts = new UiTextTable;
}

void ClearFlags(const FlagMap& map) {
  for (const std::string& key : map.Keys()) WriteFlag(map, key, false);
}

std::string Quad(const QuadRect& q) {
  std::ostringstream out;
  // The corners print in stored order, for example (1,2,3,4).
  out << "(" << q.x1 << "," << q.y1 << "," << q.x2 << "," << q.y2 << ")";
  return out.str();
}

std::string NameOf(GLuint texture) {
  const auto name = TextureNames().find(texture);
  // A texture that was never named logs as "texture N", which makes a draw of an unset texture
  // visible in the expectations.
  return name == TextureNames().end() ? "texture " + std::to_string(texture) : name->second;
}

void Log(std::string line) { pageWorld.log.push_back(std::move(line)); }

PageActions Recorder() {
  PageActions a;
  a.runOfflineScan = [] { Log("RunOfflineScan"); };
  a.startScannerThread = [] { Log("StartScannerThread"); };
  a.switchSizeMode = [](const std::string& size) {
    Log("SwitchSizeMode " + size);
    // The size name is updated as well, so a draw later in the same frame shows the new choice as
    // current.
    sizeModeName = size;
  };
  a.switchResolution = [](const std::string& resolution) {
    Log("SwitchResolution " + resolution);
    resolutionName = resolution;
  };
  // The stop sequence ends the scan and closes the device.
  a.stopScanning = [] {
    Log("StopScanning");
    // Stopping also clears cameraReady, because the real stop sequence closes the device.
    pageWorld.scanning = pageWorld.cameraReady = false;
  };
  a.setScanning = [](bool scanning) {
    Log(std::string("isScanning := ") + (scanning ? "true" : "false"));
    pageWorld.scanning = scanning;
  };
  a.isCameraReady = [] { return pageWorld.cameraReady; };
  a.cameraStoppedSending = [] { return pageWorld.cameraStopped; };
  a.setDistanceIndicatorState = [](int state) {
    Log("distanceIndicatorState := " + std::to_string(state));
    pageWorld.distanceIndicatorState = state;
  };
  a.deviceFrameWidth = [] { return pageWorld.frameWidth; };
  a.deleteAllMeshes = [] { Log("DeleteAllMeshes"); };
  a.clearMeshHistoryFiles = [] { Log("ClearMeshHistoryFiles"); };
  a.saveEditorSettings = [] {
    Log("SaveEditorSettings");
    // The line is logged before the throw, so a failed save still appears in the log, and tests
    // can check that the page buttons catch the error.
    if (pageWorld.saveThrows) throw std::runtime_error("set_edit.xml is read-only");
  };
  a.applyGuiLanguage = [] { Log("ApplyGuiLanguage " + std::to_string(Editor.LanguageIndex)); };
  // The two resets do what the page drawing's do.
  a.resetPopupButtons = [] {
    Log("ResetPopupButtons");
    for (const char* popup : {"view_button.png", "display.png", "smooth.png"})
      WriteFlag(editPopupOpen, popup, false);
    editMode = 0;
    activeTool = -1;
  };
  a.closeLanguageAboutPopups = [] {
    Log("CloseLanguageAboutPopups");
    WriteFlag(indexPopupOpen, "Language.png", false);
    WriteFlag(indexPopupOpen, "About.png", false);
  };
  a.sendMessage = [](UINT message, WPARAM wParam, LPARAM) {
    // WM_COMMAND logs its command id. Any other message logs as a key line, down only for
    // WM_KEYDOWN.
    Log(message == WM_COMMAND ? Command(static_cast<unsigned>(wParam))
                              : Key(message, static_cast<unsigned>(wParam)));
  };
  a.swapBuffers = [] { Log("SwapBuffers"); };
  a.sleepMilliseconds = [](int ms) { Log("sleep " + std::to_string(ms)); };
  a.messageBox = [](const std::wstring& text, const std::wstring& caption, UINT flags) {
    Log("box " + platform::ToUtf8(text) + " | " + platform::ToUtf8(caption) + " | " + std::to_string(flags));
    // When the queue is empty every box answers IDOK. A queued kBoxFails throws instead of
    // returning.
    if (pageWorld.boxAnswers.empty()) return int{IDOK};
    const int answer = pageWorld.boxAnswers.front();
    pageWorld.boxAnswers.pop_front();
    if (answer == kBoxFails) throw std::runtime_error("no display for the box");
    return answer;
  };
  a.setCursorResource = [](unsigned id) { Log("cursor " + std::to_string(id)); };
  a.setWaitCursor = [] { Log("wait cursor"); };
  a.drawImage = [](GLuint texture, const QuadRect& q, int depth) { Log(Draw(NameOf(texture), q, depth)); };
  a.drawImageWithCursor = [](GLuint texture, const QuadRect& q, int depth, int cursorType, float radius) {
    Log(Ring(NameOf(texture), q, depth, cursorType, radius));
  };
  a.drawText = [](const std::wstring& text, int height, int weight, float x, float y, float depth) {
    Log(Text(text, height, weight, x, y, depth));
  };
  return a;
}

}  // namespace

// For example, "start.png" with (1,2,3,4) at depth -4995 gives "draw start.png (1,2,3,4) -4995".
std::string Draw(const std::string& image, const QuadRect& q, int depth) {
  return "draw " + image + " " + Quad(q) + " " + std::to_string(depth);
}

std::string Ring(const std::string& image, const QuadRect& q, int depth, int cursorType, float radius) {
  std::ostringstream out;
  // Adds the marker's cursor type and radius, for example " cursor 0 r57".
  out << Draw(image, q, depth) << " cursor " << cursorType << " r" << radius;
  return out.str();
}

std::string Text(const std::wstring& text, int height, int weight, float x, float y, float depth) {
  std::ostringstream out;
  // Nine significant digits are enough to print any float exactly, so a y such as kH / 1.1764
  // matches the expected string.
  out.precision(9);
  out << "text " << platform::ToUtf8(text) << " font " << height << "/" << weight << " at (" << x << "," << y
      << ") " << depth;
  return out.str();
}

std::string Command(unsigned id) { return "WM_COMMAND " + std::to_string(id); }

std::string Key(unsigned message, unsigned key) {
  // Every message other than WM_KEYDOWN formats as "key up".
  return std::string(message == WM_KEYDOWN ? "key down " : "key up ") + std::to_string(key);
}

void PageButtonTest::SetUp() {
  // Tests call SetUp again between their cases.
  ProgramStateGuard::ResetRunCells();
  MakePagesOnce();
  // A fresh world has an empty log, no queued box answers and a save that does not throw.
  pageWorld = PageWorld{};
  // A new recorder replaces any pageActions member that a test changed.
  pageActions = Recorder();
  for (const FlagMap* map : {&guideHover, &indexHover, &editHover, &indexPopupOpen, &editPopupOpen})
    ClearFlags(*map);
  for (const std::string& command : buttonStates.Keys()) WriteButtonState(command, 0);
  for (std::atomic<bool>* flag :
       {&fixedHover.startScan, &fixedHover.sizeMedium, &fixedHover.sizeLarge, &fixedHover.resolution1280,
        &fixedHover.resolution640, &fixedHover.stop, &fixedHover.retry, &fixedHover.home, &fixedHover.save,
        &fixedHover.remindConfirm, &fixedHover.remindTickBox})
    *flag = false;
  // The boxes are static, so the guideCheckBox and remindCheckBox pointers stay valid after SetUp
  // returns.
  static CheckBoxState guideBox, remindBox;
  guideBox.checked = remindBox.checked = false;
  guideCheckBox = &guideBox;
  remindCheckBox = &remindBox;
  remindCheckLatch = false;
  remindDialogShown = false;
  guideSubPage = 0;
  currentPage = 0;
  Editor = EditorSettings{};
  // The window is 1590 x 900, so the halves used in the tests are 795 and 450.
  iWidth = kW;
  iHeight = kH;
  toolbarLabels = uiTexts->GetToolbarLabels(0);
  uiFontFace = uiTexts->GetUiFontFace(0);
  sizeModeName = "medium";
  resolutionName = "1280x720";
  // The odd sizes make the halves truncate: the remind confirm rectangle starts at 795 - 601/2 +
  // 12 = 507.
  remindScanImage.width = 601;
  remindScanImage.height = 301;
  isMeshSaved = true;
  // The bar's image width and the slider's placement use the same 341, so the slider's layout
  // follows from that width.
  imagePackEn["scroll_bar.png"].width = 341;
  PlaceSmoothSlider(smoothSlider, 341, 0);
  // A zeroed matrix lets a test see that an action set a view, for example the front view.
  for (int i = 0; i < 9; ++i) CameraRotate[i] = 0;
}

std::vector<std::string> PageButtonTest::Frame() {
  // Clearing the log first means the result holds only this call's lines.
  pageWorld.log.clear();
  ProcessPageButtons();
  return pageWorld.log;
}

// A save whose converter takes its time, or an open whose reader does, with
// a client from outside acting as the desktop while it runs: the window
// answers the window manager's ping, a part of it that another window
// uncovers shows the page again, the wait cursor shows, and a close asked
// for then waits until the step has ended. A held close then ends in one of
// two ways only: the program ends, or the unsaved-mesh question is asked
// and Cancel leaves everything as it was. The window's answering running out
// of memory costs the step nothing.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/long_step.h"
#include "platform/messages.h"
#include "platform/spawn_service.h"
#include "platform/window.h"
#include "shell/comparison_state.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/mesh_slots.h"
#include "shell/startup.h"
#include "shell/workspace_operations.h"
#include "support/allocation_failure.h"
#include "support/child_process.h"
#include "support/gui_harness.h"
#include "support/temp_folder.h"
#include "window_input_fixture.h"
#include "workspace/comparison_loading.h"
#include "workspace/mesh_export.h"
#include "workspace/mesh_import.h"
#include "workspace/workspace_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: the machine may be busy with a build.
constexpr auto kBound = std::chrono::seconds(30);
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// A repainted area matches the page up to the odd pixel a 16-bit surface
// rounds differently.
constexpr int kPixelTolerance = 8;
constexpr int kStrayPixels = 20;

// A converter that lets the test know it runs, holds until the test lets it
// go (at most two minutes) and then fails, so the mesh stays unsaved and the
// close has something to ask about; with converter.succeeds beside it, it
// writes test.glb and the save succeeds.
constexpr char kSlowConverter[] =
    "import os, sys, time\n"
    "flag = lambda name: os.path.join(os.path.dirname(os.path.abspath(__file__)), name)\n"
    "open(flag('converter.started'), 'w').close()\n"
    "deadline = time.monotonic() + 120\n"
    "while not os.path.exists(flag('converter.release')) and time.monotonic() < deadline:\n"
    "    time.sleep(0.02)\n"
    "if os.path.exists(flag('converter.succeeds')):\n"
    "    open('test.glb', 'wb').write(b'glTF')\n"
    "    sys.exit(0)\n"
    "sys.exit(3)\n";
constexpr char kNotSavedBox[] =
    "[dialog] MessageBox | Save File | The model was not saved: the converter main.py failed (exit status "
    "3). | MB_OK|MB_ICONWARNING | IDOK";
constexpr char kQuestion[] =
    "[dialog] MessageBox | Notice | The model aren't saved,Do you leave? | MB_OKCANCEL | ";
const std::string kCloseQuestion = std::string(kQuestion) + "IDCANCEL";

// What covers part of the window for a moment: pure magenta, which no page
// shows.
constexpr uint32_t kCoverPixel = 0xFF00FF;

// A connection of its own to the X server, doing what a window manager and
// another program's window do.
class OutsideClient {
 public:
  OutsideClient() : connection_(xcb_connect(nullptr, &screenNumber_)) {
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber_; ++i) xcb_screen_next(&screens);
    screen_ = screens.data;
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    deleteWindow_ = Atom("WM_DELETE_WINDOW");
    // No window manager runs on the test's X server, so this client takes
    // its place: a client answers a ping by sending it to the root window
    // for whoever redirects the root's substructure. Only override-redirect
    // windows (the cover) and windows mapped before are shown meanwhile.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~OutsideClient() { xcb_disconnect(connection_); }
  OutsideClient(const OutsideClient&) = delete;
  OutsideClient& operator=(const OutsideClient&) = delete;

  bool Connected() const { return screen_ != nullptr; }

  // Pings window as a window manager does; whether it answered in time.
  bool Ping(xcb_window_t window) {
    const uint32_t stamp = ++stamp_;
    SendProtocol(window, ping_, stamp);
    const Clock::time_point deadline = Clock::now() + kBound;
    while (Clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        const bool answer = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                            message->data.data32[0] == ping_ && message->data.data32[1] == stamp;
        free(event);
        if (answer) return true;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    return false;
  }

  // The close button of the window manager. Returns once the server has
  // handled the request: one sent just before the connection closes is
  // otherwise lost.
  void RequestClose(xcb_window_t window) {
    SendProtocol(window, deleteWindow_, XCB_CURRENT_TIME);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  // Maps a window of the cover colour over area (root coordinates) and
  // returns once the screen shows it there.
  bool Cover(const QRect& area) {
    cover_ = xcb_generate_id(connection_);
    const uint32_t values[] = {kCoverPixel, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, cover_, screen_->root,
                      static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                      static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, cover_);
    xcb_flush(connection_);
    return WaitForScreen(area,
                         [&](const QImage& now) { return CoverPixels(now) == area.width() * area.height(); });
  }
  void Uncover() {
    xcb_destroy_window(connection_, cover_);
    xcb_flush(connection_);
  }

  // Waits until area shows page again, the window having drawn over what
  // the cover left.
  bool WaitUntilShows(const QRect& area, const QImage& page) {
    return WaitForScreen(area, [&](const QImage& now) { return Differing(now, page) <= kStrayPixels; });
  }

  // area of the screen (24-bit pixels).
  QImage Grab(const QRect& area) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), ~0u),
        nullptr);
    if (reply == nullptr) return {};
    const QImage image =
        QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
            .copy();
    free(reply);
    return image;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
  }

  void SendProtocol(xcb_window_t window, xcb_atom_t protocol, uint32_t stamp) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = protocol;
    message.data.data32[1] = stamp;
    message.data.data32[2] = window;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

  template <typename Holds>
  bool WaitForScreen(const QRect& area, Holds holds) {
    const Clock::time_point deadline = Clock::now() + kBound;
    while (Clock::now() < deadline) {
      const QImage now = Grab(area);
      if (!now.isNull() && holds(now)) return true;
      std::this_thread::sleep_for(kPollInterval);
    }
    return false;
  }

  static int CoverPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == kCoverPixel;
    }
    return count;
  }

  static int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        count += std::abs(qRed(p) - qRed(q)) > kPixelTolerance ||
                 std::abs(qGreen(p) - qGreen(q)) > kPixelTolerance ||
                 std::abs(qBlue(p) - qBlue(q)) > kPixelTolerance;
      }
    }
    return count;
  }

  int screenNumber_ = 0;
  xcb_connection_t* connection_;
  xcb_screen_t* screen_ = nullptr;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, ping_ = XCB_ATOM_NONE, deleteWindow_ = XCB_ATOM_NONE;
  xcb_window_t cover_ = 0;
  uint32_t stamp_ = 0;
};

// When the desktop asks the window to close, counted from the moment the
// step is seen running.
enum class CloseMoment {
  kNever,
  kAtOnce,          // at once: the window may not be answering yet
  kWhileAnswering,  // after the window answered a ping
  kAsItEnds,        // in the same breath as the step is let go
};

// What the outside client saw while the step ran.
struct DesktopView {
  bool stepRan = false;
  bool pingAnswered = false;
  bool covered = false;
  bool repainted = false;
  QImage coveredShot, repaintedShot;
};

// A step the test holds: running() waits (bounded) until it runs and says
// whether it does, release() lets it end.
struct HeldStep {
  std::function<bool()> running;
  std::function<void()> release;
};

// Acts as the desktop while step runs: pings the window, with look also
// covers part of it and waits for it to be drawn again, asks it to close at
// moment, then lets the step end.
DesktopView WatchTheStep(xcb_window_t window, const QRect& area, const HeldStep& step, CloseMoment moment,
                         bool look) {
  DesktopView view;
  view.stepRan = step.running();
  OutsideClient desktop;
  if (view.stepRan && desktop.Connected()) {
    if (moment == CloseMoment::kAtOnce) desktop.RequestClose(window);
    view.pingAnswered = desktop.Ping(window);
    if (look) {
      const QImage page = desktop.Grab(area);
      view.covered = desktop.Cover(area);
      view.coveredShot = desktop.Grab(area);
      desktop.Uncover();
      view.repainted = desktop.WaitUntilShows(area, page);
      view.repaintedShot = desktop.Grab(area);
    }
    if (moment == CloseMoment::kWhileAnswering) {
      desktop.RequestClose(window);
      // The close must be on its way before the step ends.
      desktop.Ping(window);
    }
    if (moment == CloseMoment::kAsItEnds) desktop.RequestClose(window);
  }
  step.release();
  return view;
}

// Takes the queued messages out without handing them to the window
// procedure (dispatching a close that goes on would end this process) and
// returns the closes among them. Whatever the desktop asked for was sent
// before this; a ping sent now reaches the window after all of it, so once
// the window has answered it and the queue has then run empty, every close
// the desktop caused has been taken, also one that comes a little later.
std::vector<MSG> TakeQueuedCloses(xcb_window_t window) {
  std::atomic<bool> pinged{false};
  bool answered = false;
  std::thread desktop([&] {
    OutsideClient client;
    answered = client.Connected() && client.Ping(window);
    pinged = true;
  });
  std::vector<MSG> closes;
  const auto take = [&closes] {
    MSG msg;
    while (platform::PeekMessage(&msg)) {
      if (msg.message == WM_CLOSE) closes.push_back(msg);
    }
  };
  // The ping is answered by the passes' event handling; it gives up at its
  // own bound.
  while (!pinged.load()) {
    take();
    std::this_thread::sleep_for(kPollInterval);
  }
  desktop.join();
  take();
  EXPECT_TRUE(answered) << "the window did not answer the ping sent after the closes";
  return closes;
}

// The window's own wait cursor, shown for a step until the end of the pass.
bool WaitCursorShows() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::BusyCursor;
}

class LongSaveWindow : public WindowInputTest {
 protected:
  void SetUp() override {
    WindowInputTest::SetUp();
    converter_ = fs::path(workFolder) / "main.py";
    if (fs::exists(converter_)) keptConverter_ = test_support::ReadFile(converter_);
    test_support::WriteFile(converter_, kSlowConverter);
  }
  void TearDown() override {
    platform::InstallSpawnService(nullptr);
    if (keptConverter_.empty()) {
      fs::remove(converter_);
    } else {
      test_support::WriteFile(converter_, keptConverter_);
    }
    RemoveConverterFlags();
    WindowInputTest::TearDown();
  }

  static void RemoveConverterFlags() {
    for (const char* name : {"converter.started", "converter.release", "converter.succeeds"})
      fs::remove(fs::path(workFolder) / name);
  }

  // Saves slot 0 as model.glb through the slow converter (which succeeds
  // when succeeds) while the desktop watches; the save's log.
  std::string SaveWhileWatched(bool succeeds, CloseMoment moment, bool look, DesktopView* view) {
    RemoveConverterFlags();
    if (succeeds) test_support::WriteFile(fs::path(workFolder) / "converter.succeeds", "");
    platform::InstallSpawnService(platform::MakeScriptedSpawn({"run"}));
    const HeldStep converter{[] {
                               const fs::path started = fs::path(workFolder) / "converter.started";
                               const Clock::time_point deadline = Clock::now() + kBound;
                               while (!fs::exists(started) && Clock::now() < deadline)
                                 std::this_thread::sleep_for(kPollInterval);
                               return fs::exists(started);
                             },
                             [] { test_support::WriteFile(fs::path(workFolder) / "converter.release", ""); }};
    const xcb_window_t window = NativeWindowId();
    const QRect area = WatchedArea();
    CapturedStdout log;
    std::thread desktop([&] { *view = WatchTheStep(window, area, converter, moment, look); });
    ExportMesh();
    desktop.join();
    return log.Take();
  }

  static xcb_window_t NativeWindowId() {
    return static_cast<xcb_window_t>(platform::MainWindow()->NativeId());
  }
  static QRect WatchedArea() {
    return QRect(Window()->mapToGlobal(QPoint(kWidth / 4, kHeight / 4)), QSize(kWidth / 2, kHeight / 2));
  }

  static void KeepShots(const DesktopView& view) {
    if (!view.coveredShot.isNull()) gui_harness::SaveShot(view.coveredShot, "02_covered_during_the_step");
    if (!view.repaintedShot.isNull())
      gui_harness::SaveShot(view.repaintedShot, "03_uncovered_during_the_step");
  }

  static void ExpectTheWindowAnswered(const DesktopView& view, bool waitCursor) {
    EXPECT_TRUE(view.pingAnswered) << "the window did not answer the ping during the step";
    EXPECT_TRUE(view.covered);
    EXPECT_TRUE(waitCursor) << "no wait cursor during the step";
    EXPECT_TRUE(view.repainted) << "the uncovered part was not drawn again during the step";
  }

  fs::path converter_;
  std::string keptConverter_;
};

TEST_F(LongSaveWindow, AnswersTheDesktopAndHoldsACloseUntilTheSaveEnds) {
  Show(Sheet(20, 15, 0));
  isMeshSaved = false;
  gui_harness::Drain();
  Shot("01_page");
  gui_harness::SetDialogAnswers({folder_.Path("model.glb") + " #6", "IDOK", "IDCANCEL"});
  gui_harness::TakeMessages();

  DesktopView view;
  const std::string saveLog = SaveWhileWatched(false, CloseMoment::kWhileAnswering, true, &view);
  // The wait cursor shown for the save stays up to the end of this pass.
  const bool waitCursor = WaitCursorShows();
  std::vector<MSG> duringSave = gui_harness::TakeMessages();
  std::string closeLog;
  bool closed = false;
  {
    CapturedStdout log;
    closed = gui_harness::RunPassesUntil([&] {
      for (const MSG& msg : gui_harness::TakeMessages()) closed = closed || msg.message == WM_CLOSE;
      return closed;
    });
    closeLog = log.Take();
  }
  KeepShots(view);
  Shot("04_after_the_close_question");
  ASSERT_TRUE(view.stepRan) << saveLog;
  ExpectTheWindowAnswered(view, waitCursor);
  for (const MSG& msg : duringSave) {
    EXPECT_NE(msg.message, static_cast<UINT>(WM_CLOSE)) << "the close ran during the save";
  }
  EXPECT_EQ(LinesStartingWith(saveLog, "[dialog] MessageBox"), std::vector<std::string>{kNotSavedBox})
      << saveLog;
  EXPECT_TRUE(closed) << "the close asked for during the save never came";
  EXPECT_EQ(LinesStartingWith(closeLog, "[dialog] MessageBox"), std::vector<std::string>{kCloseQuestion})
      << closeLog;
  EXPECT_NE(pObj[0], nullptr);
  EXPECT_FALSE(isMeshSaved);
}

constexpr char kDeviceReleaseFailure[] = "the scan device did not answer";

// Handles the held close as the next pass would, in a child process, as a
// close that goes on ends the process; with deviceReleaseThrows a scan
// device is open and its release throws. The result names what stayed.
ChildOutcome HandleCloseInChild(const MSG& close, bool deviceReleaseThrows) {
  return RunInChild(
      [close, deviceReleaseThrows]() -> std::string {
        if (deviceReleaseThrows) {
          workspaceOperations.cameraReady = [] { return true; };
          workspaceOperations.stopScanning = [] { throw std::runtime_error(kDeviceReleaseFailure); };
        }
        TriangleMesh* const shown = pObj[0];
        platform::DispatchMessage(close);
        return std::string("returned") + (pObj[0] == shown ? " mesh kept" : " mesh changed") +
               (isMeshSaved.load() ? " saved" : " unsaved") + " meshes " + std::to_string(MeshNum);
      },
      kBound, false);
}

// A close asked for at any moment of a long save is held until the save has
// ended and is then handled once, in one of two ways: with nothing unsaved,
// or after OK to the question, the history goes and the program ends, also
// when a step of the close throws; after Cancel the mesh, its history and
// its unsaved state are as they were.
TEST_F(LongSaveWindow, AHeldCloseEndsTheProgramOrAsksWithEverythingKept) {
  Show(Sheet(20, 15, 0));
  const struct {
    const char* name;
    bool saveSucceeds;
    const char* answer;  // to the unsaved-mesh question
    bool ends;
    bool deviceReleaseThrows;
  } kStates[] = {
      {"nothing unsaved", true, "IDCANCEL", true, false},
      {"unsaved, Cancel", false, "IDCANCEL", false, false},
      {"unsaved, OK", false, "IDOK", true, false},
      {"unsaved, OK, the scan device's release throws", false, "IDOK", true, true},
  };
  const struct {
    const char* name;
    CloseMoment moment;
  } kMoments[] = {{"at once", CloseMoment::kAtOnce},
                  {"while the window answers", CloseMoment::kWhileAnswering},
                  {"as the save ends", CloseMoment::kAsItEnds}};
  const std::set<std::string> history = {"0.tgl", "1.tgl", "last.tgl"};
  for (const auto& state : kStates) {
    for (const auto& moment : kMoments) {
      SCOPED_TRACE(std::string(state.name) + ", closed " + moment.name);
      for (const std::string& name : history) test_support::WriteFile(fs::path(HistoryFolder()) / name, "x");
      isMeshSaved = false;
      gui_harness::Drain();
      std::vector<std::string> answers = {folder_.Path("model.glb") + " #6"};
      if (!state.saveSucceeds) answers.push_back("IDOK");  // the box that says the save failed
      answers.push_back(state.answer);
      gui_harness::SetDialogAnswers(answers);
      gui_harness::TakeMessages();

      DesktopView view;
      const std::string saveLog = SaveWhileWatched(state.saveSucceeds, moment.moment, false, &view);
      ASSERT_TRUE(view.stepRan) << saveLog;
      EXPECT_TRUE(view.pingAnswered);
      ASSERT_EQ(isMeshSaved.load(), state.saveSucceeds) << saveLog;
      for (const MSG& msg : gui_harness::TakeMessages()) {
        EXPECT_NE(msg.message, static_cast<UINT>(WM_CLOSE)) << "the close ran during the save";
      }
      const std::vector<MSG> closes = TakeQueuedCloses(NativeWindowId());
      ASSERT_EQ(closes.size(), 1u) << "the close was lost or came twice";

      const ChildOutcome outcome = HandleCloseInChild(closes.front(), state.deviceReleaseThrows);
      ASSERT_TRUE(outcome.finished) << Describe(outcome);
      EXPECT_EQ(outcome.exitCode, 0) << Describe(outcome);
      std::set<std::string> left;
      for (const auto& entry : fs::directory_iterator(HistoryFolder())) left.insert(entry.path().filename());
      const std::vector<std::string> asked = LinesStartingWith(outcome.log, kQuestion);
      EXPECT_EQ(asked.size(), state.saveSucceeds ? 0u : 1u) << outcome.log;
      if (state.ends) {
        EXPECT_EQ(outcome.result, "") << "the close emptied the history and the program went on";
        EXPECT_TRUE(left.empty()) << "the history stayed behind a close that ended the program";
        EXPECT_EQ(outcome.log.find(std::string("Closing: ") + kDeviceReleaseFailure) != std::string::npos,
                  state.deviceReleaseThrows)
            << outcome.log;
      } else {
        EXPECT_EQ(outcome.result, "returned mesh kept unsaved meshes 1") << outcome.log;
        EXPECT_EQ(left, history) << outcome.log;
        EXPECT_EQ(outcome.log.find("Clear backup files of mesh history"), std::string::npos) << outcome.log;
      }
    }
  }
}

// Counts the opens of one file as the kernel reports them to a watcher: a
// read of the file, seen from outside the program.
class FileOpens {
 public:
  explicit FileOpens(const std::string& path) : watcher_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The closes are watched too: the kernel merges an event into an
    // identical one still unread before it, so two opens in a row count once.
    if (watcher_ >= 0) inotify_add_watch(watcher_, path.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~FileOpens() {
    if (watcher_ >= 0) close(watcher_);
  }
  FileOpens(const FileOpens&) = delete;
  FileOpens& operator=(const FileOpens&) = delete;

  // The opens since the last call; the kernel queues each before the open
  // returns. -1 without a watcher.
  int Take() {
    if (watcher_ < 0) return -1;
    int opens = 0;
    alignas(inotify_event) char events[4096];
    ssize_t length;
    while ((length = read(watcher_, events, sizeof events)) > 0) {
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        opens += (event->mask & IN_OPEN) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int watcher_;
};

// A file large enough for the reader's first large allocation (the whole
// file's bytes) to be held: a wavy sheet, so the default view, which looks
// along the sheet, shows it.
constexpr std::size_t kHeldReadBytes = std::size_t{1} << 20;

std::string LargeSheetFile(const test_support::TempFolder& folder, const char* name) {
  const std::string file = folder.Path(name);
  const auto waves = [](int column, int row) {
    return 40.0f * std::sin(column * 0.05f) * std::cos(row * 0.05f);
  };
  const std::unique_ptr<TriangleMesh> large = test_support::MakeMesh(Sheet(300, 1, 0, waves));
  EXPECT_TRUE(ExportFile(file.c_str(), large.get(), kExportPlyBinaryLittleEndian));
  EXPECT_GT(fs::file_size(file), kHeldReadBytes);
  return file;
}

// Runs command, which reads a large file, with the reader held at its first
// large allocation while the desktop pings, covers part of the window and
// asks to close; the command's log. The close is left queued.
std::string ReadWhileWatched(const std::function<void()>& command, xcb_window_t window, const QRect& area,
                             DesktopView* view) {
  HoldLargeAllocation hold(kHeldReadBytes);
  const HeldStep reader{[&] { return hold.WaitUntilHeld(kBound); }, [&] { hold.Release(); }};
  CapturedStdout log;
  std::thread desktop(
      [&] { *view = WatchTheStep(window, area, reader, CloseMoment::kWhileAnswering, true); });
  command();
  desktop.join();
  return log.Take();
}

// Opening a large file: the reader is held at its first large allocation
// (the whole file's bytes) while the desktop pings, covers part of the
// window and asks to close; the window answers, and the close waits until
// the mesh is shown.
TEST_F(LongSaveWindow, AnOpenAnswersTheDesktopAndHoldsACloseUntilTheMeshIsShown) {
  const std::string file = LargeSheetFile(folder_, "large.ply");
  gui_harness::Drain();
  Shot("01_index_page");
  gui_harness::SetDialogAnswers({file});
  gui_harness::TakeMessages();

  DesktopView view;
  const std::string openLog = ReadWhileWatched(&ImportMeshFile, NativeWindowId(), WatchedArea(), &view);
  const bool waitCursor = WaitCursorShows();
  const std::vector<MSG> duringOpen = gui_harness::TakeMessages();
  KeepShots(view);
  ASSERT_TRUE(view.stepRan) << "the open never read a large block on a thread of its own\n" << openLog;
  ExpectTheWindowAnswered(view, waitCursor);
  for (const MSG& msg : duringOpen) {
    EXPECT_NE(msg.message, static_cast<UINT>(WM_CLOSE)) << "the close ran during the open";
  }
  EXPECT_NE(openLog.find("Import file : " + file), std::string::npos) << openLog;
  ASSERT_NE(pObj[0], nullptr);
  EXPECT_EQ(currentPage, 4);
  EXPECT_TRUE(isMeshSaved);
  // With nothing unsaved the close would end this process: it is only
  // taken out, once the mesh is shown.
  EXPECT_EQ(TakeQueuedCloses(NativeWindowId()).size(), 1u) << "the close asked for during the open was lost";
  gui_harness::Drain();
  Shot("04_the_opened_mesh");
}

// The comparison's import of a large file does as Open does, and reads the
// file once: the same opens as one read of it.
TEST_F(LongSaveWindow, AComparisonImportReadsItsFileOnceAndHoldsACloseUntilTheMeshIsShown) {
  const std::string file = LargeSheetFile(folder_, "compared.ply");
  FileOpens opens(file);
  int kind = 0;
  ReleaseTriMeshModel(ImportFile(file.c_str(), &kind));
  const int opensOfOneRead = opens.Take();
  ASSERT_GT(opensOfOneRead, 0) << "the file's opens cannot be watched";
  gui_harness::Drain();
  gui_harness::SetDialogAnswers({"IDOK", file, "IDOK"});
  gui_harness::TakeMessages();

  DesktopView view;
  const std::string loadLog =
      ReadWhileWatched([] { LoadComparedMesh(&comparison); }, NativeWindowId(), WatchedArea(), &view);
  const bool waitCursor = WaitCursorShows();
  const std::vector<MSG> duringLoad = gui_harness::TakeMessages();
  KeepShots(view);
  EXPECT_EQ(opens.Take(), opensOfOneRead) << "the file was read more than once\n" << loadLog;
  ASSERT_TRUE(view.stepRan) << "the import never read a large block on a thread of its own\n" << loadLog;
  ExpectTheWindowAnswered(view, waitCursor);
  for (const MSG& msg : duringLoad) {
    EXPECT_NE(msg.message, static_cast<UINT>(WM_CLOSE)) << "the close ran during the import";
  }
  EXPECT_NE(loadLog.find("Compared mesh file : " + file), std::string::npos) << loadLog;
  ASSERT_NE(comparison.getCompMesh(), nullptr);
  EXPECT_EQ(pObj[0], comparison.getCompMesh());
  EXPECT_EQ(currentPage, 4);
  EXPECT_EQ(TakeQueuedCloses(NativeWindowId()).size(), 1u)
      << "the close asked for during the import was lost";
  gui_harness::Drain();
  Shot("04_the_compared_mesh");
}

// Keeping the window answering needs a copy of its frame. Without memory
// for it the window goes without answering, but the step still runs to its
// end and its outcome reaches the caller (the step's thread is never left
// running on a stack that is gone), and the next long step answers again.
TEST_F(LongSaveWindow, AStepOutlivesTheWindowRunningOutOfMemoryForItsFrame) {
  Show(Sheet(20, 15, 0));
  gui_harness::Drain();
  // Less than the window's frame (4 bytes a pixel), more than anything else
  // allocated meanwhile.
  constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4 - 1;
  const std::size_t refusedBefore = RefusedAllocations();
  bool stepEnded = false;
  std::string log;
  {
    CapturedStdout capture;
    const ThrowOnLargeAllocations noFrame(kFrameBytes);
    platform::RunLongStep([&] {
      const Clock::time_point deadline = Clock::now() + kBound;
      while (RefusedAllocations() == refusedBefore && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);
      stepEnded = true;
    });
    log = capture.Take();
  }
  EXPECT_TRUE(stepEnded);
  EXPECT_GT(RefusedAllocations(), refusedBefore) << "the window's frame never ran out of memory";
  EXPECT_NE(log.find("The window stops answering until the step ends: std::bad_alloc"), std::string::npos)
      << log;
  gui_harness::RunPass();

  std::atomic<bool> started{false}, released{false};
  const HeldStep step{[&] {
                        const Clock::time_point deadline = Clock::now() + kBound;
                        while (!started.load() && Clock::now() < deadline)
                          std::this_thread::sleep_for(kPollInterval);
                        return started.load();
                      },
                      [&] { released = true; }};
  DesktopView view;
  const xcb_window_t window = NativeWindowId();
  const QRect area = WatchedArea();
  std::thread desktop([&] { view = WatchTheStep(window, area, step, CloseMoment::kNever, true); });
  platform::RunLongStep([&] {
    started = true;
    const Clock::time_point deadline = Clock::now() + kBound;
    while (!released.load() && Clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
  });
  desktop.join();
  const bool waitCursor = WaitCursorShows();
  KeepShots(view);
  ASSERT_TRUE(view.stepRan);
  ExpectTheWindowAnswered(view, waitCursor);
}

}  // namespace

// A save whose converter takes its time, with a client from outside acting
// as the desktop while it runs: the window answers the window manager's
// ping, a part of it that another window uncovers shows the page again, the
// wait cursor shows, and a close asked for then waits until the save has
// ended and then asks the unsaved-mesh question as usual.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/spawn_service.h"
#include "platform/window.h"
#include "shell/input_state.h"
#include "shell/startup.h"
#include "support/gui_harness.h"
#include "support/temp_folder.h"
#include "window_input_fixture.h"
#include "workspace/mesh_export.h"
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
// close has something to ask about.
constexpr char kSlowConverter[] =
    "import os, sys, time\n"
    "open('converter.started', 'w').close()\n"
    "deadline = time.monotonic() + 120\n"
    "while not os.path.exists('converter.release') and time.monotonic() < deadline:\n"
    "    time.sleep(0.02)\n"
    "sys.exit(3)\n";
constexpr char kNotSavedBox[] =
    "[dialog] MessageBox | Save File | The model was not saved: the converter main.py failed (exit status "
    "3). | MB_OK|MB_ICONWARNING | IDOK";
constexpr char kCloseQuestion[] =
    "[dialog] MessageBox | Notice | The model aren't saved,Do you leave? | MB_OKCANCEL | IDCANCEL";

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

  // The close button of the window manager.
  void RequestClose(xcb_window_t window) { SendProtocol(window, deleteWindow_, XCB_CURRENT_TIME); }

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

// What the outside client saw while the converter ran.
struct DesktopView {
  bool converterRan = false;
  bool pingAnswered = false;
  bool covered = false;
  bool repainted = false;
  QImage coveredShot, repaintedShot;
};

class LongSaveWindow : public WindowInputTest {
 protected:
  void SetUp() override {
    WindowInputTest::SetUp();
    converter_ = fs::path(workFolder) / "main.py";
    if (fs::exists(converter_)) keptConverter_ = test_support::ReadFile(converter_);
    test_support::WriteFile(converter_, kSlowConverter);
    platform::InstallSpawnService(platform::MakeScriptedSpawn({"run"}));
  }
  void TearDown() override {
    platform::InstallSpawnService(nullptr);
    if (keptConverter_.empty()) {
      fs::remove(converter_);
    } else {
      test_support::WriteFile(converter_, keptConverter_);
    }
    for (const char* name : {"converter.started", "converter.release"})
      fs::remove(fs::path(workFolder) / name);
    WindowInputTest::TearDown();
  }

  // Acts as the desktop while the converter runs, then lets it end.
  static DesktopView WatchTheSave(xcb_window_t window, const QRect& area) {
    DesktopView view;
    const fs::path started = fs::path(workFolder) / "converter.started";
    const Clock::time_point deadline = Clock::now() + kBound;
    while (!fs::exists(started) && Clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
    view.converterRan = fs::exists(started);
    OutsideClient desktop;
    if (view.converterRan && desktop.Connected()) {
      view.pingAnswered = desktop.Ping(window);
      const QImage page = desktop.Grab(area);
      view.covered = desktop.Cover(area);
      view.coveredShot = desktop.Grab(area);
      desktop.Uncover();
      view.repainted = desktop.WaitUntilShows(area, page);
      view.repaintedShot = desktop.Grab(area);
      desktop.RequestClose(window);
      // The close must be on its way before the converter ends.
      desktop.Ping(window);
    }
    test_support::WriteFile(fs::path(workFolder) / "converter.release", "");
    return view;
  }

  fs::path converter_;
  std::string keptConverter_;
};

TEST_F(LongSaveWindow, AnswersTheDesktopAndHoldsACloseUntilTheSaveEnds) {
  Show(Sheet(20, 15, 0));
  isMeshSaved = false;
  gui_harness::Drain();
  Shot("01_page");
  const xcb_window_t window = static_cast<xcb_window_t>(platform::MainWindow()->NativeId());
  const QRect area(Window()->mapToGlobal(QPoint(kWidth / 4, kHeight / 4)), QSize(kWidth / 2, kHeight / 2));
  gui_harness::SetDialogAnswers({folder_.Path("model.glb") + " #6", "IDOK", "IDCANCEL"});
  gui_harness::TakeMessages();

  DesktopView view;
  std::string saveLog;
  {
    CapturedStdout log;
    std::thread desktop([&] { view = WatchTheSave(window, area); });
    ExportMesh();
    desktop.join();
    saveLog = log.Take();
  }
  // The wait cursor shown for the save stays up to the end of this pass.
  const QCursor* cursor = QGuiApplication::overrideCursor();
  const bool waitCursor = cursor != nullptr && cursor->shape() == Qt::BusyCursor;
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
  if (!view.coveredShot.isNull()) gui_harness::SaveShot(view.coveredShot, "02_covered_during_save");
  if (!view.repaintedShot.isNull()) gui_harness::SaveShot(view.repaintedShot, "03_uncovered_during_save");
  Shot("04_after_the_close_question");
  ASSERT_TRUE(view.converterRan) << saveLog;
  EXPECT_TRUE(view.pingAnswered) << "the window did not answer the ping during the save";
  EXPECT_TRUE(view.covered);
  EXPECT_TRUE(waitCursor) << "no wait cursor during the save";
  EXPECT_TRUE(view.repainted) << "the uncovered part was not drawn again during the save";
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

}  // namespace

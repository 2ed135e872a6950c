// Qt's real dialogs over the program's window: while a box or a file dialog
// runs, a combo list that closes leaves no trace on the window, and when
// the dialog closes the window shows its page again before the caller's
// next step runs (the screen is read at once, with no pass of the main
// loop), with the wait cursor up to the end of that pass.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>

#include "platform/dialog_log.h"
#include "platform/dialogs.h"
#include "shell/input_state.h"
#include "support/gui_harness.h"
#include "support/mesh_shapes.h"
#include "window_input_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDialogBound = std::chrono::seconds(30);
constexpr auto kTickInterval = std::chrono::milliseconds(20);
// A repainted area matches the page up to the odd pixel a 16-bit surface
// rounds differently.
constexpr int kPixelTolerance = 8;
constexpr int kStrayPixels = 20;

// The screen as the X server holds it now.
QImage Screen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of area (screen coordinates) where a and b differ by more than
// the tolerance in a channel.
int Changed(const QImage& a, const QImage& b, const QRect& area) {
  const QRect inside = area & a.rect() & b.rect();
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > kPixelTolerance ||
          std::abs(qGreen(p) - qGreen(q)) > kPixelTolerance ||
          std::abs(qBlue(p) - qBlue(q)) > kPixelTolerance) {
        ++count;
      }
    }
  }
  return count;
}

QRect Frame(const QWidget* widget) { return widget->frameGeometry(); }

// Drives the dialog that a call opens from a timer on the main thread's
// nested event loop: steps run in order, each once its condition holds.
// Showing a dialog can process events before exec() enters its loop; a
// dialog closed then would leave exec() waiting, so nothing acts before.
class DialogDriver {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  explicit DialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(static_cast<int>(kTickInterval.count()));
  }
  bool Finished() const { return next_ == steps_.size(); }
  bool TimedOut() const { return timedOut_; }

 private:
  void Tick() {
    if (Finished()) return;
    if (Clock::now() > deadline_) {
      // A dialog that never showed as expected must not hold the test.
      timedOut_ = true;
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    if (QThread::currentThread()->loopLevel() <= loopLevel_ || !steps_[next_].ready()) return;
    steps_[next_++].act();
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  bool timedOut_ = false;
  const int loopLevel_ = QThread::currentThread()->loopLevel();
  Clock::time_point deadline_ = Clock::now() + kDialogBound;
  QTimer timer_;
};

// The modal dialog once it is on the screen.
QWidget* ShownDialog() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal->isVisible() && modal->windowHandle() != nullptr &&
                 modal->windowHandle()->isExposed()
             ? modal
             : nullptr;
}

class DialogBackdropWindow : public WindowInputTest {
 protected:
  void SetUp() override {
    WindowInputTest::SetUp();
    platform::InstallDialogService(platform::MakeQtDialogs());
    Show(Sheet(20, 15, 0));
    gui_harness::RunPass();
    gui_harness::RunPass();
    page_ = Screen();
    window_ = QRect(Window()->mapToGlobal(QPoint(0, 0)), Window()->size());
  }
  void TearDown() override {
    gui_harness::SetDialogAnswers({});  // the scripted dialogs again
    WindowInputTest::TearDown();
  }

  // After the call returned, before any pass: the window shows the page
  // where the dialog was, and the wait cursor is up until the pass ends.
  void ExpectCleanAfterClose(const QRect& dialog) {
    const QImage after = Screen();
    gui_harness::SaveShot(after, "03_dialog_closed_step_running");
    const QRect over = dialog & window_;
    ASSERT_FALSE(over.isEmpty()) << "the dialog stood over the window";
    EXPECT_LE(Changed(after, page_, over), kStrayPixels) << "a trace of the closed dialog";
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "no wait cursor during the step";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    gui_harness::RunPass();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor outlived the pass";
  }

  QImage page_;
  QRect window_;
};

TEST_F(DialogBackdropWindow, AClosedMessageBoxLeavesNoTraceDuringTheNextStep) {
  gui_harness::SaveShot(page_, "01_page");
  QRect dialog;
  DialogDriver driver({{[] { return ShownDialog() != nullptr; },
                        [&] {
                          QWidget* box = ShownDialog();
                          dialog = Frame(box);
                          const QImage open = Screen();
                          gui_harness::SaveShot(open, "02_box_open");
                          EXPECT_GT(Changed(open, page_, dialog & window_), 1000) << "the box was drawn";
                          static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
                        }}});
  const int answer = platform::MessageBox(std::string("The model aren't saved,Do you leave?"),
                                          std::string("Notice"), MB_OKCANCEL);
  ASSERT_TRUE(driver.Finished());
  ASSERT_FALSE(driver.TimedOut());
  EXPECT_EQ(answer, IDOK);
  ExpectCleanAfterClose(dialog);
}

// The save dialog as the export opens it; its type list drops down over the
// window and closes again while the dialog stays.
TEST_F(DialogBackdropWindow, AFileDialogsComboListAndTheDialogLeaveNoTrace) {
  gui_harness::SaveShot(page_, "01_page");
  QRect dialog, list;
  QComboBox* types = nullptr;
  const auto listArea = [&] {
    // Only what the list covered outside the dialog: the dialog itself
    // still stands there.
    const QRegion uncovered = QRegion(list & window_) - QRegion(dialog);
    return uncovered.boundingRect();
  };
  DialogDriver driver({
      {[] { return ShownDialog() != nullptr; },
       [&] {
         QWidget* shown = ShownDialog();
         // Low on the window, so its list falls over the window below it.
         shown->move(window_.left() + 100, window_.bottom() - shown->frameGeometry().height() - 260);
         dialog = Frame(shown);
         for (QComboBox* box : shown->findChildren<QComboBox*>()) {
           if (box->count() == 6) types = box;
         }
         ASSERT_NE(types, nullptr) << "the file type list";
         types->showPopup();
       }},
      {[&] {
         return types != nullptr && types->view()->window()->isVisible() &&
                types->view()->window()->windowHandle()->isExposed();
       },
       [&] {
         list = Frame(types->view()->window());
         dialog = Frame(ShownDialog());
         gui_harness::SaveShot(Screen(), "02_type_list_open");
         types->hidePopup();
       }},
      // While the dialog stays, the window repaints what the list uncovered.
      {[&] {
         return !types->view()->window()->isVisible() && Changed(Screen(), page_, listArea()) <= kStrayPixels;
       },
       [&] {
         gui_harness::SaveShot(Screen(), "02_type_list_closed_dialog_open");
         ShownDialog()->close();
       }},
  });
  platform::FileDialogRequest request;
  request.title = "Save File";
  request.filters = {{"PLY ASCII(*.ply)", "*.ply"},  {"OBJ(*.obj)", "*.obj"},
                     {"STL ASCII(*.stl)", "*.stl"},  {"PLY BINARY(*.ply)", "*.ply"},
                     {"STL BINARY(*.stl)", "*.stl"}, {"GLB(*.glb)", "*.glb"}};
  request.defaultExtension = "ply";
  request.initialPath = folder_.Path().string();
  const std::string chosen = platform::Dialogs().SaveFile(request);
  EXPECT_TRUE(chosen.empty());
  ASSERT_FALSE(driver.TimedOut()) << "the list or its repaint never came";
  ASSERT_TRUE(driver.Finished());
  EXPECT_FALSE(listArea().isEmpty()) << "the list fell over the window";
  ExpectCleanAfterClose(dialog);
}

}  // namespace

// The dialogs on the display: Qt's boxes, file dialogs and menu answer with
// the program's codes, also when asked from another thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/dialog_log.h"
#include "platform/dialogs.h"
#include "support/gui_harness.h"
#include "support/program_state_guard.h"

namespace {

namespace fs = std::filesystem;

// Acts on the next modal dialog or popup menu as soon as it shows and runs
// its own event loop. Showing a dialog can process events before exec()
// enters that loop; a dialog closed then is hidden while exec() still waits.
void WhenShown(std::function<void(QWidget*)> act, int loopLevel = QThread::currentThread()->loopLevel()) {
  QTimer::singleShot(10, [act, loopLevel] {
    QWidget* shown = QApplication::activeModalWidget();
    if (shown == nullptr) {
      shown = QApplication::activePopupWidget();
    }
    if (shown == nullptr || !shown->isVisible() || QThread::currentThread()->loopLevel() <= loopLevel) {
      WhenShown(act, loopLevel);
      return;
    }
    act(shown);
  });
}

void ClickButton(QWidget* widget, QMessageBox::StandardButton which) {
  auto* box = qobject_cast<QMessageBox*>(widget);
  ASSERT_NE(box, nullptr);
  box->button(which)->click();
}

class QtDialogs : public ProgramStateTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gui_harness::Start()); }
  void SetUp() override { dialogs_ = platform::MakeQtDialogs(); }
  std::unique_ptr<platform::DialogService> dialogs_;
};

TEST_F(QtDialogs, BoxesAnswerWithTheButtonPressed) {
  QString shownText, shownTitle;
  QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
  WhenShown([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    shownText = box->text();
    shownTitle = box->windowTitle();
    shownIcon = box->icon();
    ClickButton(widget, QMessageBox::Cancel);
  });
  EXPECT_EQ(dialogs_->MessageBox("尚未儲存已修改的模型,確定離開?", "注意", MB_OKCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  EXPECT_EQ(shownText.toStdString(), "尚未儲存已修改的模型,確定離開?");
  EXPECT_EQ(shownTitle.toStdString(), "注意");
  EXPECT_EQ(shownIcon, QMessageBox::Question);

  WhenShown([](QWidget* widget) { ClickButton(widget, QMessageBox::Ok); });
  EXPECT_EQ(dialogs_->MessageBox("Leave?", "Notice", MB_OKCANCEL), IDOK);

  // Escape closes a box: OK for a box with only OK, Cancel otherwise.
  WhenShown([](QWidget* widget) { QTest::keyClick(widget, Qt::Key_Escape); });
  EXPECT_EQ(dialogs_->MessageBox("Done", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
  WhenShown([](QWidget* widget) { QTest::keyClick(widget, Qt::Key_Escape); });
  EXPECT_EQ(dialogs_->MessageBox("Leave?", "Notice", MB_OKCANCEL), IDCANCEL);
}

TEST_F(QtDialogs, ABoxAskedOnAnotherThreadIsShownByTheMainThread) {
  std::atomic<bool> shownOnMainThread{false};
  WhenShown([&](QWidget* widget) {
    shownOnMainThread = widget->thread() == QApplication::instance()->thread();
    ClickButton(widget, QMessageBox::Cancel);
  });
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  std::thread asker([&] {
    answer = dialogs_->MessageBox("ScannerProcess::Init() Error", "Error", MB_OKCANCEL);
    done = true;
  });
  gui_harness::RunPassesUntil([&] { return done.load(); });
  asker.join();
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_TRUE(shownOnMainThread);
}

TEST_F(QtDialogs, FileDialogsReturnFullPathsAndTheFilterChosen) {
  const fs::path folder = fs::temp_directory_path() / ("qt_dialogs_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "part.obj") << "v 0 0 0\n";
  const fs::path before = fs::current_path();

  platform::FileDialogRequest open;
  open.title = "Open";
  open.filters = {{"PLY", "*.ply"}, {"OBJ", "*.obj"}};
  open.mustExist = true;
  open.initialPath = folder.string();
  WhenShown([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->selectNameFilter(dialog->nameFilters()[1]);
    // The whole path: the dialog may still be reading its folder, and a bare
    // name it cannot find there would raise a warning box nobody answers.
    dialog->selectFile((folder / "part.obj").string().c_str());
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name like the button
  });
  EXPECT_EQ(dialogs_->OpenFile(open), (folder / "part.obj").string());
  EXPECT_EQ(open.filterIndex, 2);

  platform::FileDialogRequest save;
  save.title = "Save";
  save.filters = {{"PLY", "*.ply"}};
  save.defaultExtension = "ply";
  save.initialPath = folder.string();
  WhenShown([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->selectFile((folder / "scan").string().c_str());
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name like the button
  });
  EXPECT_EQ(dialogs_->SaveFile(save), (folder / "scan.ply").string());

  // The suffix of a name typed without one follows the filter chosen.
  save.filters = {{"PLY", "*.ply"}, {"GLB", "*.glb"}};
  WhenShown([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->selectNameFilter(dialog->nameFilters()[1]);
    // What the dialog tells when the user picks the filter from its list.
    emit dialog->filterSelected(dialog->nameFilters()[1]);
    dialog->selectFile((folder / "scan").string().c_str());
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(dialogs_->SaveFile(save), (folder / "scan.glb").string());
  EXPECT_EQ(save.filterIndex, 2);

  WhenShown([](QWidget* widget) { qobject_cast<QFileDialog*>(widget)->reject(); });
  EXPECT_EQ(dialogs_->OpenFile(open), "");
  EXPECT_EQ(fs::current_path(), before);
  fs::remove_all(folder);
}

TEST_F(QtDialogs, PopupMenuPostsTheChosenCommand) {
  gui_harness::Drain();
  gui_harness::TakeMessages();
  platform::InstallDialogService(platform::MakeQtDialogs());
  const std::vector<platform::MenuItem> items = {
      {"Scale", 0, true, false, {{"Rainbow", 40012, false, true, {}}}},
      {"", 0, false, false, {}},
      {"Load", 40011, false, false, {}},
      {"Reset", 32788, false, true, {}},
  };
  bool statesShown = false;
  WhenShown([&](QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    statesShown = !actions[0]->isEnabled() && actions[0]->menu() != nullptr && actions[1]->isSeparator() &&
                  actions[2]->isEnabled() && !actions[2]->isChecked() && actions[3]->isChecked();
    // The first enabled item is Load.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  platform::TrackPopupMenu(items);
  EXPECT_TRUE(statesShown);
  gui_harness::Drain();
  // The menu takes the focus for a while (WM_ACTIVATE); one command follows.
  std::vector<WPARAM> commands;
  for (const MSG& msg : gui_harness::TakeMessages()) {
    if (msg.message == WM_COMMAND) {
      commands.push_back(msg.wParam);
    }
  }
  EXPECT_EQ(commands, std::vector<WPARAM>{40011});
  gui_harness::SetDialogAnswers({});  // back to the scripted dialogs
}

}  // namespace

// Dialogs on the display, with Qt's widgets. A dialog asked for on another
// thread is shown by the main thread, the caller waiting for its answer.
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QThread>

#include "platform/dialog_backdrop.h"
#include "platform/dialog_log.h"

namespace platform {
namespace {

// Runs a modal dialog on the main thread, the main window kept clean behind
// it.
template <typename Result, typename Function>
Result OnMainThread(Function function) {
  // The backdrop lives exactly as long as the dialog call, so the main window behind the dialog
  // stays drawn while the dialog is up and stops being drawn after it closes.
  const auto modal = [&function] {
    DialogBackdrop backdrop;
    return function();
  };
  // A caller already on the main thread runs the dialog directly, because a blocking queued call
  // to its own thread would wait on itself forever.
  if (QThread::currentThread() == qApp->thread()) {
    return modal();
  }
  // Result is value-initialized, so an int answer starts at 0 and a path starts empty. The calling
  // thread then blocks until the main thread's event loop has run the dialog and written its
  // return value here.
  Result result{};
  QMetaObject::invokeMethod(qApp, modal, Qt::BlockingQueuedConnection, &result);
  return result;
}

QMessageBox::Icon BoxIcon(UINT flags) {
  // Only the icon bits are looked at. For example, MB_YESNO | MB_ICONQUESTION is 0x24, which masks
  // to 0x20 and gives Question.
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int ShowBox(const std::string& text, const std::string& caption, UINT flags) {
  QMessageBox box(BoxIcon(flags), QString::fromStdString(caption), QString::fromStdString(text));
  // The escape button makes Esc give Cancel or No, the same answer as declining.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    default:
      // Any other outcome becomes IDOK for a plain OK box and IDCANCEL for the other kinds.
      return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
  }
}

QStringList NameFilters(const FileDialogRequest& request) {
  QStringList filters;
  for (const auto& [description, patterns] : request.filters) {
    // Qt separates patterns with spaces. For example, {"Images", "*.png;*.jpg"} becomes "Images
    // (*.png *.jpg)".
    filters << QString::fromStdString(description) + " (" +
                   QString::fromStdString(patterns).replace(';', ' ') + ")";
  }
  return filters;
}

std::string ShowFileDialog(FileDialogRequest& request, bool save) {
  QFileDialog dialog(nullptr, QString::fromStdString(request.title),
                     QString::fromStdString(request.initialPath));
  // Qt's own dialog: the same on every desktop, and it leaves the current
  // directory alone.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving, or opening a name that need not exist, accepts any name; otherwise only an existing
  // file can be chosen.
  dialog.setFileMode(save || !request.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  const QStringList filters = NameFilters(request);
  dialog.setNameFilters(filters);
  // filterIndex is 1-based, as it is written back below. An index of 0 or past the end keeps Qt's
  // default choice, the first filter.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  }
  // The suffix added to a name typed without one follows the chosen filter.
  const auto followFilter = [&](const QString& filter) {
    FileDialogRequest chosen = request;
    // indexOf gives -1 for an unknown filter, so chosen.filterIndex becomes 0.
    chosen.filterIndex = filters.indexOf(filter) + 1;
    dialog.setDefaultSuffix(QString::fromStdString(AppendedExtension(chosen)));
  };
  followFilter(dialog.selectedNameFilter());
  QObject::connect(&dialog, &QFileDialog::filterSelected, followFilter);
  // When the dialog is cancelled or nothing is selected, the result is an empty string and
  // request.filterIndex is left as it came in.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  // On success the caller learns which filter was last chosen, as a 1-based index.
  request.filterIndex = filters.indexOf(dialog.selectedNameFilter()) + 1;
  return QFileInfo(dialog.selectedFiles().front()).absoluteFilePath().toStdString();
}

void AddItems(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    // An item with no text, id 0 and no submenu is a separator.
    if (item.text.empty() && item.id == 0 && item.submenu.empty()) {
      menu.addSeparator();
      continue;
    }
    if (!item.submenu.empty()) {
      // The submenu belongs to menu, and its items are added recursively.
      QMenu* submenu = menu.addMenu(QString::fromStdString(item.text));
      submenu->setEnabled(!item.disabled);
      AddItems(*submenu, item.submenu);
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(item.text));
    action->setData(item.id);
    action->setEnabled(!item.disabled);
    // Only a checked item is made checkable; unchecked items stay plain actions with no check
    // mark.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
  }
}

unsigned ShowMenu(const std::vector<MenuItem>& items) {
  QMenu menu;
  AddItems(menu, items);
  // The menu opens above the mouse, its bottom-left corner at the pointer.
  const QPoint at = QCursor::pos() - QPoint(0, menu.sizeHint().height());
  QAction* chosen = menu.exec(at);
  // A dismissed menu gives 0, so 0 also means "no choice" to the caller.
  return chosen != nullptr ? chosen->data().toUInt() : 0;
}

class QtDialogs : public DialogService {
 public:
  int MessageBox(const std::string& text, const std::string& caption, UINT flags) override {
    // The lambda's references stay valid because the caller blocks until the dialog returns.
    return OnMainThread<int>([&] { return ShowBox(text, caption, flags); });
  }
  std::string OpenFile(FileDialogRequest& request) override {
    return OnMainThread<std::string>([&] { return ShowFileDialog(request, false); });
  }
  std::string SaveFile(FileDialogRequest& request) override {
    return OnMainThread<std::string>([&] { return ShowFileDialog(request, true); });
  }
  unsigned PopupMenu(const std::vector<MenuItem>& items) override {
    return OnMainThread<unsigned>([&] { return ShowMenu(items); });
  }
};

}  // namespace

std::unique_ptr<DialogService> MakeQtDialogs() { return std::make_unique<QtDialogs>(); }

}  // namespace platform

/*
 * Holds the one installed dialog service and routes the program's boxes and popup menu through it.
 * On first use, Dialogs() picks the service from the environment, a display or neither. Wide texts
 * are converted to UTF-8 before they reach the service.
 */
#include "platform/dialogs.h"

#include <QString>
#include <cstdlib>
#include <mutex>

#include "platform/dialog_log.h"
#include "platform/display.h"
#include "platform/messages.h"

namespace platform {
namespace {

// Chosen once (main thread, before other threads start); read from any.
std::unique_ptr<DialogService> service;

}  // namespace

void InstallDialogService() {
  const char* script = std::getenv(kDialogScriptVariable);
  // An empty variable counts as unset.
  if (script != nullptr && *script != '\0') {
    service = MakeScriptedDialogs(script);
  } else if (HasDisplay()) {
    service = MakeQtDialogs();
  } else {
    service = MakeLogOnlyDialogs();
  }
}

void InstallDialogService(std::unique_ptr<DialogService> newService) { service = std::move(newService); }

DialogService& Dialogs() {
  // A service installed earlier, such as a test's, is kept.
  if (service == nullptr) {
    InstallDialogService();
  }
  return *service;
}

int MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  return Dialogs().MessageBox(text, caption, flags);
}

int MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  return Dialogs().MessageBox(ToUtf8(text), ToUtf8(caption), flags);
}

void TrackPopupMenu(const std::vector<MenuItem>& items) {
  const unsigned id = Dialogs().PopupMenu(items);
  // Zero means cancelled, so nothing is posted.
  if (id != 0) {
    PostMessage(nullptr, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  }
}

std::string AppendedExtension(const FileDialogRequest& request) {
  if (request.defaultExtension.empty()) {
    return {};
  }
  // filterIndex is 1-based; an index out of range falls back to the default extension.
  if (request.filterIndex >= 1 && static_cast<size_t>(request.filterIndex) <= request.filters.size()) {
    const std::string& patterns = request.filters[static_cast<size_t>(request.filterIndex - 1)].second;
    const std::string first = patterns.substr(0, patterns.find(';'));
    // Only the first pattern counts, and only in the plain "*.ext" form: "*.ply;*.obj" gives
    // "ply", while "*.*" has a wildcard after the dot and yields the default.
    if (first.size() > 2 && first.compare(0, 2, "*.") == 0 &&
        first.find_first_of("*?", 2) == std::string::npos) {
      return first.substr(2);
    }
  }
  return request.defaultExtension;
}

std::string ToUtf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

std::wstring FromUtf8(const std::string& text) { return QString::fromStdString(text).toStdWString(); }

}  // namespace platform

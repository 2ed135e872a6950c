#pragma once

// Message boxes, file dialogs and the popup menu, behind one interface with
// three implementations chosen once at start-up: Qt's dialogs, a scripted
// one for tests (answers read in order from the file TARVEL_DIALOG_SCRIPT
// names) and a log-only one when there is no display. The scripted and the
// log-only ones print one line on stdout per call.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32_constants.h"

namespace platform {

// An open or save dialog's request and, after the call, its results.
struct FileDialogRequest {
  std::string title;
  // (description, patterns) pairs, patterns separated by ';' ("*.ply;*.obj").
  std::vector<std::pair<std::string, std::string>> filters;
  // Without it nothing is appended; with it a name typed without extension
  // gets the extension of the selected filter (its first pattern "*.ext"),
  // or this one when that filter names none (such as "*.*"). No dot here.
  std::string defaultExtension;
  int filterIndex = 1;           // 1-based: chosen before the call, the user's choice after it
  bool mustExist = false;        // open: only existing files
  bool overwritePrompt = false;  // save: ask before replacing a file
  std::string initialPath;       // folder or file to start in; empty: the current directory
};

// One popup menu entry: a command, a separator or a submenu.
struct MenuItem {
  std::string text;  // UTF-8; empty with id 0 and no submenu: a separator
  unsigned id = 0;   // WM_COMMAND id when chosen
  bool disabled = false;
  bool checked = false;
  std::vector<MenuItem> submenu;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // A modal box with the MB_ buttons and icon of flags; returns IDOK,
  // IDCANCEL, IDYES or IDNO. Texts are UTF-8.
  virtual int MessageBox(const std::string& text, const std::string& caption, UINT flags) = 0;
  // The full path of the chosen file, empty when cancelled; the current
  // directory stays unchanged.
  virtual std::string OpenFile(FileDialogRequest& request) = 0;
  virtual std::string SaveFile(FileDialogRequest& request) = 0;
  // Shows the menu with its bottom-left corner at the mouse and waits for a
  // choice; returns the chosen id or 0.
  virtual unsigned PopupMenu(const std::vector<MenuItem>& items) = 0;
};

// The environment variable naming the scripted dialogs' answer file: one
// answer per line, taken in order ("IDOK", "IDCANCEL", "IDYES", "IDNO", a
// path for a file dialog with an optional " #<filter index>", a menu id, or
// "cancel"); a call past the last line answers as cancelled.
constexpr const char* kDialogScriptVariable = "TARVEL_DIALOG_SCRIPT";

// Chooses the implementation once: scripted when TARVEL_DIALOG_SCRIPT is set,
// else Qt's with a display, else log-only.
void InstallDialogService();
// Installs a given implementation (tests).
void InstallDialogService(std::unique_ptr<DialogService> service);
// The installed implementation (InstallDialogService() on first use).
DialogService& Dialogs();

// Boxes as the program's code raises them, UTF-8 or wide texts.
int MessageBox(const std::string& text, const std::string& caption, UINT flags);
int MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags);

// Shows items at the mouse and posts the choice to the main window as
// WM_COMMAND (the id in the low word); nothing when cancelled.
void TrackPopupMenu(const std::vector<MenuItem>& items);

// The extension a file dialog appends to a name typed without one, by the
// rule of FileDialogRequest::defaultExtension; empty: none.
std::string AppendedExtension(const FileDialogRequest& request);

// UTF-8 and wide text conversions (wide = UTF-32 on this platform).
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

}  // namespace platform

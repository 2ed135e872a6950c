#pragma once

// The stdout lines of the scripted and the log-only dialogs: one line per
// call, fields separated by " | ", line breaks in texts written as \n.
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform {

// "MB_OKCANCEL|MB_ICONINFORMATION" for flags.
std::string DescribeBoxFlags(UINT flags);
// "IDOK", "IDCANCEL", "IDYES", "IDNO".
std::string DescribeAnswer(int answer);
// "PLY (*.ply)=*.ply;OBJ=*.obj" for the filter pairs.
std::string DescribeFilters(const FileDialogRequest& request);
// "Open(40001) Save(40002)[disabled] Units{mm(1)[checked] -}" for items.
std::string DescribeMenu(const std::vector<MenuItem>& items);

// Writes "[dialog] kind | field | field ..." and a line feed to stdout.
void LogDialogLine(const std::string& kind, const std::vector<std::string>& fields);

// The services that answer without asking anyone.
std::unique_ptr<DialogService> MakeScriptedDialogs(const std::string& scriptPath);
std::unique_ptr<DialogService> MakeLogOnlyDialogs();
std::unique_ptr<DialogService> MakeQtDialogs();

}  // namespace platform

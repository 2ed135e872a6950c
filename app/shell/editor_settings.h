#pragma once

#include <string>

namespace ulvo {
class XmlParser3D;
}

// The values under <Editor> in set_edit.xml, with their start values. Read
// once at start-up; the pages change the saved ones on the main thread.
struct EditorSettings {
  bool CheckSurface = true;
  bool CheckLight = true;
  bool CheckColor = true;
  int PenSize = 10;  // brush radius in pixels
  int FillHoleSize = 100000;
  int SizeMode = 2;  // 0 "default", 1 "small", 2 "medium", 3 "large"
  int ViewMode = 0;
  int ResolutionMode = 0;  // 0 "1280x720", 1 "640x480"; never saved
  int LanguageIndex = 0;   // 0 English, 1 Traditional Chinese
  bool CheckLine = false;
  bool CheckPoint = false;
  bool CheckWorldPlan = false;
  bool BoundingBox = false;
  bool BuzzerActive = false;
  bool DoNotRemindMe = false;  // skips the user guide at start
  bool RemindScan = false;
  int SmoothTimes = 0;  // start knob position of the Smooth slider
  // The last four are read but never saved: only editing the file changes them.
  float MeshComparisonICP = 0;  // minimum RMS decrease of the comparison ICP
  int MeshComparisonSampling = 0;
  int ScanPointZNear = 0;
  int ScanPointZFar = 0;
};

// The process-wide settings ("Editor.ViewMode" is Editor.ViewMode).
extern EditorSettings Editor;
// The parser holding the settings tree as read, written back by saves.
extern ulvo::XmlParser3D* settingsParser;

// Largest set_edit.xml read; the real file is under 1 KiB.
constexpr long kMaxSettingsFileBytes = 1 << 20;

// Reads path into parser and the 21 settings from it, in the file's fixed
// read order, each stored as soon as it is read. Returns false at the first
// missing or malformed setting after printing the reader's error on stdout;
// reason, when given, then says for the user what is wrong (the key and
// what its value must be). A LanguageIndex other than 0 and 1 becomes 0,
// with one line on stdout.
bool ReadEditorSettings(ulvo::XmlParser3D& parser, const std::string& path, EditorSettings& settings,
                        std::string* reason = nullptr);

// Puts the 16 saved settings into parser's tree (SmoothTimes from knobX,
// SizeMode as the index of sizeModeName) and writes the tree to path by way
// of a temporary file. Nothing is written when the 16 values equal those of
// the last successful write or of the file as read. A failed write keeps the
// old file, prints one line and returns false; it never throws.
bool WriteEditorSettings(ulvo::XmlParser3D& parser, const std::string& path, const EditorSettings& settings,
                         int knobX, const std::string& sizeModeName);

// Reads <workFolder>/set_edit.xml into Editor through settingsParser; on any
// error shows the configuration box with the reason and ends the process
// with status 1.
void LoadEditorSettings();
// Writes Editor to <workFolder>/set_edit.xml (see WriteEditorSettings).
void SaveEditorSettings();

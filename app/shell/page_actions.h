#pragma once

// Everything the page buttons reach outside their own logic: the scan device
// and its cells, the meshes and their history, the settings, the window
// procedure, the swap, the pause, the message box, the cursor and the
// drawing of single images and texts. InstallPageActions fills the table
// with the real functions at start; tests replace members with recorders,
// so the page logic runs without camera, window, dialogs or files.
//
// A member left null does nothing (a getter answers false or 0): the
// operations of the scan device are set only once the workspace provides
// them (through workspaceOperations). Main thread only.
#include <GL/gl.h>

#include <string>

#include "drawing_2d.h"
#include "platform/messages.h"

struct PageActions {
  // Scan device and scanner thread. The offline scan moves to the edit page
  // itself when it succeeds.
  void (*runOfflineScan)() = nullptr;
  void (*startScannerThread)() = nullptr;
  void (*switchSizeMode)(const std::string& sizeMode) = nullptr;
  void (*switchResolution)(const std::string& resolution) = nullptr;
  void (*stopScanning)() = nullptr;
  // Cells of the scan device and the scanner thread.
  void (*setScanning)(bool scanning) = nullptr;
  bool (*isCameraReady)() = nullptr;
  void (*setDistanceIndicatorState)(int state) = nullptr;
  int (*deviceFrameWidth)() = nullptr;       // width of the open device's frames, 0 without one
  bool (*cameraStoppedSending)() = nullptr;  // a frame grab of the open device failed

  // Meshes, history files, settings and language.
  void (*deleteAllMeshes)() = nullptr;
  void (*clearMeshHistoryFiles)() = nullptr;
  void (*saveEditorSettings)() = nullptr;
  void (*applyGuiLanguage)() = nullptr;
  // Popup resets of the page drawing: the edit page's three popups (and the
  // current tool), the index page's Language and About popups.
  void (*resetPopupButtons)() = nullptr;
  void (*closeLanguageAboutPopups)() = nullptr;

  // The window: a message handled at once by the window procedure, the
  // back buffer shown in the middle of a frame, a pause, a modal box
  // (answers IDOK, IDCANCEL, ...), the mouse cursor (an IDC_ id or 220, the
  // brush ring) and the busy cursor.
  void (*sendMessage)(UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  void (*swapBuffers)() = nullptr;
  void (*sleepMilliseconds)(int milliseconds) = nullptr;
  int (*messageBox)(const std::wstring& text, const std::wstring& caption, UINT flags) = nullptr;
  void (*setCursorResource)(unsigned cursorId) = nullptr;
  void (*setWaitCursor)() = nullptr;

  // Drawing in the layer "image" (quads, origin bottom left) and "text"
  // (positions, origin top left), black texts in uiFontFace.
  void (*drawImage)(GLuint texture, const QuadRect& quad, int depth) = nullptr;
  void (*drawImageWithCursor)(GLuint texture, const QuadRect& quad, int depth, int cursorType,
                              float radius) = nullptr;
  void (*drawText)(const std::wstring& text, int fontHeight, int fontWeight, float x, float y,
                   float depth) = nullptr;
};

extern PageActions pageActions;

// Fills pageActions with the program's functions: the shell's own directly,
// the scan device's through workspaceOperations (looked up at each call, so
// the order of the two installations does not matter).
void InstallPageActions();

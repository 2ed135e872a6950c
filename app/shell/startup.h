#pragma once

// The program's entry and its start-up: the camera probe, the configuration,
// the window with its OpenGL context and fixed GL state, and the process
// services every other part calls.
#include <GL/gl.h>

#include <functional>
#include <string>

#include "platform/fonts.h"
#include "platform/messages.h"

// The program's main: opens the display, installs the dialogs, runs
// RunApplication inside the one handler for escaping exceptions (the text on
// stderr, one key from stdin when stdin is a terminal, status 1).
int RunMain(int argc, char** argv);

// Chooses the dialogs (platform/dialogs.h) and routes libtarvel3d's message
// boxes to them.
void InstallDialogs();

// The whole run: start-up, then the message loop. Start-up failures end the
// process with status 1 through TerminateSelf; returns only if the loop ends
// (the wParam of WM_QUIT).
int RunApplication(int argc, char** argv);

// The first start-up step: the program claims its work folder (the current
// directory) for as long as it runs, before anything there is read,
// cleaned or written. Another program holding it: a box that names the
// folder, and the process ends with status 1, having touched nothing. A
// folder where no lock can be taken is logged and used unguarded.
void ClaimWorkFolder();
// Start-up steps 1-3: the text table and the camera probe. A missing camera,
// or a camera.json that cannot be read (the reason added to the text), shows
// the camera-missing box and ends the process with status 1.
void ProbeCamera();
// Start-up steps after the configuration: the window (client iWidth x
// iHeight) with its icon, its context, the GUI resources in the chosen
// language, the fixed GL state, the GUI thread, the arrow cursor, the window
// shown. A failure (also a resource_en.bin that cannot be read) shows its
// box and ends the process with status 1.
void CreateMainWindow();

// Fixed OpenGL state and the bitmap-font lists of the axis letters; 1.
int InitGL();
// Releases the window and its context.
void KillGLWindow();

// Ends the process at once with status (0: the normal close; 1: a start-up
// failure) after flushing the standard streams; no destructors run.
int TerminateSelf(int status = 0);
// Runs routine on a thread of its own that is never joined.
void StartThread(std::function<void()> routine);
// The cursor: IDC_ARROW, IDC_SIZEALL, IDC_WAIT or the brush ring
// kBrushCursorPicture (applied at once); any other id shows the arrow.
void SetCursorResource(unsigned cursorId);
// The busy cursor, for a command that blocks the main thread.
void SetWaitCursor();
// Writes the current directory into path (512 bytes), logs it, returns path.
const char* SetWorkingDirectory(char path[512]);

// Process-wide cells of the start-up (main thread).
extern std::string cameraDeviceName;            // the device name the probe reported
extern char workFolder[512];                    // the folder the program works in
extern int appRunning;                          // 1 while the loop runs
extern HWND mainWindow;                         // the window, null before it exists
extern platform::DeviceContext* deviceContext;  // the window's device context
extern unsigned currentCursor;                  // the cursor id last set
extern GLuint fontListBase;                     // first of 96 lists: characters 32..127

#pragma once

// The in-process GUI harness: the program's real window, made once per test
// program on the test run's X server, driven one main-loop pass at a time.
// Tests send real Qt input events to NativeWindow() (Qt Test), run passes,
// watch the messages the window procedure got, and read frames back.
#include <QImage>
#include <QWindow>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace gui_harness {

// Opens the display and makes the window as start-up does (client width =
// the desktop's right edge, height = iHeight; the GUI resources, the
// language, the fixed GL state and the running layout thread, which a test
// that sets hover flags or button states itself stops with
// StopGuiStateThread), in a fresh work folder that holds the run tree's
// configuration and image packs. beforeWindow (optional) runs once, after
// the settings are read and before the window exists: a test program sets
// the Editor settings its start-up should see there. Dialogs are scripted:
// every box is answered from SetDialogAnswers (none: cancelled) and logged on
// stdout. Idempotent; false (with a test failure) when there is no display.
bool Start(const std::function<void()>& beforeWindow = {});

// What the window's start-up wrote on stdout.
const std::string& StartUpLog();

// Makes width x height the window's fixed client size (as start-up does
// with its own) and runs passes until
// the window procedure has taken the size (iWidth, iHeight); false when it
// has not within a minute.
bool ResizeClient(int width, int height);

// The Qt window behind the program's window, for Qt Test's event functions.
QWindow* NativeWindow();

// Answers for the next dialogs, in order (see platform/dialogs.h).
void SetDialogAnswers(const std::vector<std::string>& answers);

// One pass of the main loop.
void RunPass();
// Runs passes until condition() holds or bound passes; returns whether it
// held. *passes (optional) receives the number of passes run.
bool RunPassesUntil(const std::function<bool()>& condition,
                    std::chrono::milliseconds bound = std::chrono::seconds(60), int* passes = nullptr);
// Runs passes until the message queue is empty.
void Drain();

// The messages dispatched to the window procedure since the last call,
// without the WM_PAINT of idle passes.
std::vector<MSG> TakeMessages();

// Draws one frame, reads it back (top row first) and swaps.
QImage ReadFrame();
// The back buffer's bottom-left width x height pixels, top row first.
QImage ReadBackBuffer(int width, int height);

// A texture's level 0 as uploaded: B, G, R, A, row 0 first; 0 x 0 for the
// name 0. Leaves no texture bound.
struct TextureImage {
  int width = 0, height = 0;
  std::vector<unsigned char> bgra;
};
TextureImage ReadTexture(unsigned texture);
// Saves image as <build>/gui-shots/<test name>/<step>.png.
void SaveShot(const QImage& image, const std::string& step);

}  // namespace gui_harness

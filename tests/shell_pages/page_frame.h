#pragma once

// One frame of the pages as the compositor draws them, without the 3D view,
// for the page tests: a window-size "image" and "text" layer (start-up fixes
// "text" to the window it expects, here the test's), the grey clear colour,
// the pages in the compositor's order.
#include <GL/gl.h>

#include "device_frame.h"
#include "drawing_2d.h"
#include "editor_settings.h"
#include "page_buttons.h"
#include "page_drawing.h"
#include "tarvel3d.h"

enum class PageButtonLooks { kLeftOut, kDrawn };

// Draws into the back buffer; the caller reads it back.
inline void DrawPagesFrame(PageButtonLooks buttons) {
  orthoBoxes["image"] = {0, static_cast<double>(iWidth), 0, static_cast<double>(iHeight), -15000, 15000};
  orthoBoxes["text"] = orthoBoxes["image"];
  glViewport(0, 0, iWidth, iHeight);
  glClearColor(0.5f, 0.5f, 0.5f, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  if (!Editor.DoNotRemindMe) DrawUserGuidePage();
  DrawIndexPage();
  DrawEditToolbar();
  DrawScanPages();
  if (buttons == PageButtonLooks::kDrawn) ProcessPageButtons();
  if (deviceFrameWidth == 1280 && Editor.RemindScan) DrawRemindScanDialog();
}

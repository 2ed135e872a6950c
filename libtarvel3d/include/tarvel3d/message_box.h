#pragma once

#include "tarvel3d/export.h"

// libtarvel3d never opens a window itself: the boxes it shows go through a
// handler the application installs. The default handler prints one line on
// stderr and answers IDOK. Texts are UTF-8.

enum : unsigned {
  kMbOk = 0x0,
  kMbIconError = 0x10,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
};

enum : int {
  kIdOk = 1,
};

typedef int (*MessageBoxHandler)(const char* text, const char* caption, unsigned flags);

// Installs handler for every later box; null restores the default.
TARVEL3D_C void SetMessageBoxHandler(MessageBoxHandler handler);

// Shows one box through the current handler and returns its answer.
TARVEL3D_C int ShowMessageBox(const char* text, const char* caption, unsigned flags);

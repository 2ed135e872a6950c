// The pictures compiled into the program: the three page backgrounds, the
// window icon and the brush cursor.
#pragma once

#include <QImage>

namespace guiart {

QImage IndexBackground(int width, int height);  // opaque RGBA, hero in the upper 55 %
QImage ScanBackground(int width, int height);   // RGB, quiet gradient with a soft vignette
QImage EditBackground(int width, int height);   // RGB, viewport gradient with a faint floor grid
QImage WindowIcon(int size);
QImage BrushCursor(int size);  // hot spot at the centre

}  // namespace guiart

#pragma once

#include <string>

#include "drawing_2d.h"
#include "platform/fonts.h"

// Bitmap texts of the GUI in the font selected into a device context.

// Selects a font of the given GDI height and weight (500 regular, 700 bold)
// and face into the window's device context; the next DrawGlText uses it.
void SetGlFont(int height, int weight, std::wstring face);

// Draws text in dc's font with its pen starting at pos (window pixels, origin
// top left: box's bottom and top are exchanged) and rgb colour, after one
// leading blank, untextured. Leaves the depth test enabled and texturing
// disabled.
void DrawGlText(platform::DeviceContext* dc, const OrthoBox& box, std::wstring text,
                const unsigned char rgb[3], float pos[3]);

// The width in pixels DrawGlText gives text in dc's font, its leading blank
// included; 0 without a device context.
int GlTextWidth(const platform::DeviceContext* dc, const std::wstring& text);

// The drawing steps every page repeats, in window pixels under the "image"
// layer. Main thread only.
#pragma once

#include <GL/gl.h>

#include <string>

#include "drawing_2d.h"

// Half the window's width and height, truncated toward zero.
struct PageFrame {
  int W, H, halfW, halfH;
};
PageFrame CurrentPageFrame();

// rect (origin bottom left) filled into quadRect, texture drawn there at
// depth, grey 255.
void DrawPageQuad(GLuint texture, const QuadRect& rect, int depth);
// The same with the marker of command's button state (1 ring, 2 disc) of
// radius around the quad's centre.
void DrawPageButton(GLuint texture, const QuadRect& rect, int depth, const std::string& command,
                    float radius);
// A black text at pos (origin top left) in layer, font height/weight in
// uiFontFace.
void DrawPageText(const char* layer, const std::wstring& text, int height, float x, float y, float depth);

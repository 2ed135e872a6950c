/*
 * Shared drawing steps for the pages: each quad is first copied into the shared quadRect and then
 * drawn from it in the "image" ortho box at full grey 255, and each text is drawn black after its
 * font is set.
 */
#include "page_quads.h"

#include "app_config.h"
#include "gl_text.h"
#include "gui_page_maps.h"
#include "startup.h"
#include "tarvel3d.h"

namespace {
constexpr int kTextWeight = 500;
constexpr unsigned char kBlack[3] = {0, 0, 0};
}  // namespace

// The halvings use integer division, so a 1023-pixel width gives halfW 511.
PageFrame CurrentPageFrame() { return {iWidth, iHeight, iWidth / 2, iHeight / 2}; }

void DrawPageQuad(GLuint texture, const QuadRect& rect, int depth) {
  *quadRect = rect;
  DrawTexturedQuad(texture, orthoBoxes.at("image"), *quadRect, 255, depth);
}

void DrawPageButton(GLuint texture, const QuadRect& rect, int depth, const std::string& command,
                    float radius) {
  *quadRect = rect;
  DrawTexturedQuadWithCursor(texture, orthoBoxes.at("image"), *quadRect, 255, depth, ReadButtonState(command),
                             radius);
}

void DrawPageText(const char* layer, const std::wstring& text, int height, float x, float y, float depth) {
  // The font is set before every text, so the height given here applies whatever font another
  // caller left current.
  SetGlFont(height, kTextWeight, uiFontFace);
  float pos[3] = {x, y, depth};
  DrawGlText(deviceContext, orthoBoxes.at(layer), text, kBlack, pos);
}

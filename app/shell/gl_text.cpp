#include "gl_text.h"

#include <GL/gl.h>

#include <utility>

#include "draw_recording.h"
#include "pixel_frame.h"
#include "startup.h"

void SetGlFont(int height, int weight, std::wstring face) {
  if (deviceContext != nullptr) deviceContext->SelectFont({height, weight, std::move(face)});
}

namespace {
// The text as drawn: one leading blank.
std::u32string ShownText(const std::wstring& text) {
  const std::wstring shown = L" " + text;
  return std::u32string(shown.begin(), shown.end());
}
}  // namespace

int GlTextWidth(const platform::DeviceContext* dc, const std::wstring& text) {
  return dc == nullptr ? 0 : platform::TextAdvance(*dc, ShownText(text));
}

void DrawGlText(platform::DeviceContext* dc, const OrthoBox& box, std::wstring text,
                const unsigned char rgb[3], float pos[3]) {
  DrawRecord record;
  record.kind = DrawKind::Text;
  record.x1 = pos[0];
  record.y1 = pos[1];
  record.depth = pos[2];
  record.colour = {rgb[0], rgb[1], rgb[2]};
  record.text = text;
  if (dc != nullptr) record.font = dc->SelectedFont();
  RecordDrawing(std::move(record));

  BeginPixelFrame(box, true);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_DEPTH_TEST);
  // Bitmap glyphs are textured like any fragment: with texturing on (as
  // start-up leaves it) the last texture would tint or hide the text.
  glDisable(GL_TEXTURE_2D);
  // The raster position latches the current colour: colour first.
  glColor3ub(rgb[0], rgb[1], rgb[2]);
  glRasterPos3f(pos[0], pos[1], pos[2]);
  if (dc != nullptr) platform::CallGlyphs(*dc, ShownText(text));
  glEnable(GL_DEPTH_TEST);
  EndPixelFrame();
}

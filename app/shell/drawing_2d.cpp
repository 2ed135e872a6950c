/*
 * Draws the GUI's 2D layer with fixed-function OpenGL. Each public function first hands a
 * DrawRecord to RecordDrawing, then pushes an orthographic projection built from an OrthoBox,
 * draws its geometry and pops the projection again. Textured quads share DrawQuadBody for their
 * state and vertices, and the cursor variant adds a circle or disc marker at the quad's centre.
 * BeginPixelFrame and EndPixelFrame must be called in pairs, because the first pushes the
 * projection matrix that the second pops.
 */
#include "drawing_2d.h"

#include <cmath>

#include "draw_recording.h"
#include "pixel_frame.h"

std::map<std::string, OrthoBox> orthoBoxes;
namespace {
QuadRect quadRectStorage;
}  // namespace
// Starts out pointing at storage owned by this file.
QuadRect* quadRect = &quadRectStorage;

namespace {

// 64 steps round the circle marker, as single-precision angles.
constexpr int kCircleSteps = 64;
// The circle marker turns 2π into 64 equal steps, each angle computed in float.
constexpr float kTwoPi = 6.283185f;
// The disc marker's rim: one vertex per degree, 0 to 360 inclusive.
constexpr int kDiscDegrees = 360;
constexpr double kPi = 3.141592653589793;

// A name glGenTextures gave but no image was loaded into samples as
// incomplete, which fixed-function GL draws as a plain white box.
bool BoundTextureHasImage() {
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  return width > 0;
}

// Steps 1 and 2 of every textured quad: texture and blending on, the quad
// with texture row 0 along y2.
void DrawQuadBody(GLuint texture, const QuadRect& rect, unsigned char grey, int z) {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBindTexture(GL_TEXTURE_2D, texture);
  // An early return still leaves texturing and blending on and the name bound, so the GL state
  // afterwards is the same whether or not anything was drawn.
  if (texture == 0 || !BoundTextureHasImage()) return;
  glBegin(GL_QUADS);
  glColor3ub(grey, grey, grey);
  // Texture t = 1 goes to y1 and t = 0 to y2, so image row 0 lies along y2 whichever way y1 and y2
  // are ordered.
  glTexCoord2f(0, 1);
  glVertex3i(rect.x1, rect.y1, z);
  glTexCoord2f(0, 0);
  glVertex3i(rect.x1, rect.y2, z);
  glTexCoord2f(1, 0);
  glVertex3i(rect.x2, rect.y2, z);
  glTexCoord2f(1, 1);
  glVertex3i(rect.x2, rect.y1, z);
  glEnd();
}

void DrawCircleMarker(int cx, int cy, int z, float radius) {
  glColor4f(0, 0, 1, 0.5f);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < kCircleSteps; ++i) {
    // For example, i = 16 gives 16 · 2π / 64 ≈ π/2, the point radius pixels above the centre in a
    // bottom-left-origin frame.
    const float angle = static_cast<float>(i) * kTwoPi * (1.0f / kCircleSteps);
    glVertex3f(cx + radius * std::cos(angle), cy + radius * std::sin(angle), static_cast<float>(z));
  }
  glEnd();
}

void DrawDiscMarker(int cx, int cy, int z, float radius) {
  glEnable(GL_BLEND);
  glColor4f(1, 0, 1, 0.5f);
  glBegin(GL_TRIANGLE_FAN);
  glVertex3i(cx, cy, z);
  // The loop stops at 360 inclusive, so the last rim vertex repeats the first and closes the fan:
  // 361 rim vertices after the centre.
  for (int degree = 0; degree <= kDiscDegrees; ++degree) {
    const double t = degree * kPi / 180;
    glVertex3d(cx + radius * std::cos(t), cy + radius * std::sin(t), z);
  }
  glEnd();
  // Blending is turned off on the way out, even though DrawQuadBody turned it on before the
  // marker.
  glDisable(GL_BLEND);
}

// The integer corners and depth are stored as floats. The grey is copied into all three channels,
// so grey 200 becomes {200, 200, 200}.
DrawRecord QuadRecord(GLuint texture, const QuadRect& rect, unsigned char grey, int z) {
  DrawRecord record;
  record.kind = DrawKind::TexturedQuad;
  record.texture = texture;
  record.x1 = static_cast<float>(rect.x1);
  record.y1 = static_cast<float>(rect.y1);
  record.x2 = static_cast<float>(rect.x2);
  record.y2 = static_cast<float>(rect.y2);
  record.depth = static_cast<float>(z);
  record.colour = {grey, grey, grey};
  return record;
}

}  // namespace

// Resets the modelview matrix and turns lighting off before the projection is replaced. topDown
// swaps bottom and top, so y grows downward. The matrix mode is left at modelview.
void BeginPixelFrame(const OrthoBox& box, bool topDown) {
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(box.left, box.right, topDown ? box.top : box.bottom, topDown ? box.bottom : box.top, box.near,
          box.far);
  glMatrixMode(GL_MODELVIEW);
}

void EndPixelFrame() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void DrawTexturedQuad(GLuint texture, const OrthoBox& box, const QuadRect& rect, unsigned char grey, int z) {
  // The record is made before any GL call, so a test sees the quad even when the texture has no
  // image and nothing is drawn.
  RecordDrawing(QuadRecord(texture, rect, grey, z));
  BeginPixelFrame(box);
  DrawQuadBody(texture, rect, grey, z);
  glDisable(GL_TEXTURE_2D);
  // Enabled only now: the quad itself is drawn with whatever depth test the
  // previous drawing left.
  glEnable(GL_DEPTH_TEST);
  EndPixelFrame();
}

void DrawTexturedQuadWithCursor(GLuint texture, const OrthoBox& box, const QuadRect& rect, unsigned char grey,
                                int z, int cursorType, float radius) {
  DrawRecord record = QuadRecord(texture, rect, grey, z);
  record.cursorType = cursorType;
  record.cursorRadius = radius;
  RecordDrawing(std::move(record));
  BeginPixelFrame(box);
  DrawQuadBody(texture, rect, grey, z);
  glDisable(GL_TEXTURE_2D);
  // The centre truncates toward zero.
  const int cx = static_cast<int>((rect.x1 + rect.x2) * 0.5);
  const int cy = static_cast<int>((rect.y1 + rect.y2) * 0.5);
  // Any other cursorType draws only the quad, while the record still keeps the value.
  if (cursorType == 1) DrawCircleMarker(cx, cy, z, radius);
  if (cursorType == 2) DrawDiscMarker(cx, cy, z, radius);
  glEnable(GL_DEPTH_TEST);
  EndPixelFrame();
}

// The new texture stays bound and blending stays enabled. Only level 0 is uploaded, and the
// GL_LINEAR minification filter lets that single level count as a complete texture without
// mipmaps.
void CreateTextureFromPixels(const void* bgra, GLuint* texture, int width, int height) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Only the x and y of p1 are read; the depth comes from p0[2].
void DrawFilledRect(const OrthoBox& box, const unsigned char rgb[3], float p0[3], float p1[2]) {
  DrawRecord record;
  record.kind = DrawKind::FilledRect;
  record.x1 = p0[0];
  record.y1 = p0[1];
  record.x2 = p1[0];
  record.y2 = p1[1];
  record.depth = p0[2];
  record.colour = {rgb[0], rgb[1], rgb[2]};
  RecordDrawing(std::move(record));
  BeginPixelFrame(box);
  // With the depth test off, the rectangle covers what is already there whatever its z.
  glDisable(GL_DEPTH_TEST);
  // A solid colour: the texture last made or bound (start-up leaves
  // texturing on) must not tint it.
  glDisable(GL_TEXTURE_2D);
  glColor3ub(rgb[0], rgb[1], rgb[2]);
  // Two triangles share the diagonal from p0 to p1: one through the corner (p0x, p1y), the other
  // through (p1x, p0y).
  glBegin(GL_TRIANGLES);
  const float z = p0[2];
  glVertex3f(p0[0], p0[1], z);
  glVertex3f(p0[0], p1[1], z);
  glVertex3f(p1[0], p1[1], z);
  glVertex3f(p0[0], p0[1], z);
  glVertex3f(p1[0], p1[1], z);
  glVertex3f(p1[0], p0[1], z);
  glEnd();
  EndPixelFrame();
}

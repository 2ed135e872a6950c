// Marks drawn over the 3D view.
#include "workspace/view_overlays.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "tarvel3d.h"

namespace {

// Window pixels under an orthographic projection, lighting and depth test
// off, polygons filled.
void BeginOverlay() {
  // The projection is pushed before it is replaced by the window-pixel box, and EndOverlay pops
  // it, so the 3D view's projection comes back after each mark.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, iWidth, 0, iHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // With the depth test off, marks show over the meshes; EndOverlay turns it on whatever it was
  // before.
  glDisable(GL_DEPTH_TEST);
}

void EndOverlay() {
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glFlush();
}

// Points at unit steps from the integer part of from towards to (either
// direction), the other coordinate fixed.
void HorizontalEdge(float from, float to, float y) {
  // Counts upward only, so from must not exceed to; e.g. from 3.7 to 6.2 gives x = 3, 4, 5, 6.
  for (float x = std::trunc(from); x <= to; x += 1) {
    glVertex2f(x, y);
  }
}

void VerticalEdge(float x, float from, float to) {
  // Steps by -1 when to is below from, so DrawSelectionRect can pass y2 to y1 in either order.
  const float step = to >= from ? 1.0f : -1.0f;
  for (float y = std::trunc(from); step > 0 ? y <= to : y >= to; y += step) {
    glVertex2f(x, y);
  }
}

}  // namespace

void DrawCrossMarker(float x, float y, int halfSize, unsigned char r, unsigned char g, unsigned char b) {
  BeginOverlay();
  glColor3ub(r, g, b);
  glBegin(GL_LINE_LOOP);
  // Consecutive vertices alternate sides of the centre, so every segment of the loop, the closing
  // one included, lies on one of the two arms; each arm reaches halfSize - 1 pixels from (x, y),
  // and halfSize 0 draws nothing.
  for (int j = 0; j < halfSize; ++j) {
    glVertex2f(x + j, y);
    glVertex2f(x - j, y);
  }
  for (int j = 0; j < halfSize; ++j) {
    glVertex2f(x, y + j);
    glVertex2f(x, y - j);
  }
  glEnd();
  EndOverlay();
}

void DrawSelectionRect(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                       unsigned char b) {
  BeginOverlay();
  glColor3ub(r, g, b);
  glBegin(GL_POINTS);
  // Sorted because HorizontalEdge only counts upward.
  const float left = std::min(x1, x2);
  const float right = std::max(x1, x2);
  HorizontalEdge(left, right, y1);
  HorizontalEdge(left, right, y2);
  VerticalEdge(x1, y2, y1);
  VerticalEdge(x2, y2, y1);
  glEnd();
  EndOverlay();
}

void DrawMeasureLine(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                     unsigned char b) {
  BeginOverlay();
  glColor3ub(r, g, b);
  glBegin(GL_LINES);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glEnd();
  EndOverlay();
}

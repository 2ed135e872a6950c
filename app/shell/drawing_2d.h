#pragma once

#include <GL/gl.h>

#include <map>
#include <string>

// The 2D layer of the GUI: textured quads, filled rectangles, markers and
// bitmap texts in window pixels under an orthographic projection. Main
// thread only, with the OpenGL context current.

// The six arguments of one glOrtho call.
struct OrthoBox {
  double left = 0, right = 0, bottom = 0, top = 0, near = 0, far = 0;
};

// A destination rectangle in window pixels, origin bottom left. The first
// image row lies along y2; x1 > x2 or y1 > y2 mirror the image.
struct QuadRect {
  int x1, y1, x2, y2;
};

// A check box of the pages; only checked is used.
struct CheckBoxState {
  bool checked = false;
};

// The projection boxes by layer: "image" and "text" are the window in
// pixels, "default" the 3D view, "axis_object" the axis gizmo.
extern std::map<std::string, OrthoBox> orthoBoxes;
// Scratch destination of the drawing functions; every caller fills it first.
extern QuadRect* quadRect;

// Draws texture on rect at depth z, modulated by grey (255 = unchanged), and
// leaves the depth test enabled. A texture name without an image draws
// nothing (the state changes still happen).
void DrawTexturedQuad(GLuint texture, const OrthoBox& box, const QuadRect& rect, unsigned char grey, int z);
// The quad, then a marker of radius pixels at its centre: cursorType 1 a
// blue circle outline, 2 a translucent magenta disc, others nothing.
void DrawTexturedQuadWithCursor(GLuint texture, const OrthoBox& box, const QuadRect& rect, unsigned char grey,
                                int z, int cursorType, float radius);
// A new texture from width x height BGRA pixels; its name goes to *texture.
// The caller keeps the pixels and the texture.
void CreateTextureFromPixels(const void* bgra, GLuint* texture, int width, int height);
// A solid rectangle between the corners p0 (x, y, z) and p1 (x, y) at depth
// p0[2], untextured. Leaves the depth test and texturing disabled.
void DrawFilledRect(const OrthoBox& box, const unsigned char rgb[3], float p0[3], float p1[2]);

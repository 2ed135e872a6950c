#pragma once

// The reference picture of the mesh slots: every corner sent with
// immediate-mode calls (colour, normal, position), the way the drawing was
// first written. Tests compare the array drawing with it pixel for pixel and
// the benchmark times both side by side. Main thread, GL context current.
#include <GL/gl.h>

#include "shell/comparison_state.h"
#include "shell/editor_settings.h"
#include "tarvel3d.h"
#include "workspace/render_buffer.h"

namespace test_support {

// Loads m (row-major 3x3) into a 4x4 and multiplies it on.
inline void ReferenceMultiply(const double m[9]) {
  const GLdouble g[16] = {m[0], m[3], m[6], 0, m[1], m[4], m[7], 0, m[2], m[5], m[8], 0, 0, 0, 0, 1};
  glMultMatrixd(g);
}

inline void ReferenceCorners(const RenderBuffer& rb, int channel, bool surface) {
  glBegin(GL_TRIANGLES);
  for (int t = 0; t < rb.triangleCount; ++t) {
    for (int c = 0; c < 3; ++c) {
      const int at = 9 * t + 3 * c;
      GLubyte rgb[3] = {rb.colours[at], rb.colours[at + 1], rb.colours[at + 2]};
      if (surface) {
        if (rb.selected[t] != 0) {
          rgb[0] = rgb[1] = 0;
          rgb[2] = 255;
        } else if (!Editor.CheckColor) {
          rgb[0] = rgb[1] = rgb[2] = 255;
        } else if (channel >= 1 && channel <= 3) {
          for (int k = 0; k < 3; ++k) {
            if (k != channel - 1) rgb[k] = 0;
          }
        }
      } else if (!(Editor.CheckColor && !Editor.CheckSurface)) {
        rgb[0] = rgb[1] = rgb[2] = 128;
      }
      glColor3ubv(rgb);
      glNormal3fv(&rb.normals[at]);
      glVertex3fv(&rb.positions[at]);
    }
  }
  glEnd();
}

inline void RenderMeshesImmediate(RenderBuffer* buffers, const OrthoBox& box, int channel, int count,
                                  const bool* visible) {
  if (count == 0) return;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(box.left, box.right, box.bottom, box.top, box.near, box.far);
  glMatrixMode(GL_MODELVIEW);
  const GLfloat noSpecular[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT, GL_SPECULAR, noSpecular);
  glMaterialf(GL_FRONT, GL_SHININESS, 0);
  glPushMatrix();
  glLoadIdentity();
  ReferenceMultiply(CameraRotate);
  for (int i = 0; i < count; ++i) {
    const RenderBuffer& rb = buffers[i];
    if (rb.triangleCount == 0 || !visible[i]) continue;
    glPushMatrix();
    glTranslatef(-Center[i][0], -Center[i][1], -Center[i][2]);
    glTranslatef(Trans[i][0], Trans[i][1], Trans[i][2]);
    glTranslatef(Pivot[0][0], Pivot[0][1], Pivot[0][2]);
    ReferenceMultiply(Roate[i]);
    glScalef(Scale[i][0], Scale[i][1], Scale[i][2]);
    glTranslatef(-Pivot[0][0], -Pivot[0][1], -Pivot[0][2]);
    if (Editor.CheckLight) glEnable(GL_LIGHTING);
    if (Editor.CheckSurface) {
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      ReferenceCorners(rb, channel, true);
    }
    if (Editor.CheckLine) {
      glEnable(GL_POLYGON_OFFSET_LINE);
      glPolygonOffset(-1, -1);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      ReferenceCorners(rb, channel, false);
      glDisable(GL_POLYGON_OFFSET_LINE);
    }
    glDisable(GL_LIGHTING);
    glPopMatrix();
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glFlush();
}

}  // namespace test_support

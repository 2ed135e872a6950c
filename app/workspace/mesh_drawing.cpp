// The meshes of the 3D view and its orientation axes.
#include "workspace/mesh_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <vector>

#include "shell/comparison_state.h"
#include "shell/editor_settings.h"
#include "shell/startup.h"
#include "tarvel3d.h"
#include "workspace/view_depth.h"

namespace {

constexpr GLubyte kSelectedBlue[3] = {0, 0, 255};
constexpr GLubyte kPlainWhite[3] = {255, 255, 255};
constexpr GLubyte kWireGrey[3] = {128, 128, 128};
constexpr float kAnchorPointSize = 10.0f;

// Multiplies the current matrix by a row-major 3x3 rotation.
void MultiplyRotation(const double m[9]) {
  const GLdouble columnMajor[16] = {m[0], m[3], m[6], 0, m[1], m[4], m[7], 0,
                                    m[2], m[5], m[8], 0, 0,    0,    0,    1};
  glMultMatrixd(columnMajor);
}

// Pushes the projection glOrtho(box) and an identity model view turned by
// rotation, with a front material that does not shine.
void BeginView(const OrthoBox& box, const double rotation[9]) {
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
  MultiplyRotation(rotation);
}

void EndView() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glFlush();
}

// Slot i's pose about slot 0's pivot, centred on its own centre.
void ApplySlotPose(int i) {
  glTranslatef(-Center[i][0], -Center[i][1], -Center[i][2]);
  glTranslatef(Trans[i][0], Trans[i][1], Trans[i][2]);
  glTranslatef(Pivot[0][0], Pivot[0][1], Pivot[0][2]);
  MultiplyRotation(Roate[i]);
  glScalef(Scale[i][0], Scale[i][1], Scale[i][2]);
  glTranslatef(-Pivot[0][0], -Pivot[0][1], -Pivot[0][2]);
}

// A slot's render buffer folded into one position, normal and colour per
// mesh vertex, drawn through the buffer's indices: the renderer then
// transforms and lights each vertex once instead of once per corner, the
// larger part of a frame of a big mesh (the corners of one vertex hold the
// same values, all copied from the mesh, so the picture is the same).
struct FoldedVertices {
  const RenderBuffer* source = nullptr;
  unsigned revision = 0;  // of source when folded; 0: nothing folded
  std::vector<GLfloat> positions;
  std::vector<GLfloat> normals;
  std::vector<GLubyte> colours;
};
FoldedVertices foldedSlots[kMeshSlots];

// Slot i's folded vertices, folded anew when rb was rebuilt since.
const FoldedVertices& FoldSlot(int i, const RenderBuffer& rb) {
  FoldedVertices& f = foldedSlots[i];
  if (f.source == &rb && f.revision == rb.revision) {
    return f;
  }
  const std::size_t corners = 3 * static_cast<std::size_t>(rb.triangleCount);
  const int vertexCount = 1 + *std::max_element(rb.indices, rb.indices + corners);
  // Resizing keeps the storage of earlier folds: no fresh pages per edit.
  f.positions.resize(3 * static_cast<std::size_t>(vertexCount));
  f.normals.resize(f.positions.size());
  f.colours.resize(f.positions.size());
  for (std::size_t k = 0; k < corners; ++k) {
    const std::size_t v = 3 * static_cast<std::size_t>(rb.indices[k]);
    std::copy_n(&rb.positions[3 * k], 3, &f.positions[v]);
    std::copy_n(&rb.normals[3 * k], 3, &f.normals[v]);
    std::copy_n(&rb.colours[3 * k], 3, &f.colours[v]);
  }
  f.source = &rb;
  f.revision = rb.revision;
  return f;
}

// Vertex colours of one channel: 1, 2, 3 keep red, green or blue alone.
const GLubyte* ChannelColours(const std::vector<GLubyte>& colours, int channel,
                              std::vector<GLubyte>* scratch) {
  if (channel < 1 || channel > 3) {
    return colours.data();
  }
  scratch->assign(colours.size(), 0);
  for (std::size_t i = channel - 1; i < colours.size(); i += 3) {
    (*scratch)[i] = colours[i];
  }
  return scratch->data();
}

// Draws triangles [first, first + count) of rb with per-vertex colours, or
// with one colour when colours is null.
void DrawTriangles(const RenderBuffer& rb, int first, int count, const GLubyte* colours,
                   const GLubyte* colour) {
  if (colours != nullptr) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_UNSIGNED_BYTE, 0, colours);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    glColor3ubv(colour);
  }
  glDrawElements(GL_TRIANGLES, 3 * count, GL_UNSIGNED_INT, rb.indices + 3 * static_cast<std::size_t>(first));
}

// The surface: runs of selected triangles in blue, the others in their
// colours (or white without Editor.CheckColor), each run in one call.
void DrawSurface(const RenderBuffer& rb, const FoldedVertices& vertices, int channel,
                 std::vector<GLubyte>* scratch) {
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const GLubyte* colours = Editor.CheckColor ? ChannelColours(vertices.colours, channel, scratch) : nullptr;
  int first = 0;
  while (first < rb.triangleCount) {
    const bool selected = rb.selected[first] != 0;
    int end = first + 1;
    while (end < rb.triangleCount && (rb.selected[end] != 0) == selected) {
      ++end;
    }
    if (selected) {
      DrawTriangles(rb, first, end - first, nullptr, kSelectedBlue);
    } else {
      DrawTriangles(rb, first, end - first, colours, kPlainWhite);
    }
    first = end;
  }
}

// The wireframe, pulled towards the viewer so it shows on the surface.
void DrawWireframe(const RenderBuffer& rb, const FoldedVertices& vertices) {
  glEnable(GL_POLYGON_OFFSET_LINE);
  glPolygonOffset(-1, -1);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  const bool vertexColours = Editor.CheckColor && !Editor.CheckSurface;
  DrawTriangles(rb, 0, rb.triangleCount, vertexColours ? vertices.colours.data() : nullptr, kWireGrey);
  glDisable(GL_POLYGON_OFFSET_LINE);
}

void DrawAnchorPoints(const std::vector<ulvo::VERTEX3F>& points, GLubyte r, GLubyte g, GLubyte b) {
  glPointSize(kAnchorPointSize);
  glBegin(GL_POINTS);
  glColor3ub(r, g, b);
  for (const ulvo::VERTEX3F& p : points) {
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  glPointSize(1);
}

void DrawSlot(int i, const RenderBuffer& rb, int channel, std::vector<GLubyte>* scratch) {
  glPushMatrix();
  ApplySlotPose(i);
  if (Editor.CheckLight) {
    glEnable(GL_LIGHTING);
  }
  const FoldedVertices& vertices = FoldSlot(i, rb);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices.positions.data());
  glNormalPointer(GL_FLOAT, 0, vertices.normals.data());
  if (Editor.CheckSurface) {
    DrawSurface(rb, vertices, channel, scratch);
  }
  if (Editor.CheckLine) {
    DrawWireframe(rb, vertices);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (i == 0) {
    DrawAnchorPoints(comparison.getAlignedPoints(), 255, 0, 0);
  } else if (i == 1) {
    DrawAnchorPoints(comparison.getReferencePoints(), 0, 255, 0);
  }
  glDisable(GL_LIGHTING);
  glPopMatrix();
}

// Axis gizmo sizes in units of its box.
constexpr double kConeRadius = 5;
constexpr double kConeHeight = 10;
constexpr int kConeSlices = 100;
constexpr float kAxisLength = 50;

void DrawAxisLabel(const char* letter, GLubyte r, GLubyte g, GLubyte b, float x, float y, float z) {
  glPushMatrix();
  glPushAttrib(GL_LIST_BIT);
  glColor3ub(r, g, b);
  glRasterPos3f(x, y, z);
  glListBase(fontListBase - 32);
  glCallLists(1, GL_UNSIGNED_BYTE, letter);
  glPopAttrib();
  glPopMatrix();
}

// A cone along +z of the current frame, moved to (x, y, z) and turned by
// angle degrees about (ax, ay, az).
void DrawAxisCone(GLUquadric* quadric, GLubyte r, GLubyte g, GLubyte b, float x, float y, float z,
                  float angle, float ax, float ay, float az) {
  glPushMatrix();
  glColor3ub(r, g, b);
  glTranslatef(x, y, z);
  glRotatef(angle, ax, ay, az);
  gluCylinder(quadric, kConeRadius, 0, kConeHeight, kConeSlices, kConeSlices);
  glPopMatrix();
}

}  // namespace

void RenderMeshes(RenderBuffer* buffers, const OrthoBox& box, int channel, int count, const bool* visible) {
  if (count == 0) {
    return;
  }
  BeginView(box, CameraRotate);
  std::vector<GLubyte> scratch;
  for (int i = 0; i < count && i < kMeshSlots; ++i) {
    if (buffers[i].triangleCount != 0 && visible[i]) {
      DrawSlot(i, buffers[i], channel, &scratch);
    } else if (buffers[i].triangleCount == 0) {
      foldedSlots[i] = FoldedVertices{};  // an emptied slot's copy goes with it
    }
  }
  EndView();
  KeepViewDepth();
}

void DrawAxisGizmo(const RotationMatrix& rotation, const OrthoBox& box) {
  BeginView(box, rotation);
  glEnable(GL_BLEND);
  glDisable(GL_LIGHTING);
  DrawAxisLabel("X", 255, 0, 0, 105, -15, -15);
  DrawAxisLabel("Y", 0, 255, 0, 15, 90, -15);
  DrawAxisLabel("Z", 0, 0, 255, 0, -15, 105);
  GLUquadric* quadric = gluNewQuadric();
  DrawAxisCone(quadric, 255, 0, 0, kAxisLength, 0, 0, 90, 0, 1, 0);
  DrawAxisCone(quadric, 0, 255, 0, 0, kAxisLength, 0, 90, -1, 0, 0);
  DrawAxisCone(quadric, 0, 0, 255, 0, 0, kAxisLength, 0, 0, 0, 1);
  gluDeleteQuadric(quadric);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glBegin(GL_LINES);
  glColor3ub(255, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(kAxisLength, 0, 0);
  glColor3ub(0, 255, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, kAxisLength, 0);
  glColor3ub(0, 0, 255);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, kAxisLength);
  glEnd();
  glDisable(GL_BLEND);
  EndView();
}

// The meshes of the 3D view by their pixels: a cube with coloured faces,
// selections, wireframe, colour channels, a second slot's pose, the axis
// gizmo, and the array drawing against the corner-by-corner reference.
#include "workspace/mesh_drawing.h"

#include <GL/gl.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "mesh_view_fixture.h"
#include "platform/window.h"
#include "shell/mesh_slots.h"
#include "shell/startup.h"
#include "shell/view_presets.h"
#include "support/gui_harness.h"
#include "support/immediate_mesh_drawing.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "workspace/render_buffer.h"

namespace {

using test_support::MeshData;
using Rgb = std::array<int, 3>;

constexpr int kFaces = 6;
// Outward normal and colour (red, green, blue) of each face; every colour has
// all three components so a single channel shows.
constexpr float kFaceNormals[kFaces][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                           {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
constexpr unsigned char kFaceColours[kFaces][3] = {{200, 60, 20},  {20, 200, 60},  {60, 20, 200},
                                                   {200, 200, 40}, {40, 200, 200}, {200, 40, 200}};

// A cube of side 2h about centre, four corners per face with the face's
// colour, two triangles per face (face f: triangles 2f and 2f + 1, split
// along the diagonal through the face centre).
MeshData ColouredCube(Point3f centre, float h) {
  MeshData m;
  for (int f = 0; f < kFaces; ++f) {
    const float* n = kFaceNormals[f];
    // Two axes in the face, u x v = n.
    const float u[3] = {n[1] + n[2] != 0 ? 1.0f : 0.0f, n[0] != 0 ? 1.0f : 0.0f, 0};
    const float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    const int base = static_cast<int>(m.vertices.size());
    for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      m.vertices.push_back({centre.x + h * (n[0] + a * u[0] + b * v[0]),
                            centre.y + h * (n[1] + a * u[1] + b * v[1]),
                            centre.z + h * (n[2] + a * u[2] + b * v[2])});
      m.colors.push_back({kFaceColours[f][2], kFaceColours[f][1], kFaceColours[f][0]});
    }
    m.triangles.push_back({base, base + 1, base + 2});
    m.triangles.push_back({base, base + 2, base + 3});
  }
  return m;
}

Point3f FaceCentre(Point3f centre, float h, int f) {
  return {centre.x + h * kFaceNormals[f][0], centre.y + h * kFaceNormals[f][1],
          centre.z + h * kFaceNormals[f][2]};
}

Rgb FaceColour(int f) { return {kFaceColours[f][0], kFaceColours[f][1], kFaceColours[f][2]}; }

// Depth of a face's normal towards the viewer under the camera.
double Facing(int f) {
  const float* n = kFaceNormals[f];
  return CameraRotate[6] * n[0] + CameraRotate[7] * n[1] + CameraRotate[8] * n[2];
}

void SetCamera(const double rotation[9]) { std::copy(rotation, rotation + 9, CameraRotate); }

class MeshDrawing : public MeshViewTest {};

TEST_F(MeshDrawing, FaceCentresShowTheirFaceColourWhereThePickingProjectionPutsThem) {
  const Point3f centre{30, -20, 10};
  const float h = 50;
  Load(0, ColouredCube(centre, h));
  ASSERT_EQ(ScaleObj, 0.8);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (const double* rotation : {identity, kStartViewRotation, kTiltedViewRotation}) {
    SetCamera(rotation);
    Draw();
    int seen = 0;
    for (int f = 0; f < kFaces; ++f) {
      if (Facing(f) < 0.3) continue;
      ++seen;
      const ScreenPoint p = WindowProjection().Project(FaceCentre(centre, h, f));
      int mesh = -1, triangle = -1, edge = 0;
      ASSERT_TRUE(SelectTriangle(p.x, p.y, pObj, MeshNum, &mesh, &triangle, &edge)) << f;
      EXPECT_EQ(triangle / 2, f);
      EXPECT_EQ(Pixel(p), FaceColour(f)) << "face " << f << " at " << p.x << "," << p.y;
    }
    EXPECT_GE(seen, 1);
  }
  Shot("cube_start_view");
}

TEST_F(MeshDrawing, SelectedTriangleIsBlueAndWireframeOnTopIsGrey) {
  const Point3f centre{0, 0, 0};
  Load(0, ColouredCube(centre, 50));
  renderBuffers[0].selected[2 * 4] = 1;  // the first triangle of the front face (+z)
  Draw();
  // Inside each front triangle, a third of the way from the diagonal.
  const ScreenPoint selectedAt = WindowProjection().Project({25, -25, 50});
  const ScreenPoint plainAt = WindowProjection().Project({-25, 25, 50});
  EXPECT_EQ(Pixel(selectedAt), (Rgb{0, 0, 255}));
  EXPECT_EQ(Pixel(plainAt), FaceColour(4));
  Shot("selected");

  // The face's diagonal is an edge of both triangles: grey over the blue one too.
  Editor.CheckLine = true;
  Draw();
  // A one-pixel line lies within a pixel of the projected point.
  auto greyNear = [](ScreenPoint p) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (Pixel({p.x + dx, p.y + dy}) == Rgb{128, 128, 128}) return true;
    return false;
  };
  for (const Point3f& onDiagonal : {Point3f{20, 20, 50}, Point3f{-20, -20, 50}}) {
    EXPECT_TRUE(greyNear(WindowProjection().Project(onDiagonal)));
  }
  EXPECT_EQ(Pixel(selectedAt), (Rgb{0, 0, 255}));
  Shot("wireframe");
}

TEST_F(MeshDrawing, ChannelsAndPlainMeshesColourTheSurface) {
  Load(0, ColouredCube({0, 0, 0}, 50));
  const ScreenPoint at = WindowProjection().Project({-25, 25, 50});
  const Rgb face = FaceColour(4);
  struct Case {
    int channel;
    bool checkColor;
    Rgb want;
  };
  for (const Case& c : {Case{0, true, face}, Case{1, true, {face[0], 0, 0}}, Case{2, true, {0, face[1], 0}},
                        Case{3, true, {0, 0, face[2]}}, Case{2, false, {255, 255, 255}}}) {
    Editor.CheckColor = c.checkColor;
    Draw(c.channel);
    EXPECT_EQ(Pixel(at), c.want) << "channel " << c.channel << " colour " << c.checkColor;
  }
  // Without colours the buffer holds grey, and the wireframe alone shows the
  // corner colours.
  FreeRenderBuffer(&renderBuffers[0]);
  ReleaseSlotMesh(0);
  MeshData plain = ColouredCube({0, 0, 0}, 50);
  plain.colors.clear();
  Load(0, plain);
  Editor.CheckColor = true;
  Draw();
  EXPECT_EQ(Pixel(at), (Rgb{128, 128, 128}));
}

TEST_F(MeshDrawing, SecondSlotTurnsAboutSlotZeroPivotAndCentre) {
  const Point3f c0{30, 10, 0};
  Load(0, ColouredCube(c0, 10));
  // A 20 x 20 square in slot 1 around q = (200, 0, 0), facing the viewer.
  MeshData square{{{190, -10, 0}, {210, -10, 0}, {210, 10, 0}, {190, 10, 0}},
                  {{0, 1, 2}, {0, 2, 3}},
                  {{0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}}};
  Load(1, square);
  ASSERT_EQ(Center[1][0], Center[0][0]);
  ASSERT_EQ(Pivot[1][0], 200.0f);
  // A quarter turn about z: q lands at R (q - c0) + c0 - Center[1] = R (q - c0).
  const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  std::copy(quarter, quarter + 9, Roate[1]);
  Draw();
  // Brute force of the view box: pixels per unit 0.8, view centre mid-window.
  auto screen = [](double vx, double vy) {
    return ScreenPoint{static_cast<int>(kWidth / 2 + 0.8 * vx), static_cast<int>(kHeight / 2 - 0.8 * vy)};
  };
  EXPECT_EQ(Pixel(screen(10, 170)), (Rgb{0, 255, 0}));       // turned about slot 0's pivot
  EXPECT_EQ(Pixel(screen(170, -10)), (Rgb{128, 128, 128}));  // not where it would lie unturned
  Shot("second_slot");
  slotVisible[1] = false;
  Draw();
  EXPECT_EQ(Pixel(screen(10, 170)), (Rgb{128, 128, 128}));
}

TEST_F(MeshDrawing, ArrayDrawingEqualsCornerByCornerReferencePixelForPixel) {
  MeshData sphere = test_support::BumpySphere(3, 7);  // radius about 50
  for (const Point3f& v : sphere.vertices) {
    sphere.colors.push_back({static_cast<uint8_t>(128 + 2 * v.x), static_cast<uint8_t>(128 + 2 * v.y),
                             static_cast<uint8_t>(128 + 2 * v.z)});
  }
  Load(0, sphere);
  Load(1, ColouredCube({60, 0, 0}, 30));
  Trans[1][0] = -40;
  for (int t = 0; t < renderBuffers[0].triangleCount; t += 7) renderBuffers[0].selected[t] = 1;
  SetCamera(kStartViewRotation);
  struct Case {
    bool light, surface, line, colour;
    int channel;
  };
  const Case cases[] = {{true, true, false, true, 0},  {false, true, false, true, 0},
                        {true, true, true, true, 2},   {false, false, true, true, 0},
                        {true, true, false, false, 0}, {true, false, true, false, 3}};
  for (const Case& c : cases) {
    Editor.CheckLight = c.light;
    Editor.CheckSurface = c.surface;
    Editor.CheckLine = c.line;
    Editor.CheckColor = c.colour;
    Draw(c.channel);
    const std::string arrays = ReadView();
    if (&c == &cases[0]) Shot("lit_colours_with_selection");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    test_support::RenderMeshesImmediate(renderBuffers, DefaultViewBox(), c.channel, kMeshSlots, slotVisible);
    const std::string reference = ReadView();
    // The driver turns unsigned-byte colour arrays into floats in its own
    // way; an interpolated line colour may round one step apart from
    // glColor3ub's. Every pixel covered, and every other value, is the same.
    std::size_t differing = 0;
    std::size_t roundings = 0;
    std::size_t drawn = 0;  // pixels off the grey background
    for (std::size_t i = 0; i < arrays.size(); ++i) {
      const int step =
          std::abs(static_cast<unsigned char>(arrays[i]) - static_cast<unsigned char>(reference[i]));
      differing += step > 1;
      roundings += step == 1;
      drawn += static_cast<unsigned char>(arrays[i]) != 128;
    }
    EXPECT_GT(drawn, 3000u);
    EXPECT_LE(roundings, 20u);
    EXPECT_EQ(differing, 0u) << "light " << c.light << " surface " << c.surface << " line " << c.line
                             << " colour " << c.colour << " channel " << c.channel;
  }
  Shot("sphere_and_cube");
}

TEST_F(MeshDrawing, AxisGizmoConesShowTheirColours) {
  // A wide view, so the letters fit beside the gizmo.
  constexpr int w = 1600;
  constexpr int h = 400;
  ASSERT_GE(platform::MainWindow()->ClientRect().Width(), w);
  glViewport(0, 0, w, h);
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const OrthoBox box{-w, w - 0.9 * w, -175, h, -10000, 10000};
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  DrawAxisGizmo(identity, box);
  // Box units to pixels from the bottom left.
  auto pixel = [&](double x, double y) {
    unsigned char rgb[3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<int>((x - box.left) * w / (box.right - box.left)),
                 static_cast<int>((y - box.bottom) * h / (box.top - box.bottom)), 1, 1, GL_RGB,
                 GL_UNSIGNED_BYTE, rgb);
    return Rgb{rgb[0], rgb[1], rgb[2]};
  };
  EXPECT_EQ(pixel(52, 2), (Rgb{255, 0, 0}));  // x cone near its base, off the axis line
  EXPECT_EQ(pixel(2, 52), (Rgb{0, 255, 0}));  // y cone
  EXPECT_EQ(pixel(2, -2), (Rgb{0, 0, 255}));  // z cone, pointing at the viewer
  EXPECT_EQ(pixel(30, 0), (Rgb{255, 0, 0}));  // x axis line
  EXPECT_EQ(pixel(-30, -30), (Rgb{128, 128, 128}));
  // Some pixel of each letter's colour near its place.
  auto anyNear = [&](double x, double y, Rgb want) {
    for (int dx = 0; dx < 40; ++dx)
      for (int dy = 0; dy < 40; ++dy)
        if (pixel(x + dx, y + dy) == want) return true;
    return false;
  };
  EXPECT_TRUE(anyNear(105, -15, {255, 0, 0}));
  EXPECT_TRUE(anyNear(15, 90, {0, 255, 0}));
  QImage image(w, h, QImage::Format_RGBA8888);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  gui_harness::SaveShot(image.mirrored(), "gizmo");
  glViewport(0, 0, kWidth, kHeight);
}

}  // namespace

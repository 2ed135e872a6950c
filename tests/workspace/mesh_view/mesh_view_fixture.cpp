/*
 * Gives each view test the harness window with an identity camera, a kWidth x kHeight viewport and
 * empty mesh slots. Load fills pObj, renderBuffers and slotVisible for one slot. Draw renders the
 * slots from those arrays over a grey clear, and TearDown releases what each slot holds. Pixel,
 * ReadView and Shot read the back buffer, so they see the last Draw and anything drawn after it.
 */
#include "mesh_view_fixture.h"

#include <GL/gl.h>

#include <QImage>

#include "platform/window.h"
#include "shell/mesh_slots.h"
#include "shell/shell_services.h"
#include "support/gui_harness.h"
#include "tarvel3d.h"
#include "workspace/mesh_drawing.h"
#include "workspace/mesh_views.h"
#include "workspace/render_buffer.h"

void MeshViewTest::SetUpTestSuite() { ASSERT_TRUE(gui_harness::Start()); }

void MeshViewTest::SetUp() {
  ASSERT_NE(platform::MainWindow(), nullptr);
  ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
  const platform::Rect client = platform::MainWindow()->ClientRect();
  ASSERT_GE(client.Width(), kWidth);
  ASSERT_GE(client.Height(), kHeight);
  iWidth = kWidth;
  iHeight = kHeight;
  ResizeViewport(kWidth, kHeight);
  InitLightParameters(&lightParameters);
  for (double& v : CameraRotate) v = 0;
  // Entries 0, 4 and 8 are the diagonal of the nine-value matrix, so the camera starts unrotated.
  CameraRotate[0] = CameraRotate[4] = CameraRotate[8] = 1;
  CameraTrans[0] = CameraTrans[1] = CameraTrans[2] = 0;
  MeshNum = 0;
  for (int k = 0; k < kMeshSlots; ++k) {
    pObj[k] = nullptr;
    slotVisible[k] = false;
  }
  Editor.CheckSurface = true;
  Editor.CheckLine = false;
  Editor.CheckColor = true;
  Editor.CheckLight = false;
  // Without blending and dithering each drawn colour lands in its pixels unchanged, which exact
  // pixel checks need.
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glLineWidth(1);
}

void MeshViewTest::TearDown() {
  for (int k = 0; k < kMeshSlots; ++k) {
    ReleaseSlotMesh(k);
    ResetSelectLabel(pObj, k, SelTriLabel);  // frees the slot's selection array
    FreeRenderBuffer(&renderBuffers[k]);
    slotVisible[k] = false;
  }
}

void MeshViewTest::Load(int slot, const test_support::MeshData& data) {
  pObj[slot] = test_support::MakeMesh(data).release();
  MeshNum = slot;
  SetupNewMesh();
  // The set-up leaves the light on until the next frame's slots are drawn;
  // the tests choose it with Editor.CheckLight.
  glDisable(GL_LIGHTING);
  MeshNum = slot + 1;
  BuildRenderBuffer(pObj[slot], &renderBuffers[slot]);
  slotVisible[slot] = true;
}

void MeshViewTest::Draw(int channel) {
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderMeshes(renderBuffers, DefaultViewBox(), channel, kMeshSlots, slotVisible);
}

std::array<int, 3> MeshViewTest::Pixel(ScreenPoint p) {
  unsigned char rgb[3] = {};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL rows start at the bottom, so a point with y = 0 at the top reads GL row kHeight - 1, here
  // 399.
  glReadPixels(p.x, kHeight - 1 - p.y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

std::string MeshViewTest::ReadView() {
  std::string pixels(3 * kWidth * kHeight, '\0');
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Alignment 1 packs rows with no padding, and rows come bottom row first, so pixel (x, y) from
  // the top starts at byte 3 * ((kHeight - 1 - y) * kWidth + x).
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void MeshViewTest::Shot(const std::string& step) {
  QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  // mirrored() flips the bottom-up GL rows so the saved picture is upright.
  gui_harness::SaveShot(image.mirrored(), step);
}

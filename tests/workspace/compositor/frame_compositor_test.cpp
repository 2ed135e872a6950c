// The frame compositor on the program's real window: the mesh hand-off from
// the scanner thread's cell into the slots, the scan rule, the camera
// preview read back from the screen and the texture, and the distance
// indicator. A thread of the test stands in for the scanner thread.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/window.h"
#include "shell/app_config.h"
#include "shell/comparison_state.h"
#include "shell/drawing_2d.h"
#include "shell/editor_settings.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/main_loop.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/preview_cells.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/view_presets.h"
#include "support/allocation_failure.h"
#include "support/gui_harness.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "support/temp_folder.h"
#include "support/workspace_state_guard.h"
#include "tarvel3d.h"
#include "workspace/empty_window.h"
#include "workspace/render_buffer.h"
#include "workspace/scan_device.h"
#include "workspace/workspace_install.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1000;  // outer height too: Xvfb runs no window manager
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 720;

// A sphere of radius 200 mm, about 320 pixels wide at a new mesh's zoom.
TriangleMesh* NewMesh(int levels = 2) {
  test_support::MeshData sphere = test_support::Icosphere(levels);
  for (auto& v : sphere.vertices) v = {v.x * 200, v.y * 200, v.z * 200};
  return test_support::MakeMesh(sphere).release();
}

int TriangleCount(TriangleMesh* mesh) {
  return static_cast<int>(test_support::Contents(mesh).triangles.size());
}

// Puts the shown images as the scanner thread does: under frameLock with
// hasNewFrame.
void FeedFrame(const cv::Mat& colour, const cv::Mat& depthColour, const cv::Mat& scanPreview) {
  std::lock_guard<std::mutex> lock(frameLock);
  scanDevice.shownColour = colour.clone();
  scanDevice.shownDepthColour = depthColour.clone();
  scanDevice.shownScanPreview = scanPreview.clone();
  hasNewFrame = true;
}

// Hands a finished mesh over as the scanner thread does: the mesh first,
// then the flag.
void HandOver(TriangleMesh* mesh) {
  if (TriangleMesh* old = finishedScanMesh.exchange(mesh)) ReleaseTriMeshModel(old);
  hasNewMesh.store(true, std::memory_order_release);
}

cv::Mat Uniform(cv::Vec3b bgr) {
  return cv::Mat(kFrameHeight, kFrameWidth, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2]));
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The bounding box of the pixels where two frames differ (top row first).
Box Difference(const QImage& a, const QImage& b) {
  Box box;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class Compositor : public WorkspaceStateTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gui_harness::Start());
    InstallWorkspaceOperations();
    ASSERT_TRUE(gui_harness::ResizeClient(kWidth, kHeight));
  }

  void SetUp() override {
    ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
    EmptySlotsWithoutReminders();
    resolutionName = "1280x720";
    sizeModeName = "medium";
    scanDevice.frameWidth = kFrameWidth;
    scanDevice.frameHeight = kFrameHeight;
    scanDevice.sizeIndex = 1;
    roiTable[resolutionName] = {RoiRect{0, 0, kFrameWidth, kFrameHeight},
                                RoiRect{0, 0, kFrameWidth, kFrameHeight},
                                RoiRect{0, 0, kFrameWidth, kFrameHeight}};
    distanceThresholds[resolutionName][sizeModeName] = {100, 150, 200};
    lastFrameTracked = true;
    depthRangeBin = 0;
    depthSumLevel = 1.0f;
  }

  void TearDown() override {
    isScanning = false;
    isCameraReady = false;
    hasNewMesh = false;
    {
      // A frame fed but never taken would be the next test's first picture.
      std::lock_guard<std::mutex> lock(frameLock);
      hasNewFrame = false;
    }
    if (TriangleMesh* left = finishedScanMesh.exchange(nullptr)) ReleaseTriMeshModel(left);
    for (int k = 0; k < kMeshSlots; ++k) {
      ReleaseSlotMesh(k);
      FreeRenderBuffer(&renderBuffers[k]);
      slotVisible[k] = false;
    }
    MeshNum = 0;
    comparison.Reset();
    currentPage = 1;
    gui_harness::RunPass();
  }

  // A preview texture as a newly opened device has it: named, no image.
  static void NewPreviewTexture() {
    if (scanDevice.previewTexture != 0) glDeleteTextures(1, &scanDevice.previewTexture);
    scanDevice.previewTexture = 0;
    CreateTexture(&scanDevice.previewTexture);
  }
};

TEST_F(Compositor, FinishedMeshTakesSlotZeroAndTheOwnOldMeshGoes) {
  pObj[0] = NewMesh(1);  // released by the hand-off (a leak otherwise)
  TriangleMesh* mesh = NewMesh(2);
  CameraRotate[1] = 0.5;  // an earlier rotation
  HandOver(mesh);
  gui_harness::RunPass();
  EXPECT_EQ(pObj[0], mesh);
  EXPECT_EQ(finishedScanMesh.load(), nullptr);
  EXPECT_FALSE(hasNewMesh);
  EXPECT_EQ(MeshNum, 1);
  EXPECT_TRUE(slotVisible[0]);
  EXPECT_EQ(renderBuffers[0].triangleCount, TriangleCount(mesh));
  float trans[3], light[3];
  double rotate[9];
  SetDefaultViewPose(Editor.ViewMode, trans, light, rotate);
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(CameraRotate[i], rotate[i]) << i;
}

TEST_F(Compositor, LentMeshInSlotZeroStaysWithTheComparison) {
  TriangleMesh* own = NewMesh(1);
  ASSERT_TRUE(comparison.setCompMesh(own));
  ReleaseTriMeshModel(own);
  auto* lent = static_cast<TriangleMesh*>(comparison.getCompMesh());
  const int lentTriangles = TriangleCount(lent);
  pObj[0] = lent;
  HandOver(NewMesh(2));
  gui_harness::RunPass();
  EXPECT_NE(pObj[0], lent);
  // Still the comparison's whole mesh (ASan catches a release).
  EXPECT_EQ(TriangleCount(lent), lentTriangles);
}

// A scan's mesh comes into slot 0 with a history of its own: the steps of
// the mesh it replaces (a retried scan's, edited unseen) are gone. A hand-off
// without a scan's mesh (after a comparison load) keeps the history.
TEST_F(Compositor, AFinishedScanStartsANewHistory) {
  const std::filesystem::path history = std::filesystem::path(configFolder) / "tmp";
  std::filesystem::create_directories(history);
  for (bool scanned : {false, true}) {
    SCOPED_TRACE(scanned ? "a scan's mesh" : "no scan's mesh");
    test_support::WriteFile(history / "0.tgl", "a snapshot");
    test_support::WriteFile(history / "1.tgl", "a snapshot");
    historyIndex = historyCount = 2;
    canUndo = true;
    ReleaseSlotMesh(0);
    pObj[0] = NewMesh(1);
    if (scanned) {
      HandOver(NewMesh(2));
    } else {
      hasNewMesh = true;
    }
    testing::internal::CaptureStdout();
    gui_harness::RunPass();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(historyIndex, scanned ? 0 : 2);
    EXPECT_EQ(historyCount, scanned ? 0 : 2);
    EXPECT_EQ(canUndo, !scanned);
    EXPECT_EQ(std::filesystem::exists(history / "0.tgl"), !scanned);
    EXPECT_EQ(std::filesystem::exists(history / "1.tgl"), !scanned);
  }
  ClearMeshHistoryFiles();
}

// A mesh that reaches the hand-off but cannot be drawn (no memory for its
// display) is told with the reason and released; it never takes the slot
// of the mesh shown before, whose display and history stay. A mesh an
// offline scan put into slot 0 goes the same way, leaving the slot empty.
TEST_F(Compositor, AMeshThatCannotBeDrawnIsToldAndGoes) {
  const std::filesystem::path history = std::filesystem::path(configFolder) / "tmp";
  std::filesystem::create_directories(history);
  const bool savedFlag = isMeshSaved;
  const struct {
    const char* name;
    bool meshShown;  // slot 0 shows a mesh before
    bool scanned;    // the new mesh comes from the scanner thread, else it is in slot 0 already
  } cases[] = {
      {"a scan's mesh after a shown mesh", true, true},
      {"a scan's mesh on an empty page", false, true},
      {"a mesh put into slot 0", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    currentPage = 4;
    TriangleMesh* const before = c.meshShown ? NewMesh(1) : nullptr;
    pObj[0] = before;
    BuildRenderBuffer(before, &renderBuffers[0]);
    slotVisible[0] = c.meshShown;
    MeshNum = c.meshShown ? 1 : 0;
    test_support::WriteFile(history / "0.tgl", "a snapshot");
    historyIndex = historyCount = 1;
    const int displayed = renderBuffers[0].triangleCount;
    TriangleMesh* const large = NewMesh(4);
    const int triangles = TriangleCount(large);
    // The scan's mesh is new on disk; the scanner thread says so.
    isMeshSaved = false;
    if (c.scanned) {
      HandOver(large);
    } else {
      pObj[0] = large;
      hasNewMesh = true;
    }
    gui_harness::SetDialogAnswers({"IDOK"});
    testing::internal::CaptureStdout();
    {
      const FailLargeAllocations noDisplay(9 * sizeof(float) * triangles);
      gui_harness::RunPass();
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        log.find("[dialog] MessageBox | Error | The new mesh cannot be shown, so it was not kept.\\nthe mesh "
                 "of " +
                 std::to_string(triangles) +
                 " triangles cannot be drawn: not enough memory for its display | MB_OK | IDOK\n"),
        std::string::npos)
        << log;
    EXPECT_EQ(finishedScanMesh.load(), nullptr);
    EXPECT_FALSE(hasNewMesh);
    EXPECT_EQ(pObj[0], before);
    EXPECT_EQ(renderBuffers[0].triangleCount, displayed);
    EXPECT_EQ(MeshNum, c.meshShown ? 1 : 0);
    EXPECT_EQ(slotVisible[0], c.meshShown);
    EXPECT_EQ(currentPage, 4);
    // Nothing unsaved is left where no mesh stays.
    EXPECT_EQ(isMeshSaved, !c.meshShown);
    EXPECT_EQ(historyIndex, 1);
    EXPECT_TRUE(std::filesystem::exists(history / "0.tgl"));
    ReleaseSlotMesh(0);
    FreeRenderBuffer(&renderBuffers[0]);
  }
  ClearMeshHistoryFiles();
  isMeshSaved = savedFlag;
}

TEST_F(Compositor, HandOffCountsFilledSlotsWhereverTheyAre) {
  // A reference mesh loaded alone sits in slot 1; a comparison load hands
  // off without a scan mesh.
  pObj[1] = NewMesh(1);
  pObj[3] = NewMesh(2);
  hasNewMesh = true;
  gui_harness::RunPass();
  EXPECT_EQ(pObj[0], nullptr);
  EXPECT_EQ(MeshNum, 2);
  EXPECT_TRUE(slotVisible[1] && slotVisible[3]);
  EXPECT_FALSE(slotVisible[0]);
  EXPECT_EQ(renderBuffers[1].triangleCount, TriangleCount(pObj[1]));
  EXPECT_EQ(renderBuffers[3].triangleCount, TriangleCount(pObj[3]));
}

TEST_F(Compositor, WhileScanningNoMeshCountsAndAStaleFinishedMeshGoes) {
  pObj[0] = NewMesh(1);
  MeshNum = 1;
  isScanning = true;
  currentPage = 3;
  // The aborted scan's mesh arrives after the next scan started: it must
  // neither wait for the next mesh to overwrite it (a leak) nor be shown.
  HandOver(NewMesh(2));
  for (int pass = 0; pass < 3; ++pass) {
    gui_harness::RunPass();
    EXPECT_EQ(MeshNum, 0);
    EXPECT_FALSE(hasNewMesh);
    EXPECT_EQ(finishedScanMesh.load(), nullptr);
  }
  // The scan's own mesh after stop.
  isScanning = false;
  TriangleMesh* mesh = NewMesh(3);
  HandOver(mesh);
  gui_harness::RunPass();
  EXPECT_EQ(pObj[0], mesh);
  EXPECT_EQ(MeshNum, 1);
}

TEST_F(Compositor, EditPageShowsNoMeshWhileMeshNumIsZero) {
  currentPage = 4;
  pObj[0] = NewMesh(3);
  hasNewMesh = true;
  gui_harness::RunPass();
  ASSERT_EQ(MeshNum, 1);
  const QImage shown = gui_harness::ReadFrame();
  gui_harness::SaveShot(shown, "mesh");
  // A scan that gave no mesh: the slot's render buffer is still filled but
  // nothing counts the mesh any more.
  MeshNum = 0;
  const QImage discarded = gui_harness::ReadFrame();
  gui_harness::SaveShot(discarded, "mesh_not_counted");
  FreeRenderBuffer(&renderBuffers[0]);
  const QImage cleared = gui_harness::ReadFrame();
  const Box mesh = Difference(cleared, shown);
  EXPECT_NEAR(mesh.left + mesh.right + 1, kWidth, 4);
  EXPECT_NEAR(mesh.top + mesh.bottom + 1, kHeight, 4);
  EXPECT_GT(mesh.Width(), 250);
  EXPECT_EQ(Difference(cleared, discarded).right, -1);
}

// The scanner thread racing the frames: frames and a mesh arrive while the
// main thread draws.
TEST_F(Compositor, FeederThreadRacingTheFrames) {
  NewPreviewTexture();
  isCameraReady = true;
  currentPage = 2;
  TriangleMesh* mesh = NewMesh(2);
  std::atomic<bool> stop{false};
  // A new frame once the passes took the last one, as a camera delivers
  // them: a feeder holding the lock back to back starved the passes on a
  // busy machine.
  std::thread feeder([&] {
    const cv::Mat colour = Uniform({0, 0, 200}), depth = Uniform({80, 80, 80});
    int n = 0;
    while (!stop) {
      bool taken;
      {
        std::lock_guard<std::mutex> lock(frameLock);
        taken = !hasNewFrame;
      }
      if (!taken) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      FeedFrame(colour, depth, colour);
      depthRangeBin = 100 + n % 120;
      lastFrameTracked = n % 7 != 0;
      if (++n == 20) HandOver(mesh);
    }
  });
  const bool handedOff = gui_harness::RunPassesUntil([&] { return pObj[0] == mesh; });
  for (int pass = 0; pass < 10; ++pass) gui_harness::RunPass();
  stop = true;
  feeder.join();
  EXPECT_TRUE(handedOff);
  EXPECT_EQ(MeshNum, 1);
}

// The preview quad measured on the screen against the frame without a
// device: halfH = 0.27 x the outer height 1000 = 270, 80 pixels above the
// centre; landscape on the scanning page, portrait on the set-up page.
TEST_F(Compositor, PreviewQuadSizeFollowsThePage) {
  struct Case {
    int page;
    bool scanning;
    int width, height;
  };
  const Case cases[] = {{3, true, 960, 540}, {2, false, 302, 540}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    NewPreviewTexture();
    currentPage = c.page;
    isScanning = c.scanning;
    lastFrameTracked = false;  // the miss indicator lies inside the quad
    isCameraReady = false;
    const QImage without = gui_harness::ReadFrame();
    isCameraReady = true;
    // Colour well above the mask; the scan preview a distinct grey-free red.
    FeedFrame(Uniform({0, 0, 200}), Uniform({90, 90, 90}), Uniform({0, 0, 200}));
    const QImage with = gui_harness::ReadFrame();
    gui_harness::SaveShot(with, "page" + std::to_string(c.page));
    const Box quad = Difference(without, with);
    EXPECT_EQ(quad.Width(), c.width);
    EXPECT_EQ(quad.Height(), c.height);
    // Centre 80 pixels above the window centre (rows counted from the top).
    EXPECT_EQ(quad.left + quad.right + 1, kWidth);
    EXPECT_EQ(quad.top + quad.bottom + 1, kHeight - 160);
    isScanning = false;
  }
}

// A newly opened device's texture has no picture yet: the quad draws
// nothing (Mesa would draw it white) until the first frame.
TEST_F(Compositor, PreviewWithoutPictureDrawsNothing) {
  for (int page : {2, 3}) {
    SCOPED_TRACE(page);
    currentPage = page;
    lastFrameTracked = false;
    isCameraReady = true;
    NewPreviewTexture();
    const QImage fresh = gui_harness::ReadFrame();
    const QImage again = gui_harness::ReadFrame();
    gui_harness::SaveShot(fresh, "fresh_texture_page" + std::to_string(page));
    isCameraReady = false;
    const QImage without = gui_harness::ReadFrame();
    // Only the miss indicator differs from the page without a device.
    for (const QImage* frame : {&fresh, &again}) {
      const Box box = Difference(without, *frame);
      EXPECT_LE(box.Width(), 157);
      EXPECT_LE(box.Height(), 145);
    }
  }
}

// The set-up page's mask: depth colour bytes summing to 50 or less give
// black, more show the colour frame; the texture holds the picture turned
// upright in red, green, blue order.
TEST_F(Compositor, LiveViewMaskAndTexture) {
  NewPreviewTexture();
  isCameraReady = true;
  currentPage = 2;
  cv::Mat depth = Uniform({20, 20, 10});
  depth(cv::Rect(0, 0, kFrameWidth / 2, kFrameHeight)).setTo(cv::Scalar(20, 20, 11));
  FeedFrame(Uniform({10, 20, 200}), depth, cv::Mat());
  gui_harness::RunPass();
  const gui_harness::TextureImage texture = gui_harness::ReadTexture(scanDevice.previewTexture);
  ASSERT_EQ(texture.width, kFrameHeight);
  ASSERT_EQ(texture.height, kFrameWidth);
  int black = 0, colour = 0;
  for (size_t i = 0; i + 3 < texture.bgra.size(); i += 4) {
    const unsigned char* p = &texture.bgra[i];
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
    if (std::abs(p[0] - 10) <= 2 && std::abs(p[1] - 20) <= 2 && std::abs(p[2] - 200) <= 2) ++colour;
  }
  const int half = kFrameWidth * kFrameHeight / 2;
  EXPECT_NEAR(black, half, kFrameHeight * 4);
  EXPECT_NEAR(colour, half, kFrameHeight * 4);
  // Turned a quarter clockwise: the left half of the camera picture (colour)
  // lands at the top, rows listed from row 0 (the quad's top edge).
  const auto at = [&](int x, int y) {
    return &texture.bgra[(static_cast<size_t>(y) * texture.width + x) * 4];
  };
  EXPECT_NEAR(at(kFrameHeight / 2, 10)[2], 200, 2);
  EXPECT_EQ(at(kFrameHeight / 2, kFrameWidth - 10)[2], 0);
}

TEST_F(Compositor, DistanceIndicatorTable) {
  // Thresholds {100, 150, 200} of "1280x720" / "medium".
  struct Case {
    const char* name;
    int page;
    bool tracked;
    int bin;
    float sum;
    int state;
  };
  const Case cases[] = {
      {"below near", 2, true, 99, 1, 1},
      {"at near", 2, true, 100, 1, 1},
      {"between", 2, true, 150, 1, 2},
      {"at far", 2, true, 200, 1, 3},
      {"beyond far", 3, true, 201, 1, 3},
      {"no bin", 2, true, 0, 1, 4},
      {"untracked", 3, false, 150, 1, 4},
      {"nothing in view, scanning", 3, true, 150, 0, 4},
      {"nothing in view, set-up", 2, true, 150, 0, 2},
  };
  NewPreviewTexture();
  isCameraReady = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    currentPage = c.page;
    isScanning = c.page == 3;
    distanceIndicatorState = 0;
    lastFrameTracked = c.tracked;
    depthRangeBin = c.bin;
    depthSumLevel = c.sum;
    RenderFrame();
    EXPECT_EQ(distanceIndicatorState, c.state);
    platform::MainWindow()->SwapBuffers();
  }
  // A size without thresholds rates nothing and adds no entry.
  isScanning = false;
  currentPage = 2;
  sizeModeName = "huge";
  depthRangeBin = 150;
  lastFrameTracked = true;
  RenderFrame();
  EXPECT_EQ(distanceIndicatorState, 4);
  EXPECT_EQ(distanceThresholds[resolutionName].count("huge"), 0u);
  platform::MainWindow()->SwapBuffers();
}

// The tools' marks over any page: the split tool's cross only while meshes
// are counted, the measure tool's cross and line even without a mesh. Window
// positions (origin top left) land at (x, H - y - 1).
TEST_F(Compositor, ToolOverlaysFollowTheToolAndTheMeshes) {
  struct Case {
    const char* name;
    int mode;
    bool mesh;
    bool marked;
  };
  const Case cases[] = {{"split without mesh", kEditModeSplit, false, false},
                        {"split with mesh", kEditModeSplit, true, true},
                        {"measure without mesh", kEditModeMeasure, false, true}};
  currentPage = 1;
  const int savedMode = editMode;
  const PointF savedPosition = dragPosition;
  dragPosition = {300, 200};
  dragStart = {300, 200};
  dragEnd = {500, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshNum = c.mesh ? 1 : 0;
    editMode = 0;
    const QImage plain = gui_harness::ReadFrame();
    editMode = c.mode;
    const QImage marked = gui_harness::ReadFrame();
    gui_harness::SaveShot(marked, c.name);
    const Box box = Difference(plain, marked);
    if (!c.marked) {
      EXPECT_EQ(box.right, -1);
      continue;
    }
    // The cross about (300, 200) in image rows (top row first); the measure
    // label lies above the line.
    EXPECT_LE(box.left, 291);
    if (c.mode == kEditModeSplit) {
      EXPECT_GE(box.top, 189);
    }
    EXPECT_LE(box.bottom, 211);
    EXPECT_EQ(marked.pixelColor(300, 200), QColor(0, 0, 255));
    // The measure line reaches its end.
    if (c.mode == kEditModeMeasure) {
      EXPECT_EQ(marked.pixelColor(450, 200), QColor(0, 0, 255));
    }
  }
  MeshNum = 0;
  editMode = savedMode;
  dragPosition = savedPosition;
}

// The axis gizmo in the bottom-right corner of a window 1280 wide: in the
// default view its Z axis points right, and the label at its end stays
// whole inside the window.
TEST_F(Compositor, AxisGizmoLabelsStayInsideANarrowWindow) {
  currentPage = 4;
  hasNewMesh = true;  // the hand-off sets the default view, with no mesh
  gui_harness::RunPass();
  const QImage frame = gui_harness::ReadFrame();
  gui_harness::SaveShot(frame, "axis_gizmo");
  int blue = 0, rightmost = -1;
  for (int y = kHeight / 2; y < kHeight; ++y) {
    for (int x = kWidth / 2; x < kWidth; ++x) {
      if (frame.pixelColor(x, y) != QColor(0, 0, 255)) continue;
      ++blue;
      rightmost = std::max(rightmost, x);
    }
  }
  EXPECT_GT(blue, 100) << "the Z axis and its label";
  EXPECT_LT(rightmost, kWidth - 4);
}

}  // namespace

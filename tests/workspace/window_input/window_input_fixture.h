#pragma once

// The program's window with the real workspace behind it: tests press keys
// and buttons with Qt's test events, run main-loop passes (each draws a
// frame through the compositor) and look at the frames, the slots and the
// log. Dialogs are scripted; every step's shot goes to build/gui-shots.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "shell/editor_settings.h"
#include "support/mesh_builder.h"
#include "support/temp_folder.h"
#include "support/workspace_state_guard.h"
#include "tarvel3d/types.h"

class WindowInputTest : public WorkspaceStateTest {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1000;

  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  static QWindow* Window();

  // Left click at p as a user makes it: move there, a pass, press, a pass,
  // release, passes until the queue is empty.
  static void Click(QPoint p);
  // Moves the mouse to p and lets the layout thread see it twice (the hover
  // flags follow).
  static void MoveTo(QPoint p);
  // Presses at p (moved there first) and runs passes until acted() holds;
  // returns the passes it took (-1: never), then releases.
  static int Press(QPoint p, const std::function<bool()>& acted);
  // Press at from, one move to to, release at to.
  static void Drag(QPoint from, QPoint to);
  // A key pressed and released with modifiers held (their own key messages
  // before and after, as a keyboard sends them).
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // One wheel notch at p (120 in, -120 out).
  static void Wheel(QPoint p, int delta);

  // Right click; the scripted menu chooses id and the boxes and file dialogs
  // that follow take answers in order. Runs passes until the command's
  // WM_COMMAND was handled (false when it never came).
  static bool Choose(unsigned id, const std::vector<std::string>& answers = {});

  // Runs passes until the compositor took the meshes over (MeshNum count).
  static bool WaitForMeshes(int count);

  // A frame read back and kept as step.
  static QImage Shot(const std::string& step);

  // Hands data to the window as a finished scan does, shows the edit page
  // and turns the view to look down the z axis.
  static void Show(const test_support::MeshData& data);
  // Selects with the split tool (Ctrl+B) the triangles inside the window
  // rectangle of the model points lo and hi, then deletes them (Delete):
  // one history step.
  static void CutOut(const Point3f& lo, const Point3f& hi);

  // The history folder of this test (configFolder points into folder_).
  std::string HistoryFolder() const;

  test_support::TempFolder folder_;
};

// A grid of n x n squares of side mm in the plane z, centred on the origin;
// heights (optional) lift each vertex by heights(column, row).
test_support::MeshData Sheet(int n, float side, float z, float (*heights)(int, int) = nullptr);

int VertexCount(TriangleMesh* mesh);

// The number of pixels where two frames differ.
int DifferingPixels(const QImage& a, const QImage& b);

// The window position of a model point under the current view (slot 0's
// pose for every mesh, as the view draws and picks).
QPoint WindowPoint(const Point3f& p);

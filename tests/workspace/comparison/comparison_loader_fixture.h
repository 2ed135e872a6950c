#pragma once

// The comparison's loaders on the program's real window (the GUI harness
// gives them a display), in the scratch installation of the workspace
// fixture: the slots, their displays, the comparison, the page and the
// history are emptied when a test ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/window.h"
#include "shell/comparison_state.h"
#include "shell/gui_resources.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/scan_cells.h"
#include "support/gui_harness.h"
#include "support/mesh_builder.h"
#include "tarvel3d/mesh_files.h"
#include "workspace/render_buffer.h"
#include "workspace/workspace_fixture.h"

class ComparisonLoaderTest : public WorkspaceTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gui_harness::Start()); }

  void SetUp() override {
    ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
    WorkspaceTest::SetUp();
  }

  void TearDown() override {
    // The slots first: once the comparison is reset its meshes no longer
    // count as lent.
    for (int k : {0, 1}) {
      ReleaseSlotMesh(k);
      FreeRenderBuffer(&renderBuffers[k]);
      slotVisible[k] = false;
    }
    comparison.Reset();
    hasNewMesh = false;
    currentPage = 1;
    {
      CapturedStdout quiet;
      ClearMeshHistoryFiles();
    }
    WorkspaceTest::TearDown();
  }

  // A PLY file of data in the work folder, written by the exporter type.
  std::string PlyFile(const char* name, const test_support::MeshData& data, unsigned type = kExportPlyAscii) {
    const std::string path = (Work() / name).string();
    EXPECT_TRUE(ExportFile(path.c_str(), test_support::MakeMesh(data).get(), type));
    return path;
  }
};

#pragma once

// The shell's process-wide program state for tests that run shell code in
// the test's own process: what commands, tools, pages, scans and the
// comparison change while the program runs, the configuration the start-up
// sets (folders, Editor settings, names of the scan set-up, the tables of
// actions the tests replace with recorders) and the view state. For test
// programs that link the shell.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "shell/app_config.h"
#include "shell/comparison_state.h"
#include "shell/device_frame.h"
#include "shell/editor_settings.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/page_actions.h"
#include "shell/preview_cells.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/smooth_slider.h"
#include "shell/startup.h"
#include "shell/workspace_operations.h"
#include "support/view_state_guard.h"

// Every test starts from the program's start values of the cells that a run
// changes (history, tools, input, scan and comparison cells), so
// no test sees what an earlier one left, in any order; when it ends,
// everything it may have changed goes back to what it found, configuration
// included (a GUI harness started before keeps its folders and settings).
class ProgramStateGuard {
 public:
  ProgramStateGuard() { ResetRunCells(); }
  ~ProgramStateGuard() {
    // iWidth and iHeight follow the window, which keeps the size it has
    // (as mousePosition follows the pointer: neither is put back).
    const int width = iWidth, height = iHeight;
    saved_.Restore();
    view_.reset();
    iWidth = width;
    iHeight = height;
  }
  ProgramStateGuard(const ProgramStateGuard&) = delete;
  ProgramStateGuard& operator=(const ProgramStateGuard&) = delete;

  // The start values of the cells a run changes, as the program defines
  // them. The page cells are the start-up's (the settings choose the first
  // page): they are put back, not reset.
  static void ResetRunCells() {
    historyIndex = historyCount = 0;
    canUndo = false;
    historyWriteFailureTold = false;
    emptySnapshotNames.clear();
    editMode = kEditModeAfterDrag;
    activeTool = -1;
    dragPosition = PointF{};
    dragStart = dragEnd = releasePoint = PixelPoint{};
    clickPending = false;
    pressAwaitingFrame = releaseAwaitingFrame = leftDown = false;
    ctrlDown = altDown = panMode = false;
    recordFrameRequested = false;
    isMeshSaved = false;
    std::fill(std::begin(slotVisible), std::end(slotVisible), false);
    isScanning = isCameraReady = false;
    hasNewFrame = false;
    hasNewMesh = false;
    cameraStoppedSending = false;
    depthSumLevel = 0.0f;
    depthRangeBin = 0;
    lastFrameTracked = true;
    distanceIndicatorState = 0;
    deviceFrameWidth = 0;
    comparisonPhase = 0;
    scaleIndex = 0;
    csvPath.clear();
  }

 private:
  // Everything a test may change, as it was before the test.
  struct Saved {
    Saved()
        : historyIndex_(historyIndex),
          historyCount_(historyCount),
          canUndo_(canUndo),
          historyWriteFailureTold_(historyWriteFailureTold),
          emptySnapshotNames_(emptySnapshotNames),
          editMode_(editMode),
          activeTool_(activeTool),
          dragPosition_(dragPosition),
          dragStart_(dragStart),
          dragEnd_(dragEnd),
          releasePoint_(releasePoint),
          clickPending_(clickPending),
          pressAwaitingFrame_(pressAwaitingFrame),
          releaseAwaitingFrame_(releaseAwaitingFrame),
          leftDown_(leftDown),
          ctrlDown_(ctrlDown),
          altDown_(altDown),
          panMode_(panMode),
          recordFrameRequested_(recordFrameRequested),
          isMeshSaved_(isMeshSaved),
          isScanning_(isScanning),
          isCameraReady_(isCameraReady),
          hasNewFrame_(hasNewFrame),
          hasNewMesh_(hasNewMesh),
          cameraStoppedSending_(cameraStoppedSending),
          depthSumLevel_(depthSumLevel),
          depthRangeBin_(depthRangeBin),
          lastFrameTracked_(lastFrameTracked),
          distanceIndicatorState_(distanceIndicatorState),
          deviceFrameWidth_(deviceFrameWidth),
          comparisonPhase_(comparisonPhase),
          scaleIndex_(scaleIndex),
          csvPath_(csvPath),
          currentPage_(currentPage),
          guideSubPage_(guideSubPage),
          remindDialogShown_(remindDialogShown),
          remindCheckLatch_(remindCheckLatch),
          warningCycleCounter_(warningCycleCounter),
          appRunning_(appRunning),
          editor_(Editor),
          resolutionName_(resolutionName),
          sizeModeName_(sizeModeName),
          toolbarLabels_(toolbarLabels),
          uiFontFace_(uiFontFace),
          smoothSlider_(smoothSlider),
          pageActions_(pageActions),
          workspaceOperations_(workspaceOperations) {
      std::memcpy(slotVisible_, slotVisible, sizeof(slotVisible));
      std::memcpy(workFolder_, workFolder, sizeof(workFolder));
      std::memcpy(configFolder_, configFolder, sizeof(configFolder));
    }

    void Restore() const {
      historyIndex = historyIndex_;
      historyCount = historyCount_;
      canUndo = canUndo_;
      historyWriteFailureTold = historyWriteFailureTold_;
      emptySnapshotNames = emptySnapshotNames_;
      editMode = editMode_;
      activeTool = activeTool_;
      dragPosition = dragPosition_;
      dragStart = dragStart_;
      dragEnd = dragEnd_;
      releasePoint = releasePoint_;
      clickPending = clickPending_;
      pressAwaitingFrame = pressAwaitingFrame_;
      releaseAwaitingFrame = releaseAwaitingFrame_;
      leftDown = leftDown_;
      ctrlDown = ctrlDown_;
      altDown = altDown_;
      panMode = panMode_;
      recordFrameRequested = recordFrameRequested_;
      isMeshSaved = isMeshSaved_;
      std::memcpy(slotVisible, slotVisible_, sizeof(slotVisible));
      isScanning = isScanning_;
      isCameraReady = isCameraReady_;
      hasNewFrame = hasNewFrame_;
      hasNewMesh = hasNewMesh_;
      cameraStoppedSending = cameraStoppedSending_;
      depthSumLevel = depthSumLevel_;
      depthRangeBin = depthRangeBin_;
      lastFrameTracked = lastFrameTracked_;
      distanceIndicatorState = distanceIndicatorState_;
      deviceFrameWidth = deviceFrameWidth_;
      comparisonPhase = comparisonPhase_;
      scaleIndex = scaleIndex_;
      csvPath = csvPath_;
      currentPage = currentPage_;
      guideSubPage = guideSubPage_;
      remindDialogShown = remindDialogShown_;
      remindCheckLatch = remindCheckLatch_;
      warningCycleCounter = warningCycleCounter_;
      appRunning = appRunning_;
      Editor = editor_;
      resolutionName = resolutionName_;
      sizeModeName = sizeModeName_;
      toolbarLabels = toolbarLabels_;
      uiFontFace = uiFontFace_;
      // The slider's textures are made once, by whichever test comes first.
      const SmoothSlider made = smoothSlider;
      smoothSlider = smoothSlider_;
      smoothSlider.barTexture = made.barTexture;
      smoothSlider.knobTexture = made.knobTexture;
      pageActions = pageActions_;
      workspaceOperations = workspaceOperations_;
      std::memcpy(workFolder, workFolder_, sizeof(workFolder));
      std::memcpy(configFolder, configFolder_, sizeof(configFolder));
    }

    int historyIndex_, historyCount_;
    bool canUndo_, historyWriteFailureTold_;
    std::set<std::string> emptySnapshotNames_;
    int editMode_, activeTool_;
    PointF dragPosition_;
    PixelPoint dragStart_, dragEnd_, releasePoint_;
    bool clickPending_, pressAwaitingFrame_, releaseAwaitingFrame_, leftDown_, ctrlDown_, altDown_, panMode_;
    bool recordFrameRequested_, isMeshSaved_;
    bool slotVisible_[kMeshSlots];
    bool isScanning_, isCameraReady_, hasNewFrame_, hasNewMesh_, cameraStoppedSending_;
    float depthSumLevel_;
    int depthRangeBin_;
    bool lastFrameTracked_;
    int distanceIndicatorState_, deviceFrameWidth_, comparisonPhase_;
    unsigned scaleIndex_;
    std::string csvPath_;
    int currentPage_, guideSubPage_;
    bool remindDialogShown_, remindCheckLatch_;
    int warningCycleCounter_, appRunning_;
    EditorSettings editor_;
    std::string resolutionName_, sizeModeName_;
    std::map<std::wstring, std::wstring> toolbarLabels_;
    std::wstring uiFontFace_;
    SmoothSlider smoothSlider_;
    PageActions pageActions_;
    WorkspaceOperations workspaceOperations_;
    char workFolder_[512], configFolder_[512];
  };

  // Declared first: the saved copy is taken before the run cells are reset.
  std::optional<ViewStateGuard> view_{std::in_place};
  const Saved saved_;
};

// The fixture base of tests that run shell code: each test starts from the
// start values of the run cells and puts back the program state it found.
class ProgramStateTest : public testing::Test {
 private:
  ProgramStateGuard programState_;
};

#pragma once

#include <atomic>

// Hover flags of the buttons that no page map holds. The layout thread
// writes them every round; the main thread reads them every frame and clears
// some itself (a click on confirm; stop and retry on a device switch or a
// new start), so the last writer wins. All start false.
struct FixedHover {
  // Scan set-up page.
  std::atomic<bool> startScan{false};
  std::atomic<bool> sizeMedium{false};
  std::atomic<bool> sizeLarge{false};
  std::atomic<bool> resolution1280{false};
  std::atomic<bool> resolution640{false};
  // Scanning page.
  std::atomic<bool> stop{false};
  std::atomic<bool> retry{false};
  // Edit page.
  std::atomic<bool> home{false};
  std::atomic<bool> save{false};
  // Remind dialog of the scanning page.
  std::atomic<bool> remindConfirm{false};
  std::atomic<bool> remindTickBox{false};
};

extern FixedHover fixedHover;

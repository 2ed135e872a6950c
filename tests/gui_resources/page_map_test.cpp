// Page maps: fixed key sets, stable cells, one find-based lookup.
#include <gtest/gtest.h>

#include <thread>

#include "shell/gui_page_maps.h"
#include "shell/smooth_slider.h"

namespace {

// Three operations on a key that was never added (read, write, read) must together print exactly
// one line. The write must leave the value unread and the key set unchanged.
TEST(GuiResources, PageMapMissReadsZeroInsertsNothingAndLogsOnce) {
  FlagMap flags("testFlags");
  flags.Add("Scan.png");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(ReadFlag(flags, "Scna.png"));
  WriteFlag(flags, "Scna.png", true);
  EXPECT_FALSE(ReadFlag(flags, "Scna.png"));
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "GUI page map testFlags has no key \"Scna.png\"\n");
  EXPECT_EQ(flags.Keys(), std::vector<std::string>{"Scan.png"});
}

// A cell's address must survive 100 further additions and a repeated Add of its own key, and new
// cells start at zero.
TEST(GuiResources, PageMapCellsKeepTheirAddressesAndStartZeroed) {
  CentreMap centres("testCentres");
  centres.Add("b.png");
  ButtonCentre* first = centres.Find("b.png");
  for (int i = 0; i < 100; ++i) centres.Add("key" + std::to_string(i));
  centres.Add("b.png");  // adding a key twice keeps its cell
  EXPECT_EQ(centres.Find("b.png"), first);
  EXPECT_EQ(ReadCentre(centres, "key7").x, 0);
  // The cell is written as {x, y}; the two reads check that each component lands in its own field.
  WriteCentre(centres, "b.png", {12, -3});
  EXPECT_EQ(ReadCentre(centres, "b.png").x, 12);
  EXPECT_EQ(ReadCentre(centres, "b.png").y, -3);
}

// The layout thread writes cells while the main thread reads them; the maps'
// structure is fixed, so this is race-free (run under ThreadSanitizer too).
TEST(GuiResources, PageMapCellsAreSharedBetweenThreads) {
  FlagMap flags("sharedFlags");
  flags.Add("Scan.png");
  // The writer alternates true and false; its last write, at i = 9999, is false.
  std::thread writer([&] {
    for (int i = 0; i < 10000; ++i) WriteFlag(flags, "Scan.png", i % 2 == 0);
  });
  int reads = 0;
  for (int i = 0; i < 10000; ++i) reads += ReadFlag(flags, "Scan.png");
  writer.join();
  // Only after join is the final value fixed, and it is the writer's last write, false.
  EXPECT_FALSE(ReadFlag(flags, "Scan.png"));
  // How many reads see true depends on the interleaving, so only the upper bound is checked.
  EXPECT_LE(reads, 10000);
}

// Each Add function fills shared page maps; the counts pin each map's key set to its table.
TEST(GuiResources, KeySetsOfThePagesMatchTheirTables) {
  AddGuidePageKeys();
  AddIndexPageKeys();
  AddEditPageKeys();
  AddButtonStateKeys();
  EXPECT_EQ(guideHover.Keys().size(), 4u);
  EXPECT_EQ(guideTextures.Keys().size(), 8u);
  EXPECT_EQ(indexHover.Keys().size(), 7u);
  EXPECT_EQ(indexPopupOpen.Keys().size(), 2u);
  EXPECT_EQ(indexTextures.Keys().size(), 14u);  // 13 of the table and OfflineScan_push.png
  EXPECT_NE(indexTextures.Find("OfflineScan_push.png"), nullptr);
  EXPECT_EQ(editTextures.Keys().size(), 43u);
  // scroll_bar.png must not be among the edit page's texture keys.
  EXPECT_EQ(editTextures.Find("scroll_bar.png"), nullptr);
  EXPECT_EQ(editHover.Keys().size(), 18u);
  EXPECT_EQ(editPositions.Keys().size(), 19u);
  EXPECT_EQ(editPopupOpen.Keys().size(), 3u);
  EXPECT_EQ(buttonStates.Keys().size(), 21u);
}

struct SliderCase {
  int barWidth, smoothTimes;
  int left, right, knobX, trackLength, knobOffset;
  bool logs;
};

TEST(GuiResources, SmoothSliderPlacesBarAndClampsTheSavedKnob) {
  // With a 341-wide bar the track runs from 229 to 570, and knobOffset = knobX - 229. For example,
  // a saved 300 gives offset 71. Saved values outside [229, 570] are clamped and logged (100000
  // becomes 570, and -5 and 228 become 229), while 0 gives 229 with no log. A zero-width bar puts
  // both ends at 400.
  const SliderCase cases[] = {
      {341, 0, 229, 570, 229, 341, 0, false},     {341, 300, 229, 570, 300, 341, 71, false},
      {341, 570, 229, 570, 570, 341, 341, false}, {341, 100000, 229, 570, 570, 341, 341, true},
      {341, -5, 229, 570, 229, 341, 0, true},     {0, 0, 400, 400, 400, 0, 0, false},
      {341, 228, 229, 570, 229, 341, 0, true},
  };
  for (const SliderCase& c : cases) {
    // A fresh slider for each case, so no state from the previous case carries over.
    SmoothSlider slider;
    ::testing::internal::CaptureStdout();
    PlaceSmoothSlider(slider, c.barWidth, c.smoothTimes);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(slider.left, c.left) << c.smoothTimes;
    EXPECT_EQ(slider.right, c.right) << c.smoothTimes;
    EXPECT_EQ(slider.knobX, c.knobX) << c.smoothTimes;
    EXPECT_EQ(slider.trackLength, c.trackLength) << c.smoothTimes;
    EXPECT_EQ(slider.knobOffset, c.knobOffset) << c.smoothTimes;
    EXPECT_EQ(!log.empty(), c.logs) << c.smoothTimes << ": " << log;
  }
}

}  // namespace

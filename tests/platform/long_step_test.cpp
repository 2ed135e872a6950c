// A long step without a display: it runs on a thread of its own, the call
// returns only once it has ended, and what it throws reaches the caller.
#include "platform/long_step.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

TEST(LongStep, RunsOnAnotherThreadAndReturnsAfterItEnded) {
  // Long enough that the caller's first look at the step finds it running.
  const struct {
    const char* name;
    std::chrono::milliseconds lasts;
  } cases[] = {{"quick", std::chrono::milliseconds(0)}, {"long", std::chrono::milliseconds(400)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::thread::id ranOn;
    std::atomic<bool> ended{false};
    platform::RunLongStep([&] {
      ranOn = std::this_thread::get_id();
      std::this_thread::sleep_for(c.lasts);
      ended = true;
    });
    EXPECT_TRUE(ended);
    EXPECT_NE(ranOn, std::this_thread::get_id());
  }
}

TEST(LongStep, ThrowsWhatTheStepThrew) {
  EXPECT_THROW(platform::RunLongStep([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
}

}  // namespace

/*
 * Installs a capturing handler and checks that ShowMessageBox passes it the text and caption. Null
 * then restores a default that prints to stderr and no longer reaches the old handler.
 */
#include <gtest/gtest.h>

#include <string>

#include "tarvel3d.h"

namespace {

std::string lastText, lastCaption;

int CapturingHandler(const char* text, const char* caption, unsigned) {
  lastText = text;
  lastCaption = caption;
  return kIdOk;
}

TEST(MessageBox, InstalledHandlerReceivesBoxesAndNullRestoresDefault) {
  SetMessageBoxHandler(&CapturingHandler);
  EXPECT_EQ(ShowMessageBox("text", "caption", kMbOk), kIdOk);
  EXPECT_EQ(lastText, "text");
  EXPECT_EQ(lastCaption, "caption");
  SetMessageBoxHandler(nullptr);
  lastText.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox("second", "box", kMbOk), kIdOk);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("second"), std::string::npos);
  EXPECT_TRUE(lastText.empty());
}

}  // namespace

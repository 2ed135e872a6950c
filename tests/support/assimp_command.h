#pragma once

// Debian's assimp (package assimp-utils) reads our files back as an
// independent check. scripts/setup installs it, so a machine without it is
// a broken set-up: the checks that need it fail there instead of dropping
// out unseen.
#include <gtest/gtest.h>

#include <cstdlib>

namespace test_support {

// Success when the assimp command is on PATH; use it as
// ASSERT_TRUE(test_support::AssimpInstalled()) before the first assimp call.
inline testing::AssertionResult AssimpInstalled() {
  if (std::system("command -v assimp >/dev/null 2>&1") == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "assimp (assimp-utils) is not installed: run scripts/setup";
}

}  // namespace test_support

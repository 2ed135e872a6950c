#pragma once

#include <chrono>
#include <functional>
#include <string>

// What a body run in a child process left behind.
struct ChildOutcome {
  bool finished = false;  // ended before the time limit
  int exitCode = -1;      // 0 ran through, 2 threw, 3 leaked (sanitizer builds)
  std::string log;        // everything written to stdout
  std::string result;     // the body's return value (or the exception text)
};

// Runs body in a forked child with stdout captured, and kills the child when
// it outlives timeout. libcamhub keeps its root directory for the life of a
// process, and a hung camera must fail the test rather than stall it, so
// every camera scenario runs here. The body must not use gtest assertions.
// In sanitizer builds the child checks for leaks unless checkLeaks is off.
ChildOutcome RunInChild(const std::function<std::string()>& body,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60), bool checkLeaks = true);

// Describes an outcome for a failure message.
std::string Describe(const ChildOutcome& outcome);

#pragma once

#include <exception>
#include <iostream>

namespace ulvo {

// Runs body and returns its result; an exception (out of memory in our code
// or in CCCoreLib) becomes one log line and the failure result, so that none
// crosses the library boundary.
template <typename Result, typename Body>
Result GuardedCall(const char* operation, Result failure, Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::cout << operation << " failed: " << e.what() << std::endl;
    return failure;
  }
}

}  // namespace ulvo

#pragma once

// The one guard at the library's exported boundary: no exception leaves an
// exported function, and each one that is stopped says which operation
// failed and why.
#include <exception>
#include <iostream>

namespace ulvo {

// Runs body and returns its result; an exception (out of memory in our code
// or in a library we call) becomes one line "<operation> failed: <reason>"
// on standard output and the failure result.
template <typename Result, typename Body>
Result GuardedCall(const char* operation, Result failure, Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::cout << operation << " failed: " << e.what() << std::endl;
  } catch (...) {
    std::cout << operation << " failed: unknown exception" << std::endl;
  }
  return failure;
}

}  // namespace ulvo

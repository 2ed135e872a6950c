#pragma once

// Texts shared by several comparison operations, exactly as users and logs
// have always seen them.

namespace ulvo {

// Caption of every failure box of the comparison.
inline constexpr const char* kComparisonFailureCaption = "Mesh Compariosn process failure!";

// Printed when an operation needs both meshes and one is missing.
inline constexpr const char* kVoidEntityMessage = "Dialog initialization error! (void entity)";

}  // namespace ulvo

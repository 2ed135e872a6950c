/*
 * Gives each PLY value type its byte width in a binary file and its header name, and finds an
 * element's property by name.
 */
#include "mesh/files/ply_format.h"

namespace ply {

int SizeOf(Type type) {
  switch (type) {
    case Type::kInt8:
    case Type::kUint8:
      return 1;
    case Type::kInt16:
    case Type::kUint16:
      return 2;
    case Type::kInt32:
    case Type::kUint32:
    case Type::kFloat32:
      return 4;
    case Type::kFloat64:
      return 8;
  }
  // This is reached only for a value outside the eight named types.
  return 0;
}

const char* TypeName(Type type) {
  switch (type) {
    case Type::kInt8:
      return "char";
    case Type::kUint8:
      return "uchar";
    case Type::kInt16:
      return "short";
    case Type::kUint16:
      return "ushort";
    case Type::kInt32:
      return "int";
    case Type::kUint32:
      return "uint";
    case Type::kFloat32:
      return "float";
    case Type::kFloat64:
      return "double";
  }
  return "";
}

int FindProperty(const Element& element, const char* name) {
  for (size_t i = 0; i < element.properties.size(); ++i) {
    // The first match wins, so a name declared twice gives the lower index.
    if (element.properties[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ply

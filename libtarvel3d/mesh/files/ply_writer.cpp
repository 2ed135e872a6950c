/*
 * Writes a PLY file through out_. Open fixes the file name, the encoding and the element names in
 * their order. SetElementCount, DescribeProperty and DescribeListProperty then fill in counts and
 * properties by element name, and CompleteHeader writes the header from that state, so every count
 * must be set before it. Records follow through SelectElement and PutRecord, which turns a flat
 * array of doubles into ASCII tokens or binary scalars clamped to each property's type, and Close
 * ends the file.
 */
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "mesh/files/byte_order.h"
#include "mesh/files/number_text.h"
#include "mesh/files/ply_format.h"

namespace ply {

namespace {

const char* FormatLine(FileType type) {
  switch (type) {
    case FileType::kAscii:
      return "format ascii 1.0\n";
    case FileType::kBinaryBigEndian:
      return "format binary_big_endian 1.0\n";
    case FileType::kBinaryLittleEndian:
      return "format binary_little_endian 1.0\n";
  }
  return "";
}

// A case-insensitive check, so "model.PLY" keeps its name while "model" gets ".ply" appended.
bool EndsWithPly(const std::string& path) {
  static const char kEnding[] = ".ply";
  const size_t n = sizeof(kEnding) - 1;
  if (path.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = path[path.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEnding[i]) return false;
  }
  return true;
}

// Integer values are held to their type's range before the conversion, so
// no value can make the cast undefined.
template <typename T>
T ToInteger(double v) {
  // NaN fails this comparison too and becomes lowest(). E.g. ToInteger<uint8_t>(-5) gives 0 and
  // ToInteger<uint8_t>(300) gives 255.
  if (!(v >= static_cast<double>(std::numeric_limits<T>::lowest()))) return std::numeric_limits<T>::lowest();
  // The test is >= rather than > because int64_t's max() rounds up to 2^63 as a double, which is
  // already out of range.
  if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  // Inside the range the cast truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
  return static_cast<T>(v);
}

// The bytes of v in host order.
template <typename T>
void StoreAs(char* bytes, T v) {
  std::memcpy(bytes, &v, sizeof v);
}

}  // namespace

bool Writer::Open(const std::string& path, const std::vector<std::string>& elementNames, FileType type) {
  if (type != FileType::kAscii && type != FileType::kBinaryBigEndian &&
      type != FileType::kBinaryLittleEndian) {
    return false;
  }
  const std::string name = EndsWithPly(path) ? path : path + ".ply";
  if (!out_.Open(name.c_str())) return false;
  type_ = type;
  elements_.clear();
  // The header lists elements in the order given here; each starts with count 0 and no properties.
  for (const std::string& element : elementNames) elements_.push_back({element, 0, {}});
  // Find hands out pointers into elements_, which changes size only here, so the selection is
  // reset together with it.
  selected_ = nullptr;
  return true;
}

Element* Writer::Find(const std::string& name) {
  for (Element& e : elements_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

void Writer::SetElementCount(const std::string& element, int64_t count) {
  // An element name that was not given to Open is ignored without notice, here and in both
  // Describe methods.
  if (Element* e = Find(element)) e->count = count;
}

void Writer::DescribeProperty(const std::string& element, const std::string& name, Type type) {
  // A scalar property carries a countType that the header and PutValue never read.
  if (Element* e = Find(element)) e->properties.push_back({name, type, false, Type::kUint8});
}

void Writer::DescribeListProperty(const std::string& element, const std::string& name, Type countType,
                                  Type entryType) {
  if (Element* e = Find(element)) e->properties.push_back({name, entryType, true, countType});
}

void Writer::CompleteHeader() {
  std::string header = "ply\n";
  header += FormatLine(type_);
  for (const Element& e : elements_) {
    header += "element " + e.name + " " + std::to_string(e.count) + "\n";
    for (const Property& p : e.properties) {
      header += "property ";
      if (p.isList) header += std::string("list ") + TypeName(p.countType) + " ";
      header += std::string(TypeName(p.type)) + " " + p.name + "\n";
    }
  }
  header += "end_header\n";
  out_.Write(header.data(), header.size());
}

void Writer::SelectElement(const std::string& element) { selected_ = Find(element); }

void Writer::PutValue(Type type, double value, bool last) {
  char* w = out_.Room(meshio::kNumberTextBytes + 2);
  // In ASCII each value is followed by a blank, or by a newline when it is the last value of its
  // record.
  if (type_ == FileType::kAscii) {
    switch (type) {
      case Type::kFloat32:
        w = meshio::FormatShortest(w, static_cast<float>(value));
        break;
      case Type::kFloat64:
        w = std::to_chars(w, w + meshio::kNumberTextBytes, value).ptr;
        break;
      default:
        w = meshio::FormatInteger(w, ToInteger<int64_t>(value));
        break;
    }
    *w++ = last ? '\n' : ' ';
    // The reservation made by Room is shared by both encodings; Commit keeps only the part up to
    // the given end.
    out_.Commit(w);
    return;
  }
  char bytes[8];
  const int n = SizeOf(type);
  switch (type) {
    case Type::kInt8:
      StoreAs(bytes, ToInteger<int8_t>(value));
      break;
    case Type::kUint8:
      StoreAs(bytes, ToInteger<uint8_t>(value));
      break;
    case Type::kInt16:
      StoreAs(bytes, ToInteger<int16_t>(value));
      break;
    case Type::kUint16:
      StoreAs(bytes, ToInteger<uint16_t>(value));
      break;
    case Type::kInt32:
      StoreAs(bytes, ToInteger<int32_t>(value));
      break;
    case Type::kUint32:
      StoreAs(bytes, ToInteger<uint32_t>(value));
      break;
    case Type::kFloat32:
      StoreAs(bytes, static_cast<float>(value));
      break;
    case Type::kFloat64:
      StoreAs(bytes, value);
      break;
  }
  // Big-endian files get the bytes reversed after they are stored in host order.
  if (type_ == FileType::kBinaryBigEndian) meshio::SwapBytes(bytes, n);
  std::memcpy(w, bytes, static_cast<size_t>(n));
  out_.Commit(w + n);
}

// values is flat: each scalar in turn, and for a list its count followed by that many entries.
// E.g. for "list uchar int vertex_indices", {3, 0, 1, 2} writes "3 0 1 2" and a newline in ASCII.
// Nothing is written when no element is selected.
void Writer::PutRecord(const double* values) {
  if (selected_ == nullptr) return;
  const std::vector<Property>& properties = selected_->properties;
  size_t k = 0;
  for (size_t i = 0; i < properties.size(); ++i) {
    const Property& p = properties[i];
    const bool lastProperty = i + 1 == properties.size();
    if (!p.isList) {
      PutValue(p.type, values[k++], lastProperty);
      continue;
    }
    // A negative or NaN count is written as 0 and takes no entries from values.
    const int64_t count = std::max<int64_t>(0, ToInteger<int64_t>(values[k++]));
    // An empty list in the last position must end the line with its count token.
    PutValue(p.countType, static_cast<double>(count), lastProperty && count == 0);
    for (int64_t j = 0; j < count; ++j) PutValue(p.type, values[k++], lastProperty && j + 1 == count);
  }
}

bool Writer::Close() { return out_.Close(); }

}  // namespace ply

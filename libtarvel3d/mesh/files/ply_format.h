#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/files/output_file.h"

// A small reader and writer of the published PLY format in its three
// encodings. Values travel as doubles, which hold every PLY number type
// exactly; the mesh code converts them to its own types.
namespace ply {

enum class FileType : int { kAscii = 1, kBinaryBigEndian = 2, kBinaryLittleEndian = 3 };

enum class Type : uint8_t { kInt8, kUint8, kInt16, kUint16, kInt32, kUint32, kFloat32, kFloat64 };

// Bytes of one value of the type in a binary file.
int SizeOf(Type type);

// The header name of a type as written ("uchar", "int", "float", ...).
const char* TypeName(Type type);

struct Property {
  std::string name;
  Type type = Type::kFloat32;  // of the scalar, or of a list's entries
  bool isList = false;
  Type countType = Type::kUint8;  // of a list's entry count
};

struct Element {
  std::string name;
  int64_t count = 0;
  std::vector<Property> properties;
};

// Whether the first line of the bytes is the PLY magic line "ply"; enough
// bytes to hold that line decide.
bool StartsAsPly(const char* data, size_t size);

// Index of the named property in the element, -1 when the file lacks it.
int FindProperty(const Element& element, const char* name);

// One record as read: per property, the value of a scalar (a list's entry
// count for a list) and, for a list, its entries.
struct Record {
  std::vector<double> values;
  std::vector<std::vector<double>> lists;
};

class Reader {
 public:
  // Parses the header of data (kept, not copied). False, with a reason in
  // error(), for a malformed header or element counts that the bytes after
  // the header cannot hold.
  bool Open(const char* data, size_t size);
  const std::string& error() const { return error_; }

  FileType fileType() const { return type_; }
  const std::vector<Element>& elements() const { return elements_; }

  // The data is read element after element in header order: each element is
  // either read record by record or skipped as a whole.
  bool ReadRecord(const Element& element, Record* record);
  bool SkipElement(const Element& element);

 private:
  bool ParseHeader();
  bool ReadValue(Type type, double* out);
  bool Fail(const std::string& reason);

  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  FileType type_ = FileType::kAscii;
  std::vector<Element> elements_;
  std::string error_;
};

class Writer {
 public:
  // Creates the file for the named elements in the given encoding; ".ply" is
  // appended to a name that does not end with it in any case.
  bool Open(const std::string& path, const std::vector<std::string>& elementNames, FileType type);

  void SetElementCount(const std::string& element, int64_t count);
  void DescribeProperty(const std::string& element, const std::string& name, Type type);
  void DescribeListProperty(const std::string& element, const std::string& name, Type countType,
                            Type entryType);
  void CompleteHeader();

  // Records are written for one selected element at a time: per property in
  // declared order, a scalar takes one value and a list its entry count
  // followed by the entries.
  void SelectElement(const std::string& element);
  void PutRecord(const double* values);

  // True when the whole file reached the disk.
  bool Close();

 private:
  Element* Find(const std::string& name);
  void PutValue(Type type, double value, bool last);

  meshio::OutputFile out_;
  FileType type_ = FileType::kAscii;
  std::vector<Element> elements_;
  const Element* selected_ = nullptr;
};

}  // namespace ply

/*
 * Reads PLY mesh files held in memory. Open parses the text header into elements_, each with its
 * properties, and leaves pos_ at the first data byte; it then refuses data shorter than the
 * smallest size all elements together could take. ReadRecord and SkipElement both take records
 * from the shared pos_, so elements must be read or skipped in header order, record by record.
 * ReadValue is the one place values are decoded, from ASCII tokens or binary scalars, and every
 * value comes out as a double. Failures store their reason through Fail and return false.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "mesh/files/byte_order.h"
#include "mesh/files/number_text.h"
#include "mesh/files/ply_format.h"
#include "mesh/files/text_lines.h"

namespace ply {

namespace {

using meshio::TextSpan;
using meshio::TokenIs;

// Maps a header type word to Type, matching case-sensitively; the classic names (uchar, float) and
// the sized ones (uint8, float32) are both accepted. For any other word, including an empty token,
// *type is left untouched and false is returned.
bool ParseType(TextSpan token, Type* type) {
  static const struct {
    const char* name;
    Type type;
  } kNames[] = {{"char", Type::kInt8},      {"int8", Type::kInt8},       {"uchar", Type::kUint8},
                {"uint8", Type::kUint8},    {"short", Type::kInt16},     {"int16", Type::kInt16},
                {"ushort", Type::kUint16},  {"uint16", Type::kUint16},   {"int", Type::kInt32},
                {"int32", Type::kInt32},    {"uint", Type::kUint32},     {"uint32", Type::kUint32},
                {"float", Type::kFloat32},  {"float32", Type::kFloat32}, {"double", Type::kFloat64},
                {"float64", Type::kFloat64}};
  const std::string word(token.begin, token.end);
  for (const auto& entry : kNames) {
    if (word == entry.name) {
      *type = entry.type;
      return true;
    }
  }
  return false;
}

// A value of type T from its bytes in host order.
template <typename T>
double LoadAs(const char* bytes) {
  T v;
  std::memcpy(&v, bytes, sizeof v);
  return static_cast<double>(v);
}

// Every Type other than the two floating ones counts as an integer; list counts must be of such a
// type.
bool IsIntegerType(Type type) { return type != Type::kFloat32 && type != Type::kFloat64; }

// ASCII data is a stream of tokens; line ends separate them like blanks.
bool IsDataBlank(char c) { return c == '\n' || meshio::IsBlank(c); }

// Bytes that the records of an element take at least: in a binary file every
// scalar and every list count; in ASCII one character and a separator per
// token (the very last token of the file may lack its separator).
uint64_t MinimumBytes(const Element& element, FileType type) {
  uint64_t perRecord = 0;
  for (const Property& p : element.properties) {
    if (type == FileType::kAscii) {
      // A list counts as a single token, its count, because a list may hold no entries.
      perRecord += 2;
    } else {
      perRecord += static_cast<uint64_t>(SizeOf(p.isList ? p.countType : p.type));
    }
  }
  // E.g. x, y and z as float32 with 10 records take 12 × 10 = 120 bytes in binary, and 6 × 10 − 1
  // = 59 bytes in ASCII.
  const uint64_t total = perRecord * static_cast<uint64_t>(element.count);
  return (type == FileType::kAscii && total > 0) ? total - 1 : total;
}

}  // namespace

bool Reader::Fail(const std::string& reason) {
  error_ = reason;
  return false;
}

bool Reader::Open(const char* data, size_t size) {
  pos_ = data;
  end_ = data + size;
  elements_.clear();
  error_.clear();
  if (!ParseHeader()) return false;
  // Each element's minimum is subtracted in turn, so the check is against the sum over all
  // elements, not against each element alone.
  uint64_t remaining = static_cast<uint64_t>(end_ - pos_);
  for (const Element& element : elements_) {
    const uint64_t need = MinimumBytes(element, type_);
    if (need > remaining)
      return Fail("element \"" + element.name + "\" needs more bytes than the file holds");
    remaining -= need;
  }
  return true;
}

// True when the first line holds exactly one token, ply in any case; blanks around it are allowed,
// including a trailing '\r'. An empty first line or extra words fail.
bool StartsAsPly(const char* data, size_t size) {
  meshio::LineReader lines(data, size);
  TextSpan line;
  if (!lines.Next(&line)) return false;
  const char* p = line.begin;
  return TokenIs(meshio::NextToken(p, line.end), "ply") && meshio::NextToken(p, line.end).empty();
}

bool Reader::ParseHeader() {
  meshio::LineReader lines(pos_, static_cast<size_t>(end_ - pos_));
  TextSpan line;
  if (pos_ == end_) return Fail("empty file");
  if (!StartsAsPly(pos_, static_cast<size_t>(end_ - pos_))) return Fail("not a PLY file");
  // Steps over the magic line that StartsAsPly has already checked on the same bytes.
  lines.Next(&line);  // the magic line
  bool haveFormat = false;
  while (lines.Next(&line)) {
    const char* p = line.begin;
    const TextSpan keyword = meshio::NextToken(p, line.end);
    const std::string word(keyword.begin, keyword.end);
    // Keywords are compared case-sensitively; blank lines, comments and obj_info lines may appear
    // anywhere in the header.
    if (word.empty() || word == "comment" || word == "obj_info") continue;
    if (word == "end_header") {
      if (!haveFormat) return Fail("no format line");
      // Data starts right after the end_header line's '\n', or at the end of the file when that
      // line has none.
      pos_ = lines.position();
      return true;
    }
    // A repeated format line replaces the encoding set by an earlier one.
    if (word == "format") {
      const TextSpan encoding = meshio::NextToken(p, line.end);
      const std::string name(encoding.begin, encoding.end);
      if (name == "ascii") {
        type_ = FileType::kAscii;
      } else if (name == "binary_little_endian") {
        type_ = FileType::kBinaryLittleEndian;
      } else if (name == "binary_big_endian") {
        type_ = FileType::kBinaryBigEndian;
      } else {
        return Fail("unknown format \"" + name + "\"");
      }
      haveFormat = true;
    } else if (word == "element") {
      const TextSpan name = meshio::NextToken(p, line.end);
      const TextSpan count = meshio::NextToken(p, line.end);
      int64_t n = -1;
      // The count must fill its whole token and lie in 0 to INT32_MAX; "12x", "-1" and a missing
      // count all fail.
      const auto r = std::from_chars(count.begin, count.end, n);
      if (name.empty() || r.ec != std::errc() || r.ptr != count.end || n < 0 ||
          n > std::numeric_limits<int32_t>::max()) {
        return Fail("bad element line");
      }
      elements_.push_back({std::string(name.begin, name.end), n, {}});
    } else if (word == "property") {
      if (elements_.empty()) return Fail("property before any element");
      Property property;
      TextSpan token = meshio::NextToken(p, line.end);
      // Only "list" is matched ignoring case. The count type must be an integer type, and the
      // entry type follows it.
      if (TokenIs(token, "list")) {
        property.isList = true;
        if (!ParseType(meshio::NextToken(p, line.end), &property.countType) ||
            !IsIntegerType(property.countType)) {
          return Fail("bad list count type");
        }
        token = meshio::NextToken(p, line.end);
      }
      if (!ParseType(token, &property.type)) return Fail("unknown property type");
      const TextSpan name = meshio::NextToken(p, line.end);
      if (name.empty()) return Fail("property without a name");
      property.name.assign(name.begin, name.end);
      // A property belongs to the most recent element line.
      elements_.back().properties.push_back(property);
    } else {
      return Fail("unknown header line \"" + word + "\"");
    }
  }
  return Fail("no end_header line");
}

// Decodes one value of type at pos_ into *out and moves pos_ past it. Returns false at the end of
// data or on a token it cannot read; in ASCII, pos_ moves past a bad token as well.
bool Reader::ReadValue(Type type, double* out) {
  if (type_ == FileType::kAscii) {
    const char* b = pos_;
    while (b != end_ && IsDataBlank(*b)) ++b;
    const char* e = b;
    while (e != end_ && !IsDataBlank(*e)) ++e;
    pos_ = e;
    if (b == e) return false;
    if (IsIntegerType(type)) {
      int64_t whole = 0;
      const auto r = std::from_chars(b, e, whole);
      // An integer token that from_chars cannot take whole, such as 3.0, is not refused here; it
      // falls through to ParseDouble below.
      if (r.ec == std::errc() && r.ptr == e) {
        *out = static_cast<double>(whole);
        return true;
      }
    } else if (type == Type::kFloat32) {
      float single = 0.0f;
      // Float32 tokens are parsed as float, so the result is a value a float can hold, and it
      // widens exactly to double.
      if (!meshio::ParseFloat(b, e, &single)) return false;
      *out = single;
      return true;
    }
    // Float64 tokens end up here, and so do integer tokens that failed the whole-token integer
    // parse.
    return meshio::ParseDouble(b, e, out);
  }
  const int n = SizeOf(type);
  // A binary scalar cut short by the end of the data fails without moving pos_.
  if (end_ - pos_ < n) return false;
  char bytes[8];
  std::memcpy(bytes, pos_, static_cast<size_t>(n));
  pos_ += n;
  // Big-endian files have the n bytes reversed before LoadAs reads them in host order.
  if (type_ == FileType::kBinaryBigEndian) meshio::SwapBytes(bytes, n);
  switch (type) {
    case Type::kInt8:
      *out = LoadAs<int8_t>(bytes);
      break;
    case Type::kUint8:
      *out = LoadAs<uint8_t>(bytes);
      break;
    case Type::kInt16:
      *out = LoadAs<int16_t>(bytes);
      break;
    case Type::kUint16:
      *out = LoadAs<uint16_t>(bytes);
      break;
    case Type::kInt32:
      *out = LoadAs<int32_t>(bytes);
      break;
    case Type::kUint32:
      *out = LoadAs<uint32_t>(bytes);
      break;
    case Type::kFloat32:
      *out = LoadAs<float>(bytes);
      break;
    case Type::kFloat64:
      *out = LoadAs<double>(bytes);
      break;
  }
  return true;
}

// values[i] receives a scalar property's value, or a list's entry count, and lists[i] receives the
// list's entries; lists[i] is written only for list properties. The vectors are resized rather
// than cleared, so one record can be reused.
bool Reader::ReadRecord(const Element& element, Record* record) {
  const size_t n = element.properties.size();
  record->values.resize(n);
  record->lists.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Property& property = element.properties[i];
    if (!property.isList) {
      if (!ReadValue(property.type, &record->values[i])) return Fail("data ends early");
      continue;
    }
    double count = 0.0;
    if (!ReadValue(property.countType, &count)) return Fail("data ends early");
    // Entries take at least their size in a binary file and a character and
    // a separator in ASCII (the file's last one may lack its separator), so a
    // count the rest of the file cannot hold is refused before anything is
    // reserved.
    const double left = static_cast<double>(end_ - pos_);
    // E.g. 5 bytes left ("1 2 3") gives an ASCII room of 3 entries; 12 bytes left gives a room of
    // 3 float32 entries.
    const double room = type_ == FileType::kAscii ? (left + 1) / 2 : left / SizeOf(property.type);
    // Negative and fractional counts fail this test, and so does NaN, because every comparison
    // with it is false.
    if (!(count >= 0 && count <= room) || count != std::floor(count)) return Fail("bad list length");
    record->values[i] = count;
    std::vector<double>& entries = record->lists[i];
    entries.resize(static_cast<size_t>(count));
    for (double& entry : entries) {
      if (!ReadValue(property.type, &entry)) return Fail("data ends early");
    }
  }
  return true;
}

// Binary elements without lists have a fixed record size, so they are passed over in one jump that
// is checked against the bytes left. ASCII elements, and elements with lists, are read record by
// record into scratch, which checks them as well.
bool Reader::SkipElement(const Element& element) {
  // With no properties, records take no bytes or tokens, so there is nothing to pass over.
  if (element.properties.empty()) return true;
  bool fixedSize = type_ != FileType::kAscii;
  uint64_t recordBytes = 0;
  for (const Property& p : element.properties) {
    fixedSize = fixedSize && !p.isList;
    recordBytes += static_cast<uint64_t>(SizeOf(p.type));
  }
  if (fixedSize) {
    const uint64_t total = recordBytes * static_cast<uint64_t>(element.count);
    if (total > static_cast<uint64_t>(end_ - pos_)) return Fail("data ends early");
    pos_ += total;
    return true;
  }
  Record scratch;
  for (int64_t r = 0; r < element.count; ++r) {
    if (!ReadRecord(element, &scratch)) return false;
  }
  return true;
}

}  // namespace ply

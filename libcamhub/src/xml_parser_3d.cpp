#include <boost/property_tree/xml_parser.hpp>
#include <exception>
#include <iostream>
#include <locale>
#include <sstream>

#include "camhub.h"
#include "nesting_depth.h"
#include "tree_file_write.h"

namespace ulvo {

namespace {
using boost::property_tree::xml_parser_error;
constexpr char kIndentChar = '\t';
constexpr int kIndentCount = 1;

// fileName only names the file in the errors.
void WriteXmlTree(std::ostream& stream, const ptree& tree, const std::string& fileName) {
  const auto settings =
      boost::property_tree::xml_writer_make_settings<std::string>(kIndentChar, kIndentCount, "utf-8");
  boost::property_tree::xml_parser::write_xml_internal(stream, tree, fileName, settings);
}
}  // namespace

XmlParser3D::XmlParser3D() = default;
XmlParser3D::XmlParser3D(const XmlParser3D& other) = default;
XmlParser3D& XmlParser3D::operator=(const XmlParser3D& other) = default;
XmlParser3D::~XmlParser3D() = default;

ptree XmlParser3D::Read(std::string fileName) {
  // Callers notice a bad file by its missing keys, so the error is only
  // printed; read_xml swaps the parsed tree in on success alone.
  try {
    std::string text;
    const FileRead read = ReadRegularFile(fileName, text);
    if (read != FileRead::kRead) {
      throw xml_parser_error(read == FileRead::kCannotOpen ? "cannot open file" : "read error", fileName, 0);
    }
    if (const int line = XmlTooDeepLine(text)) throw xml_parser_error("nesting too deep", fileName, line);
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    // Reading from a stream, read_xml knows no file name: its errors get the
    // file's.
    try {
      boost::property_tree::read_xml(stream, static_cast<ptree&>(*this), 0);
    } catch (const xml_parser_error& e) {
      throw xml_parser_error(e.message(), fileName, e.line());
    }
  } catch (const std::exception& e) {
    std::cout << e.what() << std::endl;
  }
  return *this;
}

void XmlParser3D::Write(std::string fileName, ptree tree) {
  WriteTreeFile<xml_parser_error>(fileName,
                                  [&](std::ostream& stream) { WriteXmlTree(stream, tree, fileName); });
}

void XmlParser3D::Write(std::ostream& stream, ptree tree) {
  stream.imbue(std::locale::classic());
  WriteXmlTree(stream, tree, std::string());
}

std::string XmlParser3D::get(std::string path) { return ptree::get<std::string>(path); }

}  // namespace ulvo

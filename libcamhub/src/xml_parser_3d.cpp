#include <boost/property_tree/xml_parser.hpp>
#include <exception>
#include <iostream>
#include <locale>

#include "camhub.h"
#include "nesting_depth.h"

namespace ulvo {

namespace {
constexpr char kIndentChar = '\t';
constexpr int kIndentCount = 1;
}  // namespace

XmlParser3D::XmlParser3D() = default;
XmlParser3D::XmlParser3D(const XmlParser3D& other) = default;
XmlParser3D& XmlParser3D::operator=(const XmlParser3D& other) = default;
XmlParser3D::~XmlParser3D() = default;

ptree XmlParser3D::Read(std::string fileName) {
  // Callers notice a bad file by its missing keys, so the error is only
  // printed; read_xml swaps the parsed tree in on success alone.
  try {
    if (const int line = XmlFileTooDeepLine(fileName)) {
      throw boost::property_tree::xml_parser_error("nesting too deep", fileName, line);
    }
    boost::property_tree::read_xml(fileName, static_cast<ptree&>(*this), 0, std::locale::classic());
  } catch (const std::exception& e) {
    std::cout << e.what() << std::endl;
  }
  return *this;
}

void XmlParser3D::Write(std::string fileName, ptree tree) {
  const auto settings =
      boost::property_tree::xml_writer_make_settings<std::string>(kIndentChar, kIndentCount, "utf-8");
  boost::property_tree::write_xml(fileName, tree, std::locale::classic(), settings);
}

std::string XmlParser3D::get(std::string path) { return ptree::get<std::string>(path); }

}  // namespace ulvo

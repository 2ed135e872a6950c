#pragma once

#include <fstream>
#include <locale>
#include <string>

// Settings files are written through this, the way Boost's file writers
// write them (opened by name, the classic locale, the writer's own checks),
// with one check more: Boost leaves the last flush to the stream's
// destructor, where a full disk goes unseen and a cut-off file passes for a
// written one. Here the close is checked and its failure throws Error
// "write error", the message the writers give for a failed write.
namespace ulvo {

// writeTree(stream) writes the tree to the open stream and throws Error on
// its own failures.
template <class Error, class WriteTree>
void WriteTreeFile(const std::string& fileName, WriteTree writeTree) {
  std::ofstream stream(fileName);
  if (!stream) throw Error("cannot open file", fileName, 0);
  stream.imbue(std::locale::classic());
  writeTree(stream);
  stream.close();
  if (!stream) throw Error("write error", fileName, 0);
}

}  // namespace ulvo

// The include rules of the library's folders: the table in layers.txt (which
// folder may include which, the open folders, the named exceptions) and the
// check of every `#include "..."` of the library's sources against it.
#pragma once
#include <filesystem>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layout {

struct LayerTable {
  std::map<std::string, std::set<std::string>> rows;        // folder -> folders it may include
  std::set<std::string> open;                                // folders without a seam
  std::map<std::string, std::set<std::string>> exceptions;  // folder -> headers it may include besides
};

// Reads the table; each line it cannot read adds "<name>:<line>: <why>" to
// errors.
LayerTable ReadLayerTable(std::istream& in, const std::string& name, std::vector<std::string>* errors);

// The seam header of a folder: named after its last part ("render/elements"
// -> "render/elements/elements.h").
std::string SeamHeader(const std::string& folder);

// Every include of the sources under root (in the folders of the table's
// rows) that the table does not allow, as "<file>:<line>: <why>", and every
// row or exception that names what does not exist.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root, const LayerTable& table);

}  // namespace layout

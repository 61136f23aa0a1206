// The include rules of the library's folders: the table in layers.txt (which
// folder may include which, the open folders, the named exceptions, the
// folders outside the library, the cycles between folders known today) and
// the check of every include of the library's sources against it.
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
  std::set<std::string> outside;                             // top folders that are not the library's
  std::set<std::set<std::string>> cycles;                    // the folders of each cycle known today
};

// Reads the table; each line it cannot read adds "<name>:<line>: <why>" to
// errors.
LayerTable ReadLayerTable(std::istream& in, const std::string& name, std::vector<std::string>* errors);

// The seam header of a folder: named after its last part ("render/elements"
// -> "render/elements/elements.h").
std::string SeamHeader(const std::string& folder);

// Every include of the sources under root (in the folders of the table's
// rows) that the table does not allow, as "<file>:<line>: <why>"; every
// row or exception that names what does not exist, every exception no include
// needs, every top folder with sources that has no row and is not outside;
// and every cycle between folders that differs from the table's known ones.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root, const LayerTable& table);

// The cycles between the library's folders, each as the sorted folders of one
// strongly connected part of the graph of their includes (a folder including
// a header of another), in the form "cycle: a b c".
std::vector<std::string> FolderCycles(const std::filesystem::path& root, const LayerTable& table);

// Every definition of a record signature (kSig...) or a status value
// (kStatus...) in the sources under root outside format/, as
// "<file>:<line>: defines <name> outside format/". Build trees (folders with a
// CMakeCache.txt) and hidden folders are passed over.
std::vector<std::string> StrayFormatConstants(const std::filesystem::path& root);

}  // namespace layout

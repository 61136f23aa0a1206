// The include rules of the library's folders: the table in layers.txt (the
// layers of folders, bottom first; the open folders, the named exceptions,
// the folders outside the library, the cycles between folders known today)
// and the check of every include of the library's sources against it.
#pragma once
#include <filesystem>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layout {

struct LayerTable {
  std::vector<std::vector<std::string>> layers;              // the folders of each layer, bottom first
  std::map<std::string, size_t> level;                       // folder -> its layer (0 the bottom)
  std::set<std::string> open;                                // folders without a seam
  std::map<std::string, std::set<std::string>> exceptions;  // folder -> headers it may include besides
  std::set<std::string> outside;                             // top folders that are not the library's
  std::set<std::set<std::string>> cycles;                    // the folders of each cycle known today
};

// Reads the table; each line it cannot read, and each folder named in a
// second layer, adds "<name>:<line>: <why>" to errors.
LayerTable ReadLayerTable(std::istream& in, const std::string& name, std::vector<std::string>* errors);

// The folder of the table that holds the path (relative to the root): the
// longest folder of its layers that is a prefix of it, or "" when none is.
std::string FolderOf(const LayerTable& table, const std::string& path);

// The seam header of a folder: named after its last part ("render/elements"
// -> "render/elements/elements.h").
std::string SeamHeader(const std::string& folder);

// The folder of the table that holds the path (relative to the root): the
// longest folder of its layers that is a prefix of it, or "" when none is.
std::string FolderOf(const LayerTable& table, const std::string& path);

// The source files under the top folders of the table's layers, sorted.
std::vector<std::filesystem::path> LibrarySources(const std::filesystem::path& root, const LayerTable& table);

// Every include of the sources under root (in the folders of the table's
// layers) that the table does not allow, as "<file>:<line>: <why>": a folder
// includes its own headers, the seam header of a folder of its layer or a
// lower one, any header of an open folder of its layer or a lower one, and
// what an exception names. Also every layer folder that is no folder of the
// tree, every open, exception or cycle line naming a folder of no layer or a
// file that does not exist, every exception no include needs, every top
// folder with sources that is in no layer and not outside; and every cycle
// between folders that differs from the table's known ones.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root, const LayerTable& table);

// The cycles between the library's folders, each as the sorted folders of one
// strongly connected part of the graph of their includes (a folder including
// a header of another), in the form "cycle: a b c".
std::vector<std::string> FolderCycles(const std::filesystem::path& root, const LayerTable& table);

// Every definition of a record signature (kSig...), a status value
// (kStatus...) or a name that format/record_layout.h gives an offset or flag
// outside its namespaces, in the sources under root outside format/, as
// "<file>:<line>: defines <name> outside format/". Build trees (folders with a
// CMakeCache.txt) and hidden folders are passed over.
std::vector<std::string> StrayFormatConstants(const std::filesystem::path& root);

}  // namespace layout

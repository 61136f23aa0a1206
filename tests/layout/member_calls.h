// The members of the exported classes that the library's compiled sources
// call, read from the symbols their object files leave to the linker (a call,
// a constructor or destructor, or a member's address taken), and the folders
// whose object files define them.
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/layout/include_rules.h"

namespace layout {

// A symbol of a library source's object file: one the object refers to
// without defining it ('U'), or code it defines ('T'), by its demangled name.
struct SourceSymbol {
  std::string source;  // the source's path, as "render/output_flush.cpp"
  std::string folder;  // the table's folder that holds the source
  char type;
  std::string name;
};

// The code symbols of the object files under objects_root (named "<source
// path>.o", as the build names them) of the sources in the table's folders,
// read with nm. The object file of a unity build's batch (one folder's
// sources, read from its "<batch>_cxx.cxx" beside it, whose includes lie
// under source_root) counts for all its sources: its symbols' source is
// "<source> + <source>". With an object list (the build's object files, one
// path a line), only the objects it names are read. *read is false when no
// object file was found or nm could not read them.
std::vector<SourceSymbol> ReadSourceSymbols(const std::filesystem::path& objects_root,
                                            const std::filesystem::path& source_root, const LayerTable& table,
                                            bool* read, const std::filesystem::path& object_list_file = {});

// Every member of KavelRTItem or KavelRTChunk that a source in one of the
// folders refers to without defining it, as "<source>: <member>".
std::vector<std::string> ExportedMemberCalls(const std::vector<SourceSymbol>& symbols,
                                             const std::set<std::string>& folders);

// The classes the headers of the folder export ("class TARNO_API <name>"),
// sorted.
std::vector<std::string> ExportedClasses(const std::filesystem::path& include_folder);

// Every call, from a source in the callers' folders, of a member of one of
// the classes that a source of a folder in a higher layer than the caller's
// defines, as "<source>: <member> (defined in <folder>)".
std::vector<std::string> UpwardMemberCalls(const std::vector<SourceSymbol>& symbols, const LayerTable& table,
                                           const std::set<std::string>& callers,
                                           const std::vector<std::string>& classes);

// The folders of the table below the given folder's layer.
std::set<std::string> FoldersBelow(const LayerTable& table, const std::string& folder);

}  // namespace layout

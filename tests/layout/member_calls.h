// The members of the exported rich text classes that the library's compiled
// sources call, read from the symbols their object files leave to the linker
// (a call, a constructor or destructor, or a member's address taken).
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/layout/include_rules.h"

namespace layout {

// Every member of KavelRTItem or KavelRTChunk that an object file under
// objects_root (named "<source path>.o", as the build names them) refers to
// without defining it, for the sources that lie in one of the folders, as
// "<source>: <member>" (a source belongs to the table's folder that holds
// it). The object file of a unity build's batch (one folder's sources, read
// from its "<batch>_cxx.cxx" beside it, whose includes lie under
// source_root) counts for all its sources: "<source> + <source>: <member>".
// *read is false when no object file of those folders was found or nm could
// not read them.
std::vector<std::string> ExportedMemberCalls(const std::filesystem::path& objects_root,
                                             const std::filesystem::path& source_root, const LayerTable& table,
                                             const std::set<std::string>& folders, bool* read);

// The folders of the table below the given folder's layer.
std::set<std::string> FoldersBelow(const LayerTable& table, const std::string& folder);

}  // namespace layout

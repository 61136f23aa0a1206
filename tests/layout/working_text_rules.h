// Who names the session's working texts: its return area with the return
// length, and its three scratch texts. The exported classes and the script
// runner answer through them; the layers below take and return typed values,
// so a text one of them leaves behind cannot overwrite another's answer or
// run past the area.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/layout/include_rules.h"

namespace layout {

// The members of the session that name its working texts, as a file of the
// code spells them, each with its line, in order. Comments, text and
// character literals are passed over.
std::vector<std::pair<int, std::string>> WorkingTextNames(const std::string& code);

struct WorkingTextRules {
  std::set<std::string> folders;             // folders that may name them
  std::map<std::string, std::string> files;  // file (from the root) -> why it may name them
};

// Every naming of a working text in the library's sources under root outside
// the rules' folders and files, as "<file>:<line>: names <member> below the
// exported layer"; every file of the rules that is no file of the tree, or
// that names none ("<file>: names no working text: drop it from the list").
std::vector<std::string> CheckWorkingTexts(const std::filesystem::path& root, const LayerTable& table,
                                           const WorkingTextRules& rules);

}  // namespace layout

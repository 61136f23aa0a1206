// The include rules of the library's folders.
#include "tests/layout/include_rules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace layout {
namespace {

const std::set<std::string> kSourceExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".def", ".inc"};

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// "except <folder> -> <header>"
bool ReadException(const std::string& line, LayerTable* table) {
  const std::vector<std::string> words = Words(line);
  if (words.size() != 4 || words[0] != "except" || words[2] != "->") return false;
  table->exceptions[words[1]].insert(words[3]);
  return true;
}

// "<folder>: <folders>" or "open: <folders>"
bool ReadRow(const std::string& line, LayerTable* table) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  const std::string folder = Trim(line.substr(0, colon));
  if (folder.empty() || folder.find(' ') != std::string::npos) return false;
  const std::vector<std::string> folders = Words(line.substr(colon + 1));
  if (folder == "open") {
    table->open.insert(folders.begin(), folders.end());
  } else {
    if (table->rows.count(folder)) return false;
    table->rows[folder].insert(folders.begin(), folders.end());
  }
  return true;
}

// The folder of the table that holds the path: the longest row that is a
// prefix of it, or "" when none is.
std::string FolderOf(const LayerTable& table, const std::string& path) {
  std::string best;
  for (const auto& [folder, row] : table.rows) {
    const bool holds = path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                       path[folder.size()] == '/';
    if (holds && folder.size() > best.size()) best = folder;
  }
  return best;
}

// The quoted name of an `#include "..."` line, or "" for any other line.
std::string QuotedInclude(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return "";
  const size_t end = line.find('"', at + 1);
  return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
}

// Where the compiler finds a quoted include: beside the including file, else
// from the root, else in include/. The path relative to root, or "" when none
// of them is a file.
std::string ResolveInclude(const fs::path& root, const fs::path& file, const std::string& name) {
  for (const fs::path& base : {file.parent_path(), root, root / "include"}) {
    const fs::path candidate = (base / name).lexically_normal();
    if (fs::is_regular_file(candidate)) return candidate.lexically_relative(root).generic_string();
  }
  return "";
}

bool Allowed(const std::set<std::string>& items, const std::string& item) { return items.count(item) != 0; }

// Why the include of target (resolved) from a file of folder is not allowed,
// or "" when it is.
std::string Violation(const LayerTable& table, const std::string& folder, const std::string& name,
                      const std::string& target) {
  const std::string quoted = "\"" + name + "\"";
  if (target.empty()) return "includes " + quoted + ", which names no file of the tree";
  if (target.rfind("host/", 0) == 0) return "includes " + quoted + " of the host";
  const std::string target_folder = FolderOf(table, target);
  if (target_folder.empty()) return "includes " + quoted + ", which lies outside the library's folders";
  if (target_folder == folder) return "";
  const auto exceptions = table.exceptions.find(folder);
  if (exceptions != table.exceptions.end() && Allowed(exceptions->second, target)) return "";
  if (!Allowed(table.rows.at(folder), target_folder)) {
    return "includes " + quoted + ", but " + folder + " may not include " + target_folder +
           " (not in its row of layers.txt)";
  }
  if (Allowed(table.open, target_folder) || target == SeamHeader(target_folder)) return "";
  return "includes " + quoted + " past the seam of " + target_folder + ": include " + SeamHeader(target_folder) +
         ", or list the crossing as an exception in layers.txt";
}

std::vector<std::string> CheckTable(const fs::path& root, const LayerTable& table) {
  std::vector<std::string> errors;
  auto need_row = [&](const std::string& folder, const std::string& where) {
    if (!table.rows.count(folder)) errors.push_back("layers.txt: " + where + " names " + folder + ", which has no row");
  };
  for (const auto& [folder, row] : table.rows) {
    for (const std::string& other : row) need_row(other, "the row of " + folder);
  }
  for (const std::string& folder : table.open) need_row(folder, "open");
  for (const auto& [folder, headers] : table.exceptions) {
    need_row(folder, "an exception");
    for (const std::string& header : headers) {
      if (!fs::is_regular_file(root / header)) {
        errors.push_back("layers.txt: the exception " + folder + " -> " + header + " names no file");
      }
    }
  }
  return errors;
}

// The source files under the top folders of the table's rows, sorted.
std::vector<fs::path> LibrarySources(const fs::path& root, const LayerTable& table) {
  std::set<std::string> tops;
  for (const auto& [folder, row] : table.rows) tops.insert(folder.substr(0, folder.find('/')));
  std::vector<fs::path> files;
  for (const std::string& top : tops) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (entry.is_regular_file() && kSourceExtensions.count(entry.path().extension().string())) {
        files.push_back(entry.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

LayerTable ReadLayerTable(std::istream& in, const std::string& name, std::vector<std::string>* errors) {
  LayerTable table;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const bool read = line.rfind("except ", 0) == 0 ? ReadException(line, &table) : ReadRow(line, &table);
    if (!read) errors->push_back(name + ":" + std::to_string(number) + ": cannot read \"" + line + "\"");
  }
  return table;
}

std::string SeamHeader(const std::string& folder) {
  return folder + "/" + folder.substr(folder.rfind('/') + 1) + ".h";
}

std::vector<std::string> CheckIncludes(const fs::path& root, const LayerTable& table) {
  std::vector<std::string> errors = CheckTable(root, table);
  for (const fs::path& file : LibrarySources(root, table)) {
    const std::string relative = file.lexically_relative(root).generic_string();
    const std::string folder = FolderOf(table, relative);
    if (folder.empty()) {
      errors.push_back(relative + ": lies in no folder of layers.txt");
      continue;
    }
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const std::string name = QuotedInclude(line);
      if (name.empty()) continue;
      const std::string why = Violation(table, folder, name, ResolveInclude(root, file, name));
      if (!why.empty()) errors.push_back(relative + ":" + std::to_string(number) + ": " + why);
    }
  }
  return errors;
}

}  // namespace layout

// The include rules of the library's folders.
#include "tests/layout/include_rules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace layout {
namespace {

// Compared with what path::extension() returns, so each entry keeps its dot and the match is
// case-sensitive. A file with another extension is not read by any check here.
const std::set<std::string> kSourceExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".def", ".inc"};

// The "\r" matters for files with CRLF line ends, since getline takes off the "\n" alone. Text of
// blanks only returns early, because substr from npos would throw.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Any run of whitespace separates words, and blank text gives an empty list, which the callers
// test for where a line needs folders.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string CannotRead(const std::string& line) { return "cannot read \"" + line + "\""; }

// "except <folder> -> <header>"; why not, or "".
std::string ReadException(const std::string& line, LayerTable* table) {
  // The arrow must stand as a word of its own: "except a -> b/c.h" gives four words, "except
  // a->b/c.h" gives two and is refused. Several lines for one folder add up in its set.
  const std::vector<std::string> words = Words(line);
  if (words.size() != 4 || words[0] != "except" || words[2] != "->") return CannotRead(line);
  table->exceptions[words[1]].insert(words[3]);
  return "";
}

// "layer: <folders>", the next layer up; why not, or "". A folder already
// in a layer stays there.
std::string ReadLayer(const std::string& line, const std::vector<std::string>& folders, LayerTable* table) {
  if (folders.empty()) return CannotRead(line);
  std::string why;
  std::vector<std::string> layer;
  for (const std::string& folder : folders) {
    // This layer is not pushed yet, so layers.size() is its own index, counted from 0; messages
    // add 1. emplace leaves an existing entry alone, and the entry it returns tells which layer
    // the folder is already in.
    const auto [at, fresh] = table->level.emplace(folder, table->layers.size());
    if (fresh) {
      layer.push_back(folder);
    } else if (why.empty()) {
      why = "\"" + line + "\" names " + folder + ", which is already in layer " + std::to_string(at->second + 1);
    }
  }
  // The layer is added even when a folder on the line was refused, and even if it ends up empty.
  // Otherwise the layers above would get lower numbers and set off misleading errors later.
  table->layers.push_back(layer);
  return why;
}

// "layer: <folders>", "open: <folders>", "outside: <folders>" or
// "cycle: <folders>"; why not, or "".
std::string ReadKeyed(const std::string& line, LayerTable* table) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return CannotRead(line);
  const std::string key = Trim(line.substr(0, colon));
  const std::vector<std::string> folders = Words(line.substr(colon + 1));
  if (key == "layer") return ReadLayer(line, folders, table);
  // These three keys add to sets, so they may be repeated over several lines, and a folder named
  // twice counts once. Only "layer" depends on the order of the lines.
  if (key == "open") {
    table->open.insert(folders.begin(), folders.end());
  } else if (key == "outside") {
    // A cycle is kept as a set of folders, so the order in which the line names them does not
    // matter when CompareCycles looks it up.
    table->outside.insert(folders.begin(), folders.end());
  } else if (key == "cycle" && folders.size() >= 2) {
    table->cycles.insert(std::set<std::string>(folders.begin(), folders.end()));
  } else {
    return CannotRead(line);
  }
  return "";
}

}  // namespace

std::string FolderOf(const LayerTable& table, const std::string& path) {
  // The longest matching folder wins: with "richtext" and "richtext/engine" both in layers,
  // "richtext/engine/engine.h" belongs to the second. The path is relative to the root, with
  // forward slashes. A path that no folder holds gives "".
  std::string best;
  for (const auto& [folder, layer] : table.level) {
    // The slash test keeps "copy" from claiming "copying/a.h". The size test comes first, so the
    // index stays inside the path.
    const bool holds = path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                       path[folder.size()] == '/';
    if (holds && folder.size() > best.size()) best = folder;
  }
  return best;
}

namespace {

struct Include {
  std::string name;     // "" when the line includes nothing
  bool angled = false;  // #include <...>
};

// The name of an `#include "..."` or `#include <...>` line.
Include IncludeOf(const std::string& line) {
  // Reads one line as text, without preprocessing: an include inside "#if 0" counts, one behind
  // "//" does not. Blanks around the "#" and before the name are accepted.
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  // The name must start right after "include" and blanks, so "#include_next <a.h>" and "#include
  // MACRO" are taken as lines that include nothing.
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return {};
  const bool angled = line[at] == '<';
  const size_t end = line.find(angled ? '>' : '"', at + 1);
  if (end == std::string::npos) return {};
  return {line.substr(at + 1, end - at - 1), angled};
}

// Where the compiler finds an include: a quoted one beside the including
// file, else (as an angled one) from the root, else in include/. The path
// relative to root, or "" when none of them is a file.
std::string ResolveInclude(const fs::path& root, const fs::path& file, const Include& include) {
  std::vector<fs::path> bases = {root, root / "include"};
  // The folder of the including file goes first, so a quoted "a.h" there hides an "a.h" in the
  // root, just as the first file found ends the search.
  if (!include.angled) bases.insert(bases.begin(), file.parent_path());
  for (const fs::path& base : bases) {
    // Normalizing folds "..", so that "../copy/copy.h" from a file in html/ becomes "copy/copy.h",
    // the form that the table and SeamHeader use. A path that climbs out of the root keeps its
    // leading ".." and so falls in no folder.
    const fs::path candidate = (base / include.name).lexically_normal();
    if (fs::is_regular_file(candidate)) return candidate.lexically_relative(root).generic_string();
  }
  return "";
}

std::string Spelled(const Include& include) {
  return include.angled ? "<" + include.name + ">" : "\"" + include.name + "\"";
}

// A build tree (CMake's) or a hidden folder: not sources of the project.
bool PassedOver(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return name.empty() || name[0] == '.' || fs::exists(folder / "CMakeCache.txt");
}

bool HoldsSources(const fs::path& folder) {
  // The loop holds the iterator itself because only the iterator can be told not to enter a
  // folder. The starting folder is not tested with PassedOver here; the caller does that first.
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && PassedOver(it->path())) {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && kSourceExtensions.count(it->path().extension().string())) {
      return true;
    }
  }
  return false;
}

using Crossing = std::pair<std::string, std::string>;  // folder -> header

// Whether the layers allow a file of folder to include target, a header of
// target_folder (another folder): its seam, or any header of an open folder,
// in the same layer or a lower one.
bool LayersAllow(const LayerTable& table, const std::string& folder, const std::string& target,
                 const std::string& target_folder) {
  // Lower layers have smaller numbers. at() throws for an unknown folder, so both folders must
  // come from FolderOf, which returns keys of this map or "", and the caller has ruled out "".
  if (table.level.at(target_folder) > table.level.at(folder)) return false;
  return table.open.count(target_folder) != 0 || target == SeamHeader(target_folder);
}

// Why the include of target (resolved) from a file of folder is not allowed,
// or "" when it is. An exception that allows it is added to used.
std::string Violation(const LayerTable& table, const std::string& folder, const Include& include,
                      const std::string& target, std::set<Crossing>* used) {
  const std::string quoted = Spelled(include);
  // An angled name that is not found in the tree is taken for a system or library header and
  // allowed. A quoted name has to resolve.
  if (target.empty()) {
    return include.angled ? "" : "includes " + quoted + ", which names no file of the tree";
  }
  if (include.angled) return "includes " + quoted + " of the tree in angle brackets: name it in quotes";
  // Tested before the layers and exceptions, so no line in layers.txt can allow an include from
  // host/.
  if (target.rfind("host/", 0) == 0) return "includes " + quoted + " of the host";
  const std::string target_folder = FolderOf(table, target);
  if (target_folder.empty()) return "includes " + quoted + ", which lies outside the library's folders";
  if (target_folder == folder || LayersAllow(table, folder, target, target_folder)) return "";
  // Exceptions are consulted only after the layers have refused the include. That way used holds
  // just the exceptions that are needed, and CheckIncludes can report the rest as idle.
  const auto exceptions = table.exceptions.find(folder);
  if (exceptions != table.exceptions.end() && exceptions->second.count(target)) {
    used->insert({folder, target});
    return "";
  }
  // Only the wording depends on this test, since the include is refused either way: a target in a
  // higher layer has to move down, while one in the same or a lower layer can be reached through
  // its seam.
  if (table.level.at(target_folder) > table.level.at(folder)) {
    return "includes " + quoted + " of " + target_folder + ", a layer above " + folder +
           "'s: move what it needs down, or list the crossing as an exception in layers.txt";
  }
  return "includes " + quoted + " past the seam of " + target_folder + ": include " + SeamHeader(target_folder) +
         ", or list the crossing as an exception in layers.txt";
}

std::vector<std::string> CheckTable(const fs::path& root, const LayerTable& table) {
  std::vector<std::string> errors;
  for (size_t layer = 0; layer < table.layers.size(); ++layer) {
    for (const std::string& folder : table.layers[layer]) {
      if (fs::is_directory(root / folder)) continue;
      errors.push_back("layers.txt: layer " + std::to_string(layer + 1) + " names " + folder +
                       ", which is no folder of the tree");
    }
  }
  // A folder in no layer has no level, so an open, exception or cycle line that names it could
  // never take effect; a misspelled name shows up here.
  auto need_layer = [&](const std::string& folder, const std::string& where) {
    if (table.level.count(folder)) return;
    errors.push_back("layers.txt: " + where + " names " + folder + ", which is in no layer");
  };
  for (const std::string& folder : table.open) need_layer(folder, "open");
  for (const auto& [folder, headers] : table.exceptions) {
    need_layer(folder, "an exception");
    for (const std::string& header : headers) {
      if (!fs::is_regular_file(root / header)) {
        errors.push_back("layers.txt: the exception " + folder + " -> " + header + " names no file");
      }
    }
  }
  for (const auto& cycle : table.cycles) {
    for (const std::string& folder : cycle) need_layer(folder, "a cycle");
  }
  return errors;
}

// The top folders of the table's layers.
std::set<std::string> TopFolders(const LayerTable& table) {
  std::set<std::string> tops;
  // "richtext/engine" gives "richtext". For a name without a slash find returns npos, and substr
  // then takes the whole name.
  for (const auto& [folder, layer] : table.level) tops.insert(folder.substr(0, folder.find('/')));
  return tops;
}

// The source files under the top folders of the table's layers, sorted.
std::vector<fs::path> LibrarySources(const fs::path& root, const LayerTable& table) {
  // Searching from the top folders, not from the folders of the layers, also finds files in a
  // subfolder that no layer names, which WalkIncludes then reports. It also keeps files of nested
  // layer folders from being listed twice.
  const std::set<std::string> tops = TopFolders(table);
  std::vector<fs::path> files;
  for (const std::string& top : tops) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (entry.is_regular_file() && kSourceExtensions.count(entry.path().extension().string())) {
        files.push_back(entry.path());
      }
    }
  }
  // Directory iteration has no fixed order; sorting keeps the error lists the same from run to
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

// The top folders under root that hold sources but are neither in a layer
// of the table nor among the folders outside the library.
std::vector<std::string> FoldersInNoLayer(const fs::path& root, const LayerTable& table) {
  const std::set<std::string> tops = TopFolders(table);
  std::vector<std::string> errors;
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    const std::string name = folder.filename().string();
    // The cheap lookups come first and HoldsSources last, since it may walk the whole folder.
    // Folders without source files are not reported.
    if (tops.count(name) || table.outside.count(name) || PassedOver(folder) || !HoldsSources(folder)) continue;
    errors.push_back(name +
                     "/: holds sources but is in no layer of layers.txt (add it to a layer, or name it outside)");
  }
  return errors;
}

// Which folder includes which (a folder's includes of itself left out).
using FolderGraph = std::map<std::string, std::set<std::string>>;

// Walks every include of the library's sources: its violations go to errors
// (when given), the exceptions it needs to used, its crossing to graph.
void WalkIncludes(const fs::path& root, const LayerTable& table, std::vector<std::string>* errors,
                  std::set<Crossing>* used, FolderGraph* graph) {
  for (const fs::path& file : LibrarySources(root, table)) {
    const std::string relative = file.lexically_relative(root).generic_string();
    const std::string folder = FolderOf(table, relative);
    if (folder.empty()) {
      // Without a folder there is no layer to judge by, so the includes of this file are not
      // checked and add nothing to the graph.
      if (errors) errors->push_back(relative + ": lies in no folder of layers.txt");
      continue;
    }
    (*graph)[folder];
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const Include include = IncludeOf(line);
      if (include.name.empty()) continue;
      const std::string target = ResolveInclude(root, file, include);
      const std::string why = Violation(table, folder, include, target, used);
      if (!why.empty() && errors) errors->push_back(relative + ":" + std::to_string(number) + ": " + why);
      // The graph takes every include that lands in another folder of the layers, refused and
      // excepted ones too, so the cycles show how the folders really depend on each other.
      const std::string target_folder = target.empty() ? "" : FolderOf(table, target);
      if (!target_folder.empty() && target_folder != folder) (*graph)[folder].insert(target_folder);
    }
  }
}

// The strongly connected parts of more than one folder (Tarjan's walk).
class CycleFinder {
 public:
  // The whole search runs here, and cycles() only hands out the result. Starting from each folder
  // not yet numbered covers graphs that fall into separate pieces.
  explicit CycleFinder(const FolderGraph& graph) : graph_(graph) {
    for (const auto& [folder, targets] : graph_) {
      if (!index_.count(folder)) Visit(folder);
    }
  }
  // Returned by value because callers ask a temporary finder: in the range-for of FolderCycles a
  // reference into it could outlive the finder.
  std::set<std::set<std::string>> cycles() const { return cycles_; }

 private:
  void Visit(const std::string& folder) {
    // index_ is the order of first visit and low_ the smallest index known to be reachable within
    // the open part. For a -> b -> a, a gets 0 and b gets 1; b sees a on the stack, so low_ of b
    // drops to 0. Back in a, low_ equals index_, and b and a are popped as one part.
    index_[folder] = low_[folder] = next_++;
    stack_.push_back(folder);
    on_stack_.insert(folder);
    const auto targets = graph_.find(folder);
    if (targets != graph_.end()) {
      for (const std::string& target : targets->second) {
        if (!index_.count(target)) {
          Visit(target);
          low_[folder] = std::min(low_[folder], low_[target]);
        } else if (on_stack_.count(target)) {
          // A target that has a number but is off the stack belongs to a part already closed.
          // Counting it would join folders that cannot reach each other both ways.
          low_[folder] = std::min(low_[folder], index_[target]);
        }
      }
    }
    // This folder belongs to a part whose first visited folder is further down the stack, so it
    // stays there until that folder pops it.
    if (low_[folder] != index_[folder]) return;
    std::set<std::string> part;
    std::string member;
    do {
      member = stack_.back();
      stack_.pop_back();
      on_stack_.erase(member);
      part.insert(member);
    } while (member != folder);
    // A folder in no cycle forms a part of its own and is dropped.
    if (part.size() > 1) cycles_.insert(part);
  }

  const FolderGraph& graph_;
  std::map<std::string, int> index_, low_;
  std::vector<std::string> stack_;
  std::set<std::string> on_stack_;
  std::set<std::set<std::string>> cycles_;
  int next_ = 0;
};

// Writes the cycle the way ReadKeyed reads it, so the line can be copied into layers.txt. The set
// puts the folders in sorted order.
std::string CycleLine(const std::set<std::string>& folders) {
  std::string line = "cycle:";
  for (const std::string& folder : folders) line += " " + folder;
  return line;
}

// The cycles found that the table does not list, and the listed ones that
// are gone (the list keeps to today's tree).
std::vector<std::string> CompareCycles(const std::set<std::set<std::string>>& found, const LayerTable& table) {
  std::vector<std::string> errors;
  // Cycles match only as whole sets. If {a, b} is listed and c has joined it, {a, b, c} is
  // reported as not listed and {a, b} as gone.
  for (const auto& cycle : found) {
    if (!table.cycles.count(cycle)) {
      errors.push_back("layers.txt: the folders include each other in a cycle it does not list: " + CycleLine(cycle));
    }
  }
  for (const auto& cycle : table.cycles) {
    if (!found.count(cycle)) errors.push_back("layers.txt: the listed " + CycleLine(cycle) + " is no longer there");
  }
  return errors;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char can have
// for bytes above 127.
bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The name of a kSig.../kStatus... constant the line gives a value to, or "".
std::string FormatConstantDefined(const std::string& line) {
  for (const std::string prefix : {"kSig", "kStatus"}) {
    for (size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at + 1)) {
      // A prefix in the middle of a longer word, as in "mkSigA", is no name of this kind; the
      // search goes on behind it.
      if (at > 0 && IsNameCharacter(line[at - 1])) continue;
      size_t end = at + prefix.size();
      // The capital keeps words like "kSignature" out. A digit may follow "kSig" but not
      // "kStatus".
      const bool named = end < line.size() && (std::isupper(static_cast<unsigned char>(line[end])) ||
                                               (prefix == "kSig" && std::isdigit(static_cast<unsigned char>(line[end]))));
      if (!named) continue;
      while (end < line.size() && IsNameCharacter(line[end])) ++end;
      const size_t sign = line.find_first_not_of(" \t", end);
      // "kSigItem = 5" defines the name and "kSigItem == 5" only compares it. The "=" has to come
      // next after blanks, so an array name followed by "[" is not matched.
      if (sign != std::string::npos && line[sign] == '=' && line.compare(sign, 2, "==") != 0) {
        return line.substr(at, end - at);
      }
    }
  }
  return "";
}

// The names format/record_layout.h defines outside its namespaces (those
// inside one, like kLength, are the record's own and may recur elsewhere).
std::set<std::string> RecordLayoutNames(const fs::path& root) {
  std::set<std::string> names;
  std::ifstream in(root / "format" / "record_layout.h");
  // Depth is counted from the text, so it relies on how the header is written: namespaces open at
  // the start of a line and close with exactly "}  // namespace". If the header cannot be opened,
  // the set stays empty.
  int depth = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("namespace ", 0) == 0) {
      ++depth;
    } else if (line.rfind("}  // namespace", 0) == 0) {
      --depth;
    } else if (depth == 0 && line.rfind("inline constexpr ", 0) == 0) {
      const size_t sign = line.find(" = ");
      if (sign == std::string::npos) continue;
      // The name is the word right before " = ": in "inline constexpr int kWidth = 4;" the last
      // space before it is the one after "int", which leaves "kWidth".
      const size_t start = line.rfind(' ', sign - 1) + 1;
      names.insert(line.substr(start, sign - start));
    }
  }
  return names;
}

// The first of the names the line gives a value to, or "".
std::string LayoutNameDefined(const std::string& line, const std::set<std::string>& names) {
  // Goes through the line word by word and compares whole words, so "kWidthMax = 4" does not count
  // as a definition of "kWidth".
  for (size_t at = 0; at < line.size();) {
    if (!IsNameCharacter(line[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < line.size() && IsNameCharacter(line[end])) ++end;
    const size_t sign = line.find_first_not_of(" \t", end);
    if (names.count(line.substr(at, end - at)) && sign != std::string::npos && line[sign] == '=' &&
        line.compare(sign, 2, "==") != 0) {
      return line.substr(at, end - at);
    }
    at = end;
  }
  return "";
}

}  // namespace

LayerTable ReadLayerTable(std::istream& in, const std::string& name, std::vector<std::string>* errors) {
  LayerTable table;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Everything from "#" on is a comment. Without one, find returns npos and substr keeps the
    // whole line.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::string why = line.rfind("except ", 0) == 0 ? ReadException(line, &table) : ReadKeyed(line, &table);
    // A bad line is reported and reading goes on, so one run shows all of them. The count includes
    // blank and comment lines, so the number matches the file.
    if (!why.empty()) errors->push_back(name + ":" + std::to_string(number) + ": " + why);
  }
  return table;
}

// The seam is named after the last part of the folder: "richtext/engine" gives
// "richtext/engine/engine.h". Without a slash, npos + 1 wraps to 0 and the whole name is used, so
// "copy" gives "copy/copy.h".
std::string SeamHeader(const std::string& folder) {
  return folder + "/" + folder.substr(folder.rfind('/') + 1) + ".h";
}

std::vector<std::string> CheckIncludes(const fs::path& root, const LayerTable& table) {
  std::vector<std::string> errors = CheckTable(root, table);
  for (const std::string& error : FoldersInNoLayer(root, table)) errors.push_back(error);
  std::set<Crossing> used;
  FolderGraph graph;
  // Has to run before the two checks below: it fills used, which tells the idle exceptions, and
  // graph, which the cycles are found in.
  WalkIncludes(root, table, &errors, &used, &graph);
  for (const auto& [folder, headers] : table.exceptions) {
    for (const std::string& header : headers) {
      // An exception whose header does not exist was already reported by CheckTable, so it is left
      // out here.
      if (!used.count({folder, header}) && fs::is_regular_file(root / header)) {
        errors.push_back("layers.txt: no include needs the exception " + folder + " -> " + header);
      }
    }
  }
  for (const std::string& error : CompareCycles(CycleFinder(graph).cycles(), table)) errors.push_back(error);
  return errors;
}

std::vector<std::string> FolderCycles(const fs::path& root, const LayerTable& table) {
  std::set<Crossing> used;
  FolderGraph graph;
  // Without an error list the walk only builds the graph. The exceptions it notes in used are not
  // needed here, but Violation writes to that set.
  WalkIncludes(root, table, nullptr, &used, &graph);
  std::vector<std::string> lines;
  for (const auto& cycle : CycleFinder(graph).cycles()) lines.push_back(CycleLine(cycle));
  return lines;
}

std::vector<std::string> StrayFormatConstants(const fs::path& root) {
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // Only the format folder directly under the root is left out; a folder of that name deeper
    // down is read. The walk covers the whole tree, tests included, not just the folders in
    // layers.
    const bool format = it->path() == root / "format";
    if (it->is_directory() && (format || PassedOver(it->path()))) {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && kSourceExtensions.count(it->path().extension().string())) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  const std::set<std::string> layout_names = RecordLayoutNames(root);
  std::vector<std::string> errors;
  for (const fs::path& file : files) {
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      std::string name = FormatConstantDefined(line);
      // The layout names are tried only when no prefixed constant was found, so a line gives one
      // error at most.
      if (name.empty()) name = LayoutNameDefined(line, layout_names);
      if (name.empty()) continue;
      errors.push_back(file.lexically_relative(root).generic_string() + ":" + std::to_string(number) + ": defines " +
                       name + " outside format/");
    }
  }
  return errors;
}

}  // namespace layout

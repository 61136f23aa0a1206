// The exported classes' members that object files refer to, and the object
// files that define them, read with nm.
#include "tests/layout/member_calls.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string_view>

namespace fs = std::filesystem;

namespace layout {
namespace {

constexpr std::string_view kObjectSuffix = ".o";
constexpr std::string_view kBatchSuffix = "_cxx.cxx";
constexpr const char* kItemClasses[] = {"KavelRTItem", "KavelRTChunk"};
constexpr size_t kFilesPerRun = 64;

// An object file with the source it was compiled from (a unity build's
// batch: all its sources) and the folder that holds them.
struct LibraryObject {
  fs::path path;
  std::string source;
  std::string folder;
};
using object_list = std::vector<LibraryObject>;

// Whether the symbol names a member of one of the classes ("Class::...").
bool IsMemberOf(const std::string& symbol, const std::vector<std::string>& classes) {
  for (const std::string& name : classes)
    if (symbol.size() > name.size() + 2 && symbol.compare(0, name.size(), name) == 0 &&
        symbol.compare(name.size(), 2, "::") == 0)
      return true;
  return false;
}

// The sources a unity build's batch file includes, relative to the source
// root, joined by " + ".
std::string BatchSources(const fs::path& batch_file, const fs::path& source_root) {
  std::ifstream in(batch_file);
  std::string line;
  std::string sources;
  constexpr std::string_view kInclude = "#include \"";
  while (std::getline(in, line)) {
    if (!line.starts_with(kInclude) || !line.ends_with('"')) continue;
    const fs::path source(line.substr(kInclude.size(), line.size() - kInclude.size() - 1));
    sources += (sources.empty() ? "" : " + ") + fs::relative(source, source_root).generic_string();
  }
  return sources;
}

// The folder of a batch's sources (one folder for all in a unity build's
// batches); empty when they lie in several.
std::string FolderOfBatch(const LayerTable& table, const std::string& sources) {
  std::string folder;
  for (size_t start = 0; start < sources.size();) {
    const size_t end = std::min(sources.find(" + ", start), sources.size());
    const std::string of = FolderOf(table, sources.substr(start, end - start));
    if (!folder.empty() && of != folder) return {};
    folder = of;
    start = end + 3;
  }
  return folder;
}

// The object files the build lists, one path a line; empty when there is no
// list.
std::set<std::string> ListedObjects(const fs::path& list) {
  std::set<std::string> listed;
  if (list.empty()) return listed;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) listed.insert(fs::path(line).lexically_normal().generic_string());
  return listed;
}

// The object files under the root whose sources lie in the table's folders,
// each with its source's path (a unity build's batch with all its sources)
// and folder. With a list, only the objects it names count: a build folder
// switched between plain and batched builds keeps the other kind's objects,
// which no longer go into the library.
object_list LibraryObjects(const fs::path& root, const fs::path& source_root, const LayerTable& table,
                           const fs::path& object_list_file) {
  const std::set<std::string> listed = ListedObjects(object_list_file);
  object_list objects;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    if (!it->is_regular_file() || !name.ends_with(kObjectSuffix)) continue;
    if (!object_list_file.empty() && !listed.count(it->path().lexically_normal().generic_string())) continue;
    std::string source = name.substr(0, name.size() - kObjectSuffix.size());
    std::string folder = FolderOf(table, source);
    if (source.ends_with(kBatchSuffix)) {
      source = BatchSources(root / source, source_root);
      folder = FolderOfBatch(table, source);
    }
    if (table.level.count(folder)) objects.push_back({it->path(), source, folder});
  }
  return objects;
}

// A line of "nm -A": "<object path>:<address> <type> <name>", the address
// blank for an undefined symbol. Only code ('T') and undefined ('U') symbols
// are kept: *path and *symbol are set for those.
bool ParseSymbolLine(std::string_view text, std::string* path, char* type, std::string* symbol) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  const size_t end = text.find(".o:");
  if (end == std::string_view::npos) return false;
  size_t at = text.find_first_not_of(' ', end + 3);  // the address, or the type of an undefined symbol
  if (at == std::string_view::npos) return false;
  if (at + 1 < text.size() && text[at + 1] != ' ') {
    at = text.find(' ', at);  // past the address
    if (at == std::string_view::npos) return false;
    ++at;
  }
  if (at + 2 >= text.size() || text[at + 1] != ' ') return false;
  const char letter = text[at];
  if (letter != 'T' && letter != 'U') return false;
  *path = std::string(text.substr(0, end + 2));
  *type = letter;
  *symbol = std::string(text.substr(at + 2));
  return true;
}

// Runs nm over the objects [first, last), adding each code and undefined
// symbol to its source; false when nm did not run cleanly.
bool ReadSymbols(const object_list& objects, size_t first, size_t last,
                 const std::map<std::string, const LibraryObject*>& object_at, std::vector<SourceSymbol>* symbols) {
  std::string command = "nm -A -C";
  for (size_t i = first; i < last; ++i) {
    const std::string path = objects[i].path.string();
    if (path.find('\'') != std::string::npos) return false;
    command += " '" + path + "'";
  }
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char line[4096];
  std::string path, name;
  char type = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    if (!ParseSymbolLine(line, &path, &type, &name)) continue;
    const auto object = object_at.find(path);
    if (object != object_at.end()) symbols->push_back({object->second->source, object->second->folder, type, name});
  }
  return pclose(pipe) == 0;
}

}  // namespace

std::vector<SourceSymbol> ReadSourceSymbols(const fs::path& objects_root, const fs::path& source_root,
                                            const LayerTable& table, bool* read, const fs::path& object_list_file) {
  const object_list objects = LibraryObjects(objects_root, source_root, table, object_list_file);
  std::map<std::string, const LibraryObject*> object_at;
  for (const LibraryObject& object : objects) object_at[object.path.string()] = &object;
  *read = !objects.empty();
  std::vector<SourceSymbol> symbols;
  for (size_t first = 0; *read && first < objects.size(); first += kFilesPerRun)
    *read = ReadSymbols(objects, first, std::min(first + kFilesPerRun, objects.size()), object_at, &symbols);
  return symbols;
}

std::set<std::string> FoldersBelow(const LayerTable& table, const std::string& folder) {
  std::set<std::string> below;
  const auto level = table.level.find(folder);
  if (level == table.level.end()) return below;
  for (const auto& [name, layer] : table.level)
    if (layer < level->second) below.insert(name);
  return below;
}

std::vector<std::string> ExportedMemberCalls(const std::vector<SourceSymbol>& symbols,
                                             const std::set<std::string>& folders) {
  const std::vector<std::string> classes(std::begin(kItemClasses), std::end(kItemClasses));
  std::set<std::string> calls;
  for (const SourceSymbol& symbol : symbols)
    if (symbol.type == 'U' && folders.count(symbol.folder) && IsMemberOf(symbol.name, classes))
      calls.insert(symbol.source + ": " + symbol.name);
  return {calls.begin(), calls.end()};
}

std::vector<std::string> ExportedClasses(const fs::path& include_folder) {
  // A class the host reads as a packed record carries its alignment too.
  const std::regex declaration("^class\\s+TARNO_API\\s+(?:TARNO_HOST_RECORD\\s+)?([A-Za-z_][A-Za-z0-9_]*)");
  std::set<std::string> classes;
  std::error_code error;
  for (fs::directory_iterator it(include_folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".h") continue;
    std::ifstream in(it->path());
    std::smatch match;
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, match, declaration)) classes.insert(match[1]);
  }
  return {classes.begin(), classes.end()};
}

std::vector<std::string> UpwardMemberCalls(const std::vector<SourceSymbol>& symbols, const LayerTable& table,
                                           const std::set<std::string>& callers,
                                           const std::vector<std::string>& classes) {
  std::map<std::string, std::string> defining_folder;  // member -> folder of the source that defines it
  for (const SourceSymbol& symbol : symbols)
    if (symbol.type == 'T' && IsMemberOf(symbol.name, classes))
      defining_folder[symbol.name] = symbol.folder;
  std::set<std::string> calls;
  for (const SourceSymbol& symbol : symbols) {
    if (symbol.type != 'U') continue;
    const auto definition = defining_folder.find(symbol.name);
    if (definition == defining_folder.end() || !callers.count(symbol.folder)) continue;
    if (table.level.at(definition->second) > table.level.at(symbol.folder))
      calls.insert(symbol.source + ": " + symbol.name + " (defined in " + definition->second + ")");
  }
  return {calls.begin(), calls.end()};
}

}  // namespace layout

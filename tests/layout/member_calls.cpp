// The exported rich text classes' members that object files refer to, read
// with nm.
#include "tests/layout/member_calls.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string_view>

namespace fs = std::filesystem;

namespace layout {
namespace {

constexpr std::string_view kObjectSuffix = ".o";
constexpr std::string_view kBatchSuffix = "_cxx.cxx";
constexpr const char* kExportedClasses[] = {"KavelRTItem::", "KavelRTChunk::"};
constexpr size_t kFilesPerRun = 64;

bool IsExportedMember(const std::string& symbol) {
  for (const char* prefix : kExportedClasses)
    if (symbol.rfind(prefix, 0) == 0) return true;
  return false;
}

// The sources a unity build's batch file includes, relative to the source
// root, joined by " + "; empty for an object file of one source.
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

// The object files under the root whose sources lie in the folders, each
// with its source's path (a unity build's batch with all its sources).
std::vector<std::pair<fs::path, std::string>> ObjectsIn(const fs::path& root, const fs::path& source_root,
                                                        const LayerTable& table, const std::set<std::string>& folders) {
  std::vector<std::pair<fs::path, std::string>> objects;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    if (!it->is_regular_file() || !name.ends_with(kObjectSuffix)) continue;
    std::string source = name.substr(0, name.size() - kObjectSuffix.size());
    std::string folder = FolderOf(table, source);
    if (source.ends_with(kBatchSuffix)) {
      source = BatchSources(root / source, source_root);
      folder = FolderOfBatch(table, source);
    }
    if (folders.count(folder)) objects.emplace_back(it->path(), source);
  }
  return objects;
}

// Runs nm over the objects [first, last): each undefined symbol with its
// object's path, "<path>: <symbol>"; false when nm did not run cleanly.
bool UndefinedSymbols(const std::vector<std::pair<fs::path, std::string>>& objects, size_t first, size_t last,
                      std::vector<std::pair<std::string, std::string>>* symbols) {
  std::string command = "nm -A -C --undefined-only";
  for (size_t i = first; i < last; ++i) {
    const std::string path = objects[i].first.string();
    if (path.find('\'') != std::string::npos) return false;
    command += " '" + path + "'";
  }
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t colon = text.find(": ");
    const size_t mark = text.find(" U ", colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || mark == std::string::npos) continue;
    symbols->emplace_back(text.substr(0, colon), text.substr(mark + 3));
  }
  return pclose(pipe) == 0;
}

}  // namespace

std::set<std::string> FoldersBelow(const LayerTable& table, const std::string& folder) {
  std::set<std::string> below;
  const auto level = table.level.find(folder);
  if (level == table.level.end()) return below;
  for (const auto& [name, layer] : table.level)
    if (layer < level->second) below.insert(name);
  return below;
}

std::vector<std::string> ExportedMemberCalls(const fs::path& objects_root, const fs::path& source_root,
                                             const LayerTable& table, const std::set<std::string>& folders,
                                             bool* read) {
  const std::vector<std::pair<fs::path, std::string>> objects = ObjectsIn(objects_root, source_root, table, folders);
  *read = !objects.empty();
  std::vector<std::pair<std::string, std::string>> symbols;
  for (size_t first = 0; *read && first < objects.size(); first += kFilesPerRun)
    *read = UndefinedSymbols(objects, first, std::min(first + kFilesPerRun, objects.size()), &symbols);
  std::map<std::string, std::string> source_of;
  for (const auto& [object, source] : objects) source_of[object.string()] = source;
  std::set<std::string> calls;
  for (const auto& [path, symbol] : symbols)
    if (IsExportedMember(symbol)) calls.insert(source_of[path] + ": " + symbol);
  return {calls.begin(), calls.end()};
}

}  // namespace layout

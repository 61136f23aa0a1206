// Test helper: the stored item values of the real notes under the fixtures
// folder (TARNO_FIXTURES overrides TARNO_FIXTURES_DIR).
#pragma once
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plat_test {

struct FixtureItem {
  std::string note;  // folder of the note
  std::string name;
  int type = 0;
  std::string value;  // raw value bytes, without the type word
};

inline std::filesystem::path FixturesDir() {
  const char* env = std::getenv("TARNO_FIXTURES");
  std::filesystem::path dir = env && *env ? env : TARNO_FIXTURES_DIR;
  return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every item stored in a file whose type the filter accepts, note by note in
// folder order and item order.
template <typename Filter>
std::vector<FixtureItem> FixtureItems(Filter accept) {
  std::vector<FixtureItem> items;
  const auto root = FixturesDir();
  if (root.empty()) return items;
  std::vector<std::filesystem::path> notes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename() == "note.json") notes.push_back(entry.path());
  }
  std::sort(notes.begin(), notes.end());
  for (const auto& path : notes) {
    cJSON* json = cJSON_Parse(ReadFile(path).c_str());
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(json, "items");
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list) {
      const cJSON* name = cJSON_GetObjectItemCaseSensitive(item, "name");
      const cJSON* type = cJSON_GetObjectItemCaseSensitive(item, "type");
      const cJSON* file = cJSON_GetObjectItemCaseSensitive(item, "file");
      if (!cJSON_IsString(name) || !cJSON_IsNumber(type) || !cJSON_IsString(file)) continue;
      if (!accept(std::string(name->valuestring), type->valueint)) continue;
      items.push_back({path.parent_path().string(), name->valuestring, type->valueint,
                       ReadFile(path.parent_path() / file->valuestring)});
    }
    cJSON_Delete(json);
  }
  return items;
}

}  // namespace plat_test

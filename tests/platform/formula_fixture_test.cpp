// Compiled formulas written by real installations (the hide-when formulas
// of rich text in the fixture notes) are foreign here: decompiling, starting
// and searching with them gives ERR_FORMULA_FOREIGN, never a crash.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/formula_test_util.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path FixturesDir() {
  const char* env = std::getenv("TARNO_FIXTURES");
  return env && *env ? fs::path(env) : fs::path(TARNO_FIXTURES_DIR);
}

// The data of every hide-when formula record (signature 0xFFBB; the formula
// runs from byte 14 to the record's end) in a composite value.
void HideWhenFormulas(const std::string& v, std::vector<std::string>* out) {
  size_t at = 0;
  while (at + 2 <= v.size()) {
    const auto b0 = static_cast<unsigned char>(v[at]), b1 = static_cast<unsigned char>(v[at + 1]);
    uint32_t len;
    if (b1 == 0xFF) {
      if (at + 4 > v.size()) return;
      uint16_t l16;
      std::memcpy(&l16, v.data() + at + 2, 2);
      len = l16;
    } else if (b1 == 0) {
      if (at + 6 > v.size()) return;
      std::memcpy(&len, v.data() + at + 2, 4);
    } else {
      len = b1;
    }
    if (len < 2 || at + len > v.size()) return;
    if (b0 == 0xBB && b1 == 0xFF && len > 14) out->push_back(v.substr(at + 14, len - 14));
    at += len + (len & 1);
  }
}

TEST(FormulaFixtures, FormulasCompiledElsewhereAreForeign) {
  const fs::path root = FixturesDir();
  if (!fs::is_directory(root)) GTEST_SKIP() << "no fixtures at " << root;
  std::vector<std::string> formulas;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "note.json") continue;
    cJSON* note = cJSON_Parse(ReadFile(entry.path()).c_str());
    const cJSON* items = cJSON_GetObjectItemCaseSensitive(note, "items");
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, items) {
      const cJSON* type = cJSON_GetObjectItemCaseSensitive(item, "type");
      const cJSON* file = cJSON_GetObjectItemCaseSensitive(item, "file");
      if (cJSON_IsNumber(type) && type->valueint == 1 && cJSON_IsString(file))
        HideWhenFormulas(ReadFile(entry.path().parent_path() / file->valuestring), &formulas);
    }
    cJSON_Delete(note);
  }
  ASSERT_FALSE(formulas.empty()) << "the fixtures hold hide-when formulas";
  for (const auto& f : formulas) {
    std::string text;
    EXPECT_EQ(formula_test::Decompile(f, &text), plat::ERR_FORMULA_FOREIGN);
    plat::FORMULAHANDLE h = 0;
    EXPECT_EQ(plat::FormulaComputeStart(f.data(), static_cast<uint32_t>(f.size()), &h),
              plat::ERR_FORMULA_FOREIGN);
    EXPECT_EQ(h, 0u);
  }
}

}  // namespace

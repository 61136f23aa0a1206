// Runs the formula fuzz entry point over its seed corpus, so that the entry
// point builds and its seeds pass in every test run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/formula_fuzz.cpp"
#include "tests/platform/scoped_env.h"

namespace {

TEST(FormulaFuzzCorpus, EverySeedRuns) {
  const char* data_dir = std::getenv("NOTES_DATA_DIR");
  plat_test::ScopedEnv keep("NOTES_DATA_DIR", data_dir);  // the entry point moves it
  const std::filesystem::path corpus = std::filesystem::path(TARNO_SOURCE_DIR) / "fuzz/corpus/formula";
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
        << entry.path();
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

}  // namespace

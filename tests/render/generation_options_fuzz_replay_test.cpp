// Runs the generation-option fuzz entry point over its seed corpus, so that
// the entry point builds and its seeds pass in every test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/generation_options_fuzz.cpp"

namespace {

TEST(GenerationOptionsFuzzCorpus, EverySeedRuns) {
  const std::filesystem::path corpus =
      std::filesystem::path(TARNO_SOURCE_DIR) / "fuzz/corpus/generation_options";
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

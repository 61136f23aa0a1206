// Runs the bitmap, picture and picture-header fuzz entry points over their
// seed corpora, so that they build and their seeds pass in every test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Each fuzz file defines its entry point under the same name, so the macro renames it for one
// include at a time. Without this, three definitions would clash in one program.
#define LLVMFuzzerTestOneInput BitmapFuzzOne
#include "fuzz/bitmap_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput PictureFuzzOne
#include "fuzz/picture_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput ImageHeaderFuzzOne
#include "fuzz/image_header_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

void Replay(const char* name, int (*entry)(const uint8_t*, size_t)) {
  const std::filesystem::path corpus = std::filesystem::path(TARNO_SOURCE_DIR) / "fuzz/corpus" / name;
  // Stops here because iterating over a missing directory would throw.
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  int seeds = 0;
  for (const auto& entry_path : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry_path.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // EXPECT lets the loop go on, so each failing seed is reported with its path.
    EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << entry_path.path();
    ++seeds;
  }
  // An empty folder would otherwise pass with nothing run.
  EXPECT_GT(seeds, 0);
}

TEST(PictureFuzzCorpus, BitmapSeedsRun) { Replay("bitmap", BitmapFuzzOne); }
TEST(PictureFuzzCorpus, PictureSeedsRun) { Replay("picture", PictureFuzzOne); }
TEST(PictureFuzzCorpus, ImageHeaderSeedsRun) { Replay("image_header", ImageHeaderFuzzOne); }

}  // namespace

// The fuzz entry point of the CSS engine run in the normal test run over its
// corpus and over seeded random inputs, and the identifier scanner (which
// that entry point does not reach) over seeded random bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "session/session.h"
#include "tests/support/fuzz_loops.h"

#define LLVMFuzzerTestOneInput CssRulesFuzzOne
#include "fuzz/css_rules_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using namespace std::string_literals;

TEST(CssFuzz, StyleSheetsAndInlineStyles) {
  const std::vector<std::string> corpus = testsupport::Corpus("css_rules");
  ASSERT_FALSE(corpus.empty());
  ShutdownHtmlParser();  // whatever ran before in this process
  const size_t before = HtmlLiveBlockCount();
  testsupport::RunSeeded(CssRulesFuzzOne, corpus, 5101, 1500,
                         "{}:;.#[]=~|>@*,()%!'\" \n\tabcdegilmnoprstuvwxy-_0123459\x80\0"s, 300);
  ShutdownHtmlParser();
  EXPECT_EQ(HtmlLiveBlockCount(), before);
}

// Random bytes (mostly letters and digits) in a block of exactly their size,
// scanned from a random position into a buffer of a random size: the scan
// stays inside the text and the buffer, and copies exactly what it passes.
TEST(CssFuzz, IdentifierScanStaysInsideItsText) {
  const std::string alphabet = "aZq09_-. \n\xC3"s;
  std::mt19937 random(5102);
  for (int round = 0; round < 20000; ++round) {
    const uint16_t length = uint16_t(random() % 40);
    const auto text = std::make_unique<char[]>(length ? length : 1);
    for (uint16_t i = 0; i < length; ++i)
      text[i] = random() % 4 ? alphabet[random() % alphabet.size()] : char(random());
    const uint16_t size = uint16_t(random() % 12);
    const auto buffer = std::make_unique<char[]>(size ? size : 1);
    const char* position = text.get() + random() % (length + 1u);
    const char* after = ScanCssIdentifier(position, text.get(), length, buffer.get(), size);
    ASSERT_GE(after, position);
    ASSERT_LE(after, text.get() + length);
    const size_t copied = size_t(after - position);
    if (size < 2) {
      ASSERT_EQ(copied, 0u);
      continue;
    }
    ASSERT_LT(copied, size_t(size));
    ASSERT_EQ(std::strlen(buffer.get()), copied);
    ASSERT_EQ(std::memcmp(buffer.get(), position, copied), 0);
    if (copied) {
      ASSERT_TRUE(IsAsciiLetter(position[0]));
    }
  }
}

}  // namespace

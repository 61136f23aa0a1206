// The fuzz entry point of the page conversion run in the normal test run
// over its corpus and over seeded random pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/parser/parser.h"
#include "tests/support/fuzz_loops.h"

#define LLVMFuzzerTestOneInput HtmlImportFuzzOne
#include "fuzz/html_import_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using namespace std::string_literals;

TEST(HtmlImportFuzz, PagesConvertWithoutFaults) {
  const std::vector<std::string> corpus = testsupport::Corpus("html_import");
  ASSERT_FALSE(corpus.empty());
  ShutdownHtmlParser();  // whatever ran before in this process
  const size_t before = HtmlLiveBlockCount();
  testsupport::RunSeeded(HtmlImportFuzzOne, corpus, 6601, 10,
                         "<>/=\"' \n{}:;#.abdefhilmnoprstuyz-0123\x80\xc3\0"s, 300);
  ShutdownHtmlParser();
  EXPECT_EQ(HtmlLiveBlockCount(), before);
}

}  // namespace

// The fuzz entry point of the page conversion run in the normal test run
// over its corpus and over seeded random pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/parser/parser.h"
#include "fuzz/support/fuzz_options.h"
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

// The entry's option line names no path outside the entry's own folder:
// a fuzzed "Package=" could otherwise open any file, a FIFO among them.
TEST(HtmlImportFuzz, PathOptionsStayInTheEntrysFolder) {
  EXPECT_EQ(fuzzsupport::ConfinedOptions("Package=/dev/stdin DBResource=\\\\srv\\a.nsf", "/f"),
            "Package=devstdin DBResource=srva.nsf");
  EXPECT_EQ(fuzzsupport::ConfinedOptions("Package=%Ppkg.zip", "/f"), "Package=/f/pkg.zip");
}

}  // namespace

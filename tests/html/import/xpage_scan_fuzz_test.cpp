// The fuzz entry point of the XPage dependency scan run in the normal test
// run over its corpus and over seeded random sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/parser/parser.h"
#include "tests/support/fuzz_loops.h"

#define LLVMFuzzerTestOneInput XPageScanFuzzOne
#include "fuzz/xpage_scan_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using namespace std::string_literals;

TEST(XPageScanFuzz, SourcesScanWithoutFaults) {
  const std::vector<std::string> corpus = testsupport::Corpus("xpage_scan");
  ASSERT_FALSE(corpus.empty());
  ShutdownHtmlParser();  // whatever ran before in this process
  const size_t before = HtmlLiveBlockCount();
  testsupport::RunSeeded(XPageScanFuzzOne, corpus, 7201, 150, "<>/=\"' \nxpc:dominoDocumentformNameimageurlgotoPage\x80\0"s,
                         300);
  ShutdownHtmlParser();
  EXPECT_EQ(HtmlLiveBlockCount(), before);
}

}  // namespace

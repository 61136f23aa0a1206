// The matching fuzz entry point's inputs in the normal test run: its corpus,
// then seeded random inputs.
#include <gtest/gtest.h>

#include "tests/support/fuzz_loops.h"
#include "tests/support/matching_input.h"
#include "tests/support/temp_dir.h"

namespace {

testsupport::TestDatabase* g_database = nullptr;

int MatchingOne(const uint8_t* data, size_t size) { return testsupport::RunMatchingInput(*g_database, data, size); }

class MatchingFuzz : public testsupport::DataDirTest {};

TEST_F(MatchingFuzz, CorpusAndSeededInputs) {
  testsupport::TestDatabase database("matching.nsf");
  g_database = &database;
  const std::vector<std::string> corpus = testsupport::Corpus("matching");
  ASSERT_FALSE(corpus.empty());
  testsupport::RunSeeded(MatchingOne, corpus, 5121, 300, "[]{}|#:`'\"=+ @\n\x01\x07" "catBudgetWikiMinLength=-1SingleMatch=Yes");
  g_database = nullptr;
}

}  // namespace

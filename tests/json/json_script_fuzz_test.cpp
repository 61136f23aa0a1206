// The script fuzz entry in the normal test run: its corpus, then seeded
// mutations of it and random scripts, each answered with null or JSON.
#include <gtest/gtest.h>

#include "fuzz/support/fuzz_store.h"
#include "tests/support/fuzz_loops.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

#define LLVMFuzzerTestOneInput JsonScriptFuzzOne
#include "fuzz/json_script_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

class JsonScriptFuzzLoop : public testsupport::DataDirTest {};

TEST_F(JsonScriptFuzzLoop, CorpusAndSeededScriptsAnswerNullOrJSON) {
  testsupport::TestDatabase db("fuzzloop.nsf");
  const fuzzsupport::LoopDatabase loop(db);
  testsupport::RunSeeded(&JsonScriptFuzzOne, testsupport::Corpus("json_script"), 70, 120,
                         "\x01\x02\x03\n{}[],:\"0123456789.-+eEtrufalsn@ AppendTextGetValuemethodparamsid", 160);
}

}  // namespace

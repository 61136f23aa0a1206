// The fuzz entry of writing a message's parts to a folder, in the normal
// test run: its corpus, then seeded mutations, each leaving files only
// inside the folder and, on a failure, the stored parts as they were.
#include <gtest/gtest.h>

#include "fuzz/support/fuzz_store.h"
#include "tests/support/fuzz_loops.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

#define LLVMFuzzerTestOneInput CidToDiskFuzzOne
#include "fuzz/cid_to_disk_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

class CidToDiskFuzzLoop : public testsupport::DataDirTest {};

TEST_F(CidToDiskFuzzLoop, CorpusAndSeededMessagesStayInsideTheFolder) {
  testsupport::TestDatabase db("cidfuzz.nsf");
  const fuzzsupport::LoopDatabase loop(db);
  testsupport::RunSeeded(&CidToDiskFuzzOne, testsupport::Corpus("cid_to_disk"), 0xC1D, 150,
                         "\x01\x02\n\r =<>\"'/\\:;()._ABCDEFabcdef0123456789srcid:imgbackgroundstyleurl"
                         "Content-Type:text/htmlimage/gifContent-ID:filename=inline",
                         240);
}

}  // namespace

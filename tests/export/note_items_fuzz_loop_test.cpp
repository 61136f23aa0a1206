// The note items' fuzz entry in the normal test run: its corpus (a MIME item
// exported as its parts among it), then seeded mutations and random item
// texts, each ending with an answer, never a crash.
#include <gtest/gtest.h>

#include "tests/support/fuzz_loops.h"

// The entry's notes go into the fuzz store mail_names_test.cpp brings in.
#define LLVMFuzzerTestOneInput NoteItemsFuzzOne
#include "fuzz/note_items_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(NoteItemsFuzzLoop, CorpusAndSeededItemsGiveAnAnswer) {
  const std::vector<std::string> corpus = testsupport::Corpus("note_items");
  ASSERT_FALSE(corpus.empty());
  testsupport::RunSeeded(&NoteItemsFuzzOne, corpus, 0x17E5, 40,
                         "\n\r =;:<>\"'/@.BodySubjectFormContent-Type: multipart/alternative; boundary=text/html"
                         "text/plain--MIME-Version: 1.0$FILE0123",
                         200);
}

}  // namespace

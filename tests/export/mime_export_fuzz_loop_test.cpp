// The MIME export's fuzz entry in the normal test run: its corpus, then
// seeded mutations and random option and item texts, none writing past the
// caller's buffer.
#include <gtest/gtest.h>

#include "tests/support/fuzz_loops.h"

// The entry's documents go into the fuzz store mail_names_test.cpp brings in.
#define LLVMFuzzerTestOneInput MimeExportFuzzOne
#include "fuzz/mime_export_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(MimeExportFuzzLoop, CorpusAndSeededOptionsStayWithinTheBuffer) {
  const std::vector<std::string> corpus = testsupport::Corpus("mime_export");
  ASSERT_FALSE(corpus.empty());
  testsupport::RunSeeded(&MimeExportFuzzOne, corpus, 0x3E7, 60,
                         "\n\r =;:<>\"'/@.YesNoJSON=UseMailFields=AltMimeField=AttachedFile=CVTB=Envelope=012"
                         "AppointmentNoticeJournalTaskCalendarOptions=APcharset=utf-8SkipHTML=",
                         160);
}

}  // namespace

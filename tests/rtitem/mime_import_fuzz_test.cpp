// The MIME conversion's fuzz entry in the normal test run: its corpus, then
// seeded mutations and random part texts, each ending in a rich text item
// or in the MIME items as they were.
#include <gtest/gtest.h>

#include "fuzz/support/fuzz_store.h"
#include "tests/support/fuzz_loops.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

#define LLVMFuzzerTestOneInput MimeImportFuzzOne
#include "fuzz/mime_import_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

class MimeImportFuzzLoop : public testsupport::DataDirTest {};

TEST_F(MimeImportFuzzLoop, CorpusAndSeededPartsConvertOrStayAsTheyWere) {
  testsupport::TestDatabase db("mimefuzz.nsf");
  const fuzzsupport::LoopDatabase loop(db);
  testsupport::RunSeeded(&MimeImportFuzzOne, testsupport::Corpus("mime_import"), 0x3E1, 150,
                         "\x01\x02\x06\n\r =<>\"'/:;ABCDEFabcdef0123456789srcid:imagetextplainhtmlContent-Type"
                         "charset=utf-8base64quoted-printableinlinefilename",
                         240);
}

}  // namespace

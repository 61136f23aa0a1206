// A CD-record file of any bytes appended to a stored body through the insert
// action: whatever the status, the body loads again afterwards.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/files.h"
#include "platform/note.h"
#include "richtext/engine/action.h"
#include "richtext/model/action_table.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  char temporary[1024];
  if (plat::CreateTemporaryFile("tarno_fuzz_", temporary, sizeof temporary)) std::abort();
  const std::string path = std::string(temporary) + ".cd";
  std::remove(temporary);
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  const testsupport::CdStream body = testsupport::CdStream::TextParagraphs({"body"});
  const plat::NOTEID id = db.AddDocument({testsupport::CompositeItem("Body", body)});
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &note)) std::abort();
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.ConnectBackend(note, "Body", 0)) std::abort();
    KavelRTChunk append(&session, &item);
    append.DefineChunk(nullptr, "Everything");
    std::string text1 = path, text2;
    // a fuzzed file may be refused; what matters is that the item stays readable
    (void)ProcessRichTextAction(&append, note, "Body", kActionAppendImportFile, 0, 0, 0, 0, text1.data(), text2.data(),
                          nullptr, nullptr, nullptr);
    KavelRTChunk everything(&session, &item);
    everything.DefineChunk(nullptr, "Everything");
    if (ProcessRichTextAction(&everything, note, "Body", kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr, nullptr)) {
      std::fprintf(stderr, "the body no longer loads after the copy\n");
      std::abort();
    }
  }
  plat::NoteClose(note);
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only; a leftover note does not affect the next input
  std::remove(path.c_str());
  return 0;
}

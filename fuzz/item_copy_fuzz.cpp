// Any bytes as the records of a rich text item copied into another note (the
// input's length picks: odd, a copy within the same note; with bit 1 set, the
// copy for the web, its pictures' addresses listed): whatever the status, a failed copy leaves the target item as it was, and a
// copy that succeeded loads again.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/note.h"
#include "richtext/engine/action.h"
#include "richtext/model/action_table.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const testsupport::Bytes records(data, data + size);
  const plat::NOTEID source_id = db.AddDocument({{"Body", plat::TYPE_COMPOSITE, 0, records}});
  const plat::NOTEID target_id =
      db.AddDocument({testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"old"}))});
  plat::NOTEHANDLE source = 0, target = 0;
  if (plat::NoteOpen(db.handle(), source_id, 0, &source) || plat::NoteOpen(db.handle(), target_id, 0, &target))
    std::abort();
  {
    RAZAviZiredod session;
    KavelRTItem from(&session), to(&session);
    if (from.ConnectBackend(source, "Body", 0) || to.ConnectBackend(target, "Body", 0)) std::abort();
    const testsupport::Bytes before = testsupport::StoredRecords(target, "Body");
    std::vector<std::string> pictures;
    const plat::STATUS status = size & 2 ? CopyRichTextItemForWeb(&from, &to, size % 2, &pictures)
                                         : CopyRichTextItem(&from, &to, size % 2, 0);
    if (status && testsupport::StoredRecords(target, "Body") != before) {
      std::fprintf(stderr, "a failed copy changed the target\n");
      std::abort();
    }
    KavelRTChunk everything(&session, &to);
    everything.DefineChunk(nullptr, "Everything");
    if (!status && ProcessRichTextAction(&everything, target, "Body", kActionLocate, 0, 0, 0, 0, nullptr, nullptr,
                                         nullptr, nullptr, nullptr)) {
      std::fprintf(stderr, "the copy does not load\n");
      std::abort();
    }
  }
  plat::NoteClose(source);
  plat::NoteClose(target);
  // clean-up only; a leftover note does not affect the next input
  (void)plat::NoteDelete(db.handle(), source_id);
  (void)plat::NoteDelete(db.handle(), target_id);
  return 0;
}

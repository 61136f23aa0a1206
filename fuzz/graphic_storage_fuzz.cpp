// The bytes of a storage attachment of any content, handed to the reader
// in two pieces cut where the first byte says: the reader answers a status,
// never reads past what it was given, and writes whole records only.
#include <cstdlib>
#include <memory>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/graphic_storage.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "richtext/model/action_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const testsupport::CdStream body = testsupport::CdStream::TextParagraphs({"body"});
  const plat::NOTEID id = db.AddDocument({testsupport::CompositeItem("Body", body)});
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &note)) std::abort();
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.ConnectBackend(note, "Body", 0)) std::abort();
    auto c = std::make_unique<rtaction_info>();
    c->session = &session;
    if (InitRecordWriter(&c->writer, &session, &item)) std::abort();
    c->writer.structure_check_override = 1;
    const size_t cut = size > 1 ? 1 + data[0] % (size - 1) : 1;
    storage::Reader reader(&c->writer);
    // fuzzed bytes may be refused; only a crash or an empty record is a fault here
    if (!reader.Feed(data + 1, uint32_t(cut - 1))) (void)reader.Feed(data + cut, uint32_t(size - cut));
    for (const cdrecord_info* n = item.Backend->OutputRecords ? item.Backend->OutputRecords->first_record : nullptr;
         n; n = n->next)
      if (!n->record_length) std::abort();
  }
  plat::NoteClose(note);
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only; a leftover note does not affect the next input
  return 0;
}

// Any bytes as the "$Fonts" values of two notes, merged one into the other,
// and as a font-table record merged into the first: the first byte picks
// whether the first note has a table and whether the second note's is of
// composite type, the second where the rest is split between the two
// values. Whatever the statuses, nothing is read past a value.
#include <cstdint>
#include <cstdlib>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/note.h"
#include "tests/support/test_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const uint8_t split = input.Byte();
  const std::vector<uint8_t> rest = input.Rest();
  const size_t cut = split % (rest.size() + 1);
  const testsupport::Bytes first(rest.begin(), rest.begin() + std::ptrdiff_t(cut));
  const testsupport::Bytes second(rest.begin() + std::ptrdiff_t(cut), rest.end());
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const testsupport::ItemSpec no_table = testsupport::TextItem("Subject", "x");
  const plat::NOTEID target_id =
      db.AddDocument({(choice & 1) ? testsupport::ItemSpec{"$Fonts", plat::TYPE_COMPOSITE, 0, first} : no_table});
  const plat::NOTEID source_id = db.AddDocument(
      {{"$Fonts", (choice & 2) ? plat::TYPE_TEXT : plat::TYPE_COMPOSITE, uint16_t(choice >> 2), second}});
  plat::NOTEHANDLE target = 0, source = 0;
  if (plat::NoteOpen(db.handle(), target_id, 0, &target) || plat::NoteOpen(db.handle(), source_id, 0, &source))
    std::abort();
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    // A table the connection cannot read is no failure of the merges below.
    (void)item.ConnectBackend(target, "Body", 1);
    (void)item.MergeFontTables(source);  // any status: only what is read counts
    const fuzzsupport::ExactBytes record(second.data(), second.size());
    (void)item.MergeWithCDFONTTABLE(reinterpret_cast<const char*>(record.get()), 0xFF8B,
                                    uint32_t(second.size()));  // any status: only what is read counts
  }
  plat::NoteClose(source);
  plat::NoteClose(target);
  // clean-up only; a leftover note does not affect the next input
  (void)plat::NoteDelete(db.handle(), source_id);
  (void)plat::NoteDelete(db.handle(), target_id);
  return 0;
}

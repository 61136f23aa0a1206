// Every record of every fixture value, written again through the record
// writer, gives the value back, apart from the records the writer's rules
// change on purpose.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "richtext/records/record_header.h"
#include "richtext/records/writer.h"
#include "format/statuses.h"
#include "tests/richtext/records/record_store_test.h"
#include "tests/support/fixtures.h"

namespace recordstore {
namespace {

class WriterFixtures : public RecordStoreTest {
 protected:
  // The two paragraph definitions differ only in their margins (offsets 14
  // to 19) and the cell bits 0x184 of the flags word at 62.
  static bool DiffersOnlyInCellMargins(const cdrecord_info* a, const cdrecord_info* b) {
    if (a->record_length < 64) return false;
    Bytes x(a->data, a->data + a->record_length);
    Bytes y(b->data, b->data + b->record_length);
    for (Bytes* r : {&x, &y}) {
      std::fill(r->begin() + 14, r->begin() + 20, 0);
      (*r)[62] &= uint8_t(~0x84);
      (*r)[63] &= uint8_t(~0x01);
    }
    return x == y;
  }
};

TEST_F(WriterFixtures, ReemittedValuesComeBackUnchangedExceptByRule) {
  TARNO_REQUIRE_FIXTURES();
  const auto composites = testsupport::FixtureComposites(testsupport::FixtureNotes());
  std::map<std::string, size_t> changes;
  for (const auto& composite : composites) {
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    UseNote({{"Body", plat::TYPE_COMPOSITE, 0, composite.records}});
    ListPtr list = Load();
    ASSERT_FALSE(list->load_incomplete);
    auto writer = std::make_unique<cdwriter_info>();
    ASSERT_EQ(InitRecordWriter(writer.get(), &session_, item_.get()), 0);
    // Stored rich text may hold structures the checks would refuse (the
    // real notes do); they are let through as the repair actions do.
    writer->structure_check_override = 1;
    for (const cdrecord_info* n : Nodes(list.get()))
      ASSERT_EQ(AppendCDRecord(n->data, n->record_type, n->record_length, writer.get()), 0);
    const auto in = Nodes(list.get());
    const auto out = Nodes(item_->Backend->OutputRecords);
    size_t j = 0;
    for (size_t i = 0; i < in.size(); ++i, ++j) {
      ASSERT_LT(j, out.size());
      const cdrecord_info* a = in[i];
      const cdrecord_info* b = out[j];
      if (a->record_type != b->record_type && b->record_type == 129 && (a->record_type == 163 || a->record_type == 207)) {
        ++changes["a paragraph record goes before a table begin that follows other records"];
        ++j;
        b = out[j];
      }
      if (a->record_type == 131 && b->record_type != 131) {
        ++changes["a paragraph reference right after another one merges into it"];
        --j;
        continue;
      }
      if (a->record_type == 0xFF85 && a->record_length == 8 && b->record_length != 8) {
        ++changes["an empty text record right after another one is dropped"];
        --j;
        continue;
      }
      if (a->record_type == 0xFF68) {
        ++changes["records of signature 0xFF68 are filtered"];
        --j;
        continue;
      }
      ASSERT_EQ(a->record_type, b->record_type) << i;
      ASSERT_EQ(a->record_length, b->record_length) << i;
      if (std::memcmp(a->data, b->data, a->record_length) == 0) continue;
      if (a->record_type == 0xFF82 && DiffersOnlyInCellMargins(a, b))
        ++changes["paragraph margins inside table cells"];
      else if (a->record_type == 164 || a->record_type == 208) ++changes["cell rows are renumbered"];
      else ADD_FAILURE() << "record " << i << " of type " << a->record_type << " changed";
    }
    EXPECT_EQ(j, out.size());
  }
  for (const auto& [rule, count] : changes) std::printf("  changed by rule: %s (%zu)\n", rule.c_str(), count);
}

}  // namespace
}  // namespace recordstore

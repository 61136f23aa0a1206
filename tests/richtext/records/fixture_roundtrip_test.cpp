// The composite values of the real notes: each loads whole into one record
// list and writes back to the same record stream; damaged copies of them
// load without harm.
#include <map>
#include <random>
#include <string>

#include "platform/status.h"
#include "richtext/records/record_header.h"
#include "richtext/records/writeback.h"
#include "format/statuses.h"
#include "tests/richtext/records/record_store_test.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"
#include "session/text_nocase.h"

namespace recordstore {
namespace {

using testsupport::FixtureComposite;

class FixtureRecords : public RecordStoreTest {
 protected:
  // Binds the item to a new in-memory note holding `values` as items of
  // one name (not stored in the database).
  void UseValues(const std::vector<std::pair<uint16_t, Bytes>>& values) {
    if (note_) plat::NoteClose(note_);
    testsupport::CheckStatus(plat::NoteCreate(db_.handle(), &note_), "create note");
    for (const auto& [type, value] : values)
      testsupport::CheckStatus(plat::ItemAppend(note_, 0, "Body", 4, type, value.data(),
                                                uint32_t(value.size())),
                               "append item");
    name_ = "Body";
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::BindItem(*item_, note_, name_.c_str());
  }

  // Where two byte strings first differ (the common length when one is a
  // prefix of the other and they differ in length: then the longer one's).
  static size_t FirstDifference(const Bytes& a, const Bytes& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return i;
    }
    return a.size() == b.size() ? n : std::max(a.size(), b.size()) + 1000000;
  }

  // Records of a stored stream, counted by their headers.
  static size_t CountRecords(const Bytes& records) {
    size_t count = 0;
    for (size_t at = 0; at + 2 <= records.size(); ++count) {
      uint32_t length = 0;
      uint16_t signature = 0;
      if (ReadRecordHeader(records.data() + at, uint32_t(records.size() - at), &length, &signature))
        break;
      at += length + (length & 1);
    }
    return count;
  }
};

TEST_F(FixtureRecords, EveryCompositeValueLoadsWholeAndWritesBackUnchanged) {
  TARNO_REQUIRE_FIXTURES();
  const auto& notes = testsupport::FixtureNotes();
  const std::vector<FixtureComposite> composites = testsupport::FixtureComposites(notes);
  ASSERT_FALSE(composites.empty());
  for (const FixtureComposite& composite : composites) {
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    std::vector<std::pair<uint16_t, Bytes>> values;
    for (const ItemSpec& spec : composite.note->items) {
      if (spec.type == plat::TYPE_COMPOSITE && CompareAsciiNoCase(spec.name.c_str(), composite.item_name.c_str()) == 0)
        values.emplace_back(spec.type, spec.value);
    }
    UseValues(values);
    ListPtr list = Load();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->load_status, 0);
    ASSERT_FALSE(list->load_incomplete);
    const auto nodes = Nodes(list.get());
    ASSERT_EQ(nodes.size(), CountRecords(composite.records));
    size_t segments = 0;
    for (const rtsegment_info* s = list->first_segment; s; s = s->next) ++segments;
    EXPECT_EQ(segments, composite.item_count);
    // The nodes carry the stored signatures, one for one.
    std::vector<uint16_t> stored_signatures;
    for (const testsupport::StoredRecord& r : testsupport::SplitRecords(composite.records))
      stored_signatures.push_back(r.signature);
    std::vector<uint16_t> loaded_signatures;
    for (const cdrecord_info* n : nodes) loaded_signatures.push_back(n->record_type);
    EXPECT_EQ(loaded_signatures, stored_signatures);
    // One named note keeps its form body in 13 items of one name.
    if (composite.note->folder == "HCL-TECH-SOFTWARE+domino-jnx/0047" && composite.item_name == "$Body") {
      EXPECT_EQ(composite.item_count, 13u);
    }

    ASSERT_EQ(WriteRichTextRecords(list.get(), item_.get()), 0);
    const Bytes written = StoredRecords();
    const Bytes expected = testsupport::WithZeroPads(composite.records);
    // Nothing is dropped; a last odd record stored without its pad byte
    // gets one.
    ASSERT_GE(expected.size(), composite.records.size());
    ASSERT_EQ(FirstDifference(written, expected), expected.size()) << written.size();
    for (const Bytes& value : StoredValues()) {
      if (value.size() > kMaxStoredItem) {
        EXPECT_EQ(CountRecords(Bytes(value.begin() + 2, value.end())), 1u) << "only a record alone";
      }
    }
  }
}

// Damaged copies of the fixture values: cut short, bytes changed, lengths
// changed, garbage spliced in. Loading never reads outside the value, ends
// with one of its statuses, and what loads whole writes back unchanged.
TEST_F(FixtureRecords, SeededFuzzOfDamagedValues) {
  TARNO_REQUIRE_FIXTURES();
  const std::vector<FixtureComposite> composites =
      testsupport::FixtureComposites(testsupport::FixtureNotes());
  std::mt19937 rng(0x5eed);
  for (int round = 0; round < 400; ++round) {
    const FixtureComposite& source = composites[rng() % composites.size()];
    Bytes value = source.records.size() > 60000 ? Bytes(source.records.begin(), source.records.begin() + 60000)
                                                 : source.records;
    if (value.empty()) continue;
    switch (round % 4) {
      case 0: value.resize(rng() % value.size()); break;
      case 1:
        for (int i = 0; i < 8; ++i) value[rng() % value.size()] = uint8_t(rng());
        break;
      case 2: {
        const size_t at = rng() % value.size();
        const uint32_t length = rng();
        for (size_t i = 0; i < 4 && at + i < value.size(); ++i) value[at + i] = uint8_t(length >> (8 * i));
        break;
      }
      default: {
        Bytes garbage(1 + rng() % 64);
        for (uint8_t& b : garbage) b = uint8_t(rng());
        value.insert(value.begin() + long(rng() % value.size()), garbage.begin(), garbage.end());
      }
    }
    SCOPED_TRACE(testing::Message() << "round " << round << " " << source.note->folder);
    UseValues({{plat::TYPE_COMPOSITE, value}});
    ListPtr list = Load();
    ASSERT_TRUE(list);
    const plat::STATUS status = list->load_status;
    EXPECT_TRUE(status == 0 || status == kStatusBadStructure || status == kStatusTruncated) << status;
    if (status == 0 && !list->load_incomplete) {
      ASSERT_EQ(WriteRichTextRecords(list.get(), item_.get()), 0);
      // A single byte left at the end is not a record and is dropped.
      const Bytes expected = testsupport::WithZeroPads(value);
      EXPECT_GE(expected.size() + 1, value.size());
      EXPECT_EQ(StoredRecords(), expected);
    }
  }
}

}  // namespace
}  // namespace recordstore

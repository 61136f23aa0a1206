// Target matching on real notes: the first and last record of each target
// of a form with two tables and fields, and of a form with a layout region,
// graphics, hotspots and a field.
#include <string>

#include "tests/support/engine_fixture.h"
#include <cstring>

#include "richtext/engine/action_digests.h"
#include "richtext/records/record_header.h"
#include "session/md5.h"
#include "format/statuses.h"
#include "tests/support/fixtures.h"

namespace enginetest {
namespace {

class FixtureTargets : public EngineTest {
 protected:
  // Binds the item to the fixture note's item; false when it is not there.
  bool UseFixture(const std::string& folder, const std::string& item_name) {
    for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
      if (note.folder != folder) continue;
      UseItems(note.items, item_name);
      return true;
    }
    return false;
  }
};

TEST_F(FixtureTargets, TablesRowsCellsFieldsAndText) {
  TARNO_REQUIRE_FIXTURES();
  if (!UseFixture("OpenNTF+TroubleTickets/0003", "$Body")) GTEST_SKIP() << "fixture note missing";
  CheckLocated({
      {"Table 1", 8, 22},  // opens at the BEGIN of its pre-table group
      {"Table 2", 29, 76},
      {"Table 2; Row 2", 56, 75},
      {"Table 2; Row 1; Column 2", 39, 55},
      {"Table 2; Row 2; Column 1", 56, 62},
      {"Field 1", 47, 51},
      {"Field 2", 67, 71},
      {"Table 2; Field 1", 47, 51},
      {"Text 'Name' 1", 38, 38},
      {"Text 'Resources' 1", 59, 59},
      {"Paragraph 1", 1, 4},
      {"Table 3", 0, 0},
  });
}

TEST_F(FixtureTargets, LayoutRegionGraphicsAndHotspots) {
  TARNO_REQUIRE_FIXTURES();
  if (!UseFixture("HCL-TECH-SOFTWARE+domino-jnx/0050", "$Body")) GTEST_SKIP() << "fixture note missing";
  CheckLocated({
      {"LayoutRegion 1", 6, 53},
      {"Graphic 1", 18, 22},
      {"Graphic 2", 28, 32},
      {"Hotspot 1", 26, 34},
      {"Button 1", 46, 52},
      {"Hotspot 2", 46, 52},
      {"Field 1", 38, 42},
      {"Text 'I am layout text' 1", 12, 12},
  });
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

class FixtureReemission : public EngineTest {
 protected:
  // The records as the record writer alone re-emits them, one after the
  // other, under the engine's settings (its rules may add a paragraph
  // before a table or refuse a structure); and the writer's status.
  std::pair<plat::STATUS, std::vector<Bytes>> WriterAlone(const std::vector<Bytes>& records) {
    KavelRTItem item(&session_);
    auto writer = std::make_unique<cdwriter_info>();
    EXPECT_EQ(InitRecordWriter(writer.get(), &session_, &item), 0);
    writer->cell_margin_mode = 1;
    plat::STATUS status = 0;
    for (const Bytes& r : records) {
      const uint16_t signature = r[1] == 0xFF || r[1] == 0 ? ReadWord(r.data()) : r[0];
      if ((status = AppendCDRecord(r.data(), signature, uint32_t(r.size()), writer.get()))) break;
    }
    return {status, RecordBytes(item.Backend->OutputRecords)};
  }
};

// An edit that changes nothing re-emits every record of the real notes once
// and in order, whatever part of the item is the target: the item comes out
// as the record writer makes it of the same records.
TEST_F(FixtureReemission, EditsThatChangeNothingReemitEveryRecordOnce) {
  TARNO_REQUIRE_FIXTURES();
  size_t checked = 0, unchanged = 0;
  for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    if (composite.item_name.rfind("$Body", 0) != 0 && composite.item_name != "Body") continue;
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    UseItems(composite.note->items, composite.item_name);
    const std::vector<Bytes> before = StoredRecords();
    const auto [writer_status, expected] = WriterAlone(before);
    for (const char* definition : {"Table 1", "Text 3", "After Paragraph 2"}) {
      SCOPED_TRACE(definition);
      UseItems(composite.note->items, composite.item_name);
      ASSERT_EQ(Run(Chunk(definition), kActionReplaceText, 0, const_cast<char*>(""), const_cast<char*>("\x01")), writer_status);
      ASSERT_EQ(StoredRecords(), writer_status ? before : expected);
    }
    ++checked;
    unchanged += expected == before;
  }
  EXPECT_GT(checked, 0u);
  EXPECT_GT(unchanged * 10, checked * 9) << "most values come out byte for byte";
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

class FixtureDigests : public EngineTest {};

TEST_F(FixtureDigests, TheImageDataOfAnImageResource) {
  TARNO_REQUIRE_FIXTURES();
  const testsupport::FixtureNote* resource = nullptr;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes())
    if (note.folder == "HCL-TECH-SOFTWARE+domino-jnx/0011") resource = &note;
  if (!resource) GTEST_SKIP() << "fixture note missing";
  db_.AddNote(resource->Spec());
  char digest[kMD5TextSize] = {};
  ASSERT_EQ(DigestImageResource(&session_, db_.handle(), "Untitled 2.gif", digest), 0);
  ASSERT_EQ(std::strlen(digest), 32u);
  EXPECT_EQ(std::strspn(digest, "0123456789abcdef"), 32u);
  char again[kMD5TextSize] = {};
  ASSERT_EQ(DigestImageResource(&session_, db_.handle(), "untitled 2.GIF", again), 0)
      << "the name is found without regard to case";
  EXPECT_STREQ(again, digest);
  EXPECT_EQ(DigestImageResource(&session_, db_.handle(), "Untitled 3.gif", again), kStatusNotFound);
}

}  // namespace
}  // namespace enginetest

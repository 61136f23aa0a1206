// Every composite body of the real notes appended, as AppendRTItem appends
// it, into an empty "Body": the copy succeeds and keeps the body's text; and
// copied record by record into a note holding the same body, the target's
// definitions gathered and the field blocks kept for the copy write exactly
// the bytes of walking the target and fresh blocks for every field.
#include <optional>

#include "copy/copy.h"
#include "copy/field_block_reuse.h"
#include "copy/paragraph_id_map.h"
#include "platform/item.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/record_nodes.h"
#include "richtext/model/action_context.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;

// The characters of the text records of a list, in order.
std::string TextOf(const std::vector<Bytes>& records) {
  std::string text;
  for (const Bytes& r : records)
    if (r.size() > kTextChars && ReadWord(r.data()) == kSigText) text.append(r.begin() + kTextChars, r.end());
  return text;
}

bool FontsAreComposite(plat::NOTEHANDLE note) {
  plat::ItemRef ref{};
  return plat::ItemFind(note, "$Fonts", 6, &ref) != 0 || ref.type == plat::TYPE_COMPOSITE;
}

class CopyEngineFixtures : public enginetest::EngineTest {
 protected:
  // The records of a stored body, or none when the loader does not take
  // the value whole.
  std::vector<Bytes> WholeRecordsOf(plat::NOTEHANDLE note, const std::string& item_name) {
    KavelRTItem source(&session_);
    EXPECT_EQ(source.ConnectBackend(note, item_name.c_str(), 0), 0);
    rtbody_info* list = LoadRichTextRecords(&source, nullptr, 0, 0, nullptr);
    const bool whole = list && !list->load_status && RecordListIsComplete(list);
    std::vector<Bytes> records = whole ? enginetest::RecordBytes(list) : std::vector<Bytes>{};
    ReleaseRecordList(&session_, list);
    return records;
  }

  // The records copied one by one into a fresh note holding `target`, as
  // AppendRTItem copies them (IDs shifted past the target's, names kept);
  // with `scoped` inside the scopes the copy engine opens.
  std::vector<Bytes> CopiedInto(const std::vector<Bytes>& target, const testsupport::RecordNodeList& source,
                                plat::NOTEHANDLE source_note, bool scoped, std::vector<plat::STATUS>* statuses) {
    CdStream stored;
    for (const Bytes& r : target) stored.Add(r);
    UseRecords(stored);
    StoredRecords();
    rtaction_info c{};
    c.session = &session_;
    c.chunk = Chunk("Everything");
    c.action_code = kActionAppendRTItem;
    c.pab_id_offset = 40;
    c.number4 = 1;
    c.note_handle = source_note;
    DefaultParagraphDefinition(c.found_pab);
    EXPECT_EQ(InitRecordWriter(&c.writer, &session_, item_.get()), 0);
    ClearParagraphIdMap();
    {
      std::optional<TargetDefinitionsScope> definitions;
      std::optional<FieldBlocksScope> field_blocks;
      if (scoped) {
        definitions.emplace(item_->Backend->records);
        field_blocks.emplace(c.chunk);
      }
      for (cdrecord_info* node = source.first(); node; node = node->next) {
        c.node = node;
        const plat::STATUS status = CopyOneRecord(node->data, node->record_type, node->record_length, &c);
        if (status) statuses->push_back(status);
        node = c.node;
      }
    }
    if (scoped) {
      EXPECT_EQ(FieldBlockOf(c.chunk, kFieldBlockField), nullptr) << "freed when the copy ends";
    }
    FreeFieldBlocks(c.chunk);
    std::vector<Bytes> out = enginetest::RecordBytes(item_->Backend->OutputRecords);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    return out;
  }
};

TEST_F(CopyEngineFixtures, EveryBodyKeepsItsText) {
  TARNO_REQUIRE_FIXTURES();
  const auto& notes = testsupport::FixtureNotes();
  testsupport::TestDatabase source_db("fixtures.nsf");
  const auto imported = testsupport::ImportFixtures(source_db, notes);
  size_t bodies = 0;
  for (const auto& composite : testsupport::FixtureComposites(notes)) {
    if (composite.item_name == "$Fonts") continue;
    const testsupport::ImportedFixture* found = testsupport::FindImported(imported, composite.note);
    ASSERT_NE(found, nullptr);
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    testsupport::OpenNote note(source_db.handle(), found->id);
    const std::vector<Bytes> records = WholeRecordsOf(note.handle(), composite.item_name);
    if (records.empty()) continue;  // a value the loader does not take whole is not a body to copy
    const std::string text = TextOf(records);

    UseRecords(CdStream{testsupport::ParagraphRecord()});
    rtaction_info c{};
    c.session = &session_;
    c.chunk = Chunk("Everything");
    c.action_code = kActionAppendRTItem;
    c.modifies = 1;
    ASSERT_EQ(InitRecordWriter(&c.writer, &session_, item_.get()), 0);
    session_.Globals->lookup_db = source_db.handle();
    session_.Globals->lookup_note = note.handle();
    session_.Globals->source_item_name = composite.item_name.c_str();
    const plat::STATUS status = CopyForeignRecords(c.chunk, &c, 3);
    session_.Globals->source_item_name = nullptr;
    session_.Globals->lookup_note = 0;
    if (status == kStatusBadInput && !FontsAreComposite(note.handle())) {
      // The font merge refuses a source whose "$Fonts" is no font table
      // (design notes keep a text list there): nothing is written.
      EXPECT_TRUE(enginetest::RecordBytes(item_->Backend->OutputRecords).empty());
      ReleaseRecordList(&session_, item_->Backend->OutputRecords);
      continue;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(c.writer.table_level, 0);
    EXPECT_EQ(session_.Globals->font_remap_active, 0);
    EXPECT_EQ(TextOf(enginetest::RecordBytes(item_->Backend->OutputRecords)), text);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    ++bodies;
  }
  EXPECT_GT(bodies, 0u);
}

TEST_F(CopyEngineFixtures, GatheredDefinitionsAndKeptFieldBlocksWriteTheSameBytes) {
  TARNO_REQUIRE_FIXTURES();
  const auto& notes = testsupport::FixtureNotes();
  testsupport::TestDatabase source_db("fixtures.nsf");
  const auto imported = testsupport::ImportFixtures(source_db, notes);
  size_t compared = 0;
  for (const auto& composite : testsupport::FixtureComposites(notes)) {
    if (composite.item_name == "$Fonts") continue;
    const testsupport::ImportedFixture* found = testsupport::FindImported(imported, composite.note);
    ASSERT_NE(found, nullptr);
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    testsupport::OpenNote note(source_db.handle(), found->id);
    const std::vector<Bytes> records = WholeRecordsOf(note.handle(), composite.item_name);
    if (records.empty()) continue;
    const testsupport::RecordNodeList nodes(records);
    std::vector<plat::STATUS> walked_statuses, scoped_statuses;
    const std::vector<Bytes> walked = CopiedInto(records, nodes, note.handle(), false, &walked_statuses);
    const std::vector<Bytes> scoped = CopiedInto(records, nodes, note.handle(), true, &scoped_statuses);
    EXPECT_FALSE(scoped.empty());
    EXPECT_EQ(scoped_statuses, walked_statuses);
    EXPECT_TRUE(scoped == walked) << scoped.size() << " records against " << walked.size();
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

}  // namespace

// The record writer: paragraph numbering, tables, cells and their margins,
// structure refusals, filters, text state, segments and the emitters.
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "html/import/import.h"
#include "platform/environment.h"
#include "richtext/records/record_header.h"
#include "richtext/records/records.h"
#include "richtext/records/writer.h"
#include "session/globals.h"
#include "format/statuses.h"
#include "tests/richtext/records/record_store_test.h"

namespace recordstore {
namespace {

using testsupport::HeaderForm;
using testsupport::ParagraphDefinition;
using testsupport::Record;
using testsupport::TableBegin;
using testsupport::TableCell;

// The text of the last host message. It stands at file scope because the handler is a plain
// function that is given no place for a test's own data. Tests clear it before the appends whose
// message they check, so that a text from an earlier case cannot pass for a new one.
std::string g_message;
[[nodiscard]] plat::STATUS KeepMessage(const char* text, uint16_t) {
  g_message = text;
  return 0;
}

// Tests put raw records in through Put or PutAll, the writer appends nodes to the backend's output
// list, and Out reads that list back for comparison. The note's stored items stay out of this
// until a test calls WriteRichTextRecords itself.
class Writer : public RecordStoreTest {
 protected:
  Writer() {
    // The handler is in place before the writer is set up, so a message raised on the way lands in
    // g_message too.
    plat::SetHostMessageHandler(KeepMessage);
    g_message.clear();
    UseRecords(CdStream{testsupport::TextRecord("stored")});
    // The writer starts value-initialised, so the switches that a test does not set begin at zero
    // before InitRecordWriter binds it to the session and the item.
    writer_ = std::make_unique<cdwriter_info>();
    EXPECT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
  }
  // The handler is set outside the fixture and would otherwise stay in place for tests that run
  // later.
  ~Writer() override { plat::SetHostMessageHandler(nullptr); }

  // Passes on the length that the record's own header states, not the size of the vector. A test
  // that needs the two to disagree has to call AppendCDRecord directly. The header is checked with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  [[nodiscard]] plat::STATUS Put(const Bytes& record) {
    uint16_t signature = 0;
    uint32_t length = 0;
    EXPECT_EQ(ReadRecordHeader(record.data(), uint32_t(record.size()), &length, &signature), 0);
    return AppendCDRecord(record.data(), signature, length, writer_.get());
  }
  // A failed ASSERT leaves this helper but not the test that called it, so the test goes on with
  // the records written up to then. This is why tests check the size of Out() before they index
  // into it.
  void PutAll(const std::vector<Bytes>& records) {
    for (const Bytes& r : records) ASSERT_EQ(Put(r), 0);
  }
  // The pointers are the list's own nodes: they are good until the backend is released or the
  // output dropped, so tests fetch them again after each new set-up.
  std::vector<const cdrecord_info*> Out() const { return Nodes(item_->Backend->OutputRecords); }
  static Bytes DataOf(const cdrecord_info* n) { return Bytes(n->data, n->data + n->record_length); }
  // Reads without a bounds check; the caller must know that the record reaches offset + 2.
  static uint16_t Word(const cdrecord_info* n, uint32_t offset) { return ReadWord(n->data + offset); }

  // The first line gets the same margin as the rest and the flags are zero, so a differing
  // first-line margin or a flag bit seen in the output was put there by the writer. Id 0 leaves
  // the numbering to the writer.
  static Bytes Pab(uint16_t id, uint16_t left = 0, uint16_t right = 10000) {
    ParagraphDefinition def;
    def.id = id;
    def.left_margin = left;
    def.first_line_left_margin = left;
    def.right_margin = right;
    def.flags = 0;
    return testsupport::PabDefinitionRecord(def);
  }
  // Flags of zero mean that the cell neither keeps its paragraphs' margins (4) nor uses the border
  // word (2). Tests that want either set byte 11 themselves.
  static Bytes Cell(uint8_t row, uint8_t column, uint16_t left = 0, uint16_t right = 1440) {
    TableCell cell;
    cell.row = row;
    cell.column = column;
    cell.left = left;
    cell.right = right;
    cell.flags = 0;
    return testsupport::TableCellRecord(cell);
  }
  static Bytes Begin(uint16_t inset = 40) {
    TableBegin begin;
    begin.horizontal_spacing = inset;  // the word at offset 8: the cell inset
    return testsupport::TableBeginRecord(begin);
  }

  // Releases the output list the writer built so far.
  void DropOutput() {
    // Nothing to release when the writer has not made a list yet.
    rtbody_info* list = item_->Backend->OutputRecords;
    if (!list) return;
    (void)FreeRecordList(&session_, list);  // a release
    // The list structure goes after its contents, which are reached through it, and the pointer is
    // cleared so that the backend does not refer to freed memory when the next writer is set up.
    TARNO_FREE(&session_, list);
    item_->Backend->OutputRecords = nullptr;
  }

  std::unique_ptr<cdwriter_info> writer_;
};

TEST_F(Writer, KeepsItsFirstFailureAndTheFailedBodyIsNeverStored) {
  // Read before anything is appended, so the comparison at the end shows that the refused write
  // left the stored text alone.
  const Bytes before = StoredRecords();
  const Bytes good = testsupport::TextRecord("kept");
  Bytes lying = testsupport::TextRecord("lies");
  // The record is 12 bytes long, 8 of header and 4 of text; its length word now says 14.
  lying[2] = uint8_t(lying[2] + 2);  // the header says a length the record does not have
  ASSERT_EQ(Put(good), 0);
  // Called directly, since Put would pass the header's 14 and so vouch for two bytes that the
  // vector does not have.
  EXPECT_EQ(AppendCDRecord(lying.data(), kSigText, uint32_t(lying.size()), writer_.get()), kStatusBadInput);
  ASSERT_EQ(Put(good), 0);  // later appends go on; the failure stays
  EXPECT_EQ(writer_->first_failure, kStatusBadInput);
  rtbody_info* output = item_->Backend->OutputRecords;
  ASSERT_NE(output, nullptr);
  // The output list carries the failure as well. WriteRichTextRecords is given the list and the
  // item but not the writer, so this status is how it learns that the body is incomplete.
  EXPECT_EQ(output->build_status, kStatusBadInput);
  EXPECT_EQ(WriteRichTextRecords(output, item_.get()), kStatusBadInput);
  EXPECT_EQ(StoredRecords(), before);
}

// Numbering starts from 1: a reference with id 0 takes the last id, which is 1 before any
// definition, while a definition with id 0 takes the one after it. Two such definitions therefore
// get 2 and 3, and a reference after them gets 3.
TEST_F(Writer, ParagraphNumbering) {
  struct Case {
    const char* what;
    std::vector<Bytes> records;
    // Ids set on the writer beforehand. They override the id in the record and are used up by it:
    // with 9 pending, a definition 3 is stored as 9, but the reference 3 after it stays 3.
    uint16_t pending_pab, pending_ref;
    std::vector<uint16_t> ids;  // id of each node written
  };
  const Case cases[] = {
      {"a reference with id 0 before any definition refers to 1",
       {testsupport::PabReferenceRecord(0)}, 0, 0, {1}},
      {"a definition with id 0 takes the next id",
       {Pab(0), Pab(0), testsupport::PabReferenceRecord(0)}, 0, 0, {2, 3, 3}},
      {"numbered definitions keep their ids and set the last one",
       {Pab(7), testsupport::PabReferenceRecord(0)}, 0, 0, {7, 7}},
      {"a pending id goes to the next definition", {Pab(3), testsupport::PabReferenceRecord(3)}, 9, 0, {9, 3}},
      {"a pending reference id goes to the next reference", {testsupport::PabReferenceRecord(3)}, 0, 5, {5}},
      {"a pending definition id also serves a reference first", {testsupport::PabReferenceRecord(3)}, 6, 5, {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new backend and a newly set up writer for each case, because the last id and the output
    // list would otherwise carry over from the case before.
    ReleaseItemBackend(item_.get());
    CreateItemBackend(item_.get());
    ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
    // Set after InitRecordWriter, so that setting up the writer cannot wipe them.
    writer_->pending_pab_id = c.pending_pab;
    writer_->pending_ref_pab_id = c.pending_ref;
    PutAll(c.records);
    auto out = Out();
    ASSERT_EQ(out.size(), c.ids.size());
    for (size_t i = 0; i < out.size(); ++i)
      EXPECT_EQ(Word(out[i], out[i]->record_type == 131 ? 2 : 4), c.ids[i]) << i;
    // This also covers the last case, where the pending definition id 6 won over the pending
    // reference id 5: the 5 is dropped and does not wait for a later reference.
    EXPECT_EQ(writer_->pending_ref_pab_id, 0);
  }
}

// A reference with nothing after it has no effect on text, so the second one rewrites the id in
// the node already linked instead of adding another.
TEST_F(Writer, TwoReferencesInARowMakeOneNodeWithTheSecondId) {
  PutAll({testsupport::PabReferenceRecord(4), testsupport::PabReferenceRecord(6)});
  auto out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Word(out[0], 2), 6);
}

TEST_F(Writer, ParagraphBeforeATableOnlyWhenNeeded) {
  using testsupport::ParagraphRecord;
  using testsupport::TextRecord;
  struct Case {
    const char* what;
    // The record that stands right before the table begin; it alone differs between the cases.
    Bytes before;
    bool paragraph_added;
  };
  const Case cases[] = {
      {"after text", TextRecord("x"), true},
      {"after a paragraph", ParagraphRecord(), false},
      {"after an end record", Record(222, {0, 0, 0x85, 0xFF}), false},
      {"after a pre-table record", testsupport::PreTableBeginRecord(1, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseItemBackend(item_.get());
    CreateItemBackend(item_.get());
    ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
    PutAll({c.before, Begin(), Cell(0, 0), testsupport::TableEndRecord()});
    auto out = Out();
    // The four records put in are the one before, the table begin, the cell and the table end; a
    // fifth can only be the added paragraph.
    ASSERT_EQ(out.size(), c.paragraph_added ? 5u : 4u);
    EXPECT_EQ(out[1]->record_type, c.paragraph_added ? 129 : 163);
    if (c.paragraph_added) {
      // The added paragraph is the bare two-byte record, a signature byte and its length.
      EXPECT_EQ(DataOf(out[1]), (Bytes{129, 2}));
    }
  }
}

// What a writer appended last is its session's: a writer of another session
// (a host runs one per thread) appending text between a paragraph and a
// table does not make this session's table begin with a paragraph of its own.
TEST_F(Writer, ParagraphBeforeATableLooksOnlyAtItsOwnSession) {
  // The session is declared before the item and writer that use it, so it is destroyed after them.
  RAZAviZiredod other_session;
  KavelRTItem other_item(&other_session);
  cdwriter_info other_writer{};
  ASSERT_EQ(InitRecordWriter(&other_writer, &other_session, &other_item), 0);
  const Bytes text = testsupport::TextRecord("elsewhere");
  // A lambda of its own because Put is tied to the fixture's writer; it returns nothing, which
  // lets it use ASSERT.
  const auto put_other = [&] {
    uint16_t signature = 0;
    uint32_t length = 0;
    ASSERT_EQ(ReadRecordHeader(text.data(), uint32_t(text.size()), &length, &signature), 0);
    ASSERT_EQ(AppendCDRecord(text.data(), signature, length, &other_writer), 0);
  };

  PutAll({testsupport::ParagraphRecord()});
  // Comes between this session's paragraph and its table. If the last record type were shared, the
  // table would seem to follow text and get a paragraph in front, making five nodes instead of
  // four.
  put_other();
  PutAll({Begin(), Cell(0, 0), testsupport::TableEndRecord()});
  auto out = Out();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1]->record_type, 163) << "the table begins right after this session's paragraph";
  // The other session still reports its text although this session has appended a whole table
  // since.
  EXPECT_EQ(LastAppendedRecordType(&other_session), kSigText);
}

// The bounds come from the cell's edges drawn in by the inset: 1440 + 100 = 1540 on the left and
// 4320 - 100 = 4220 on the right. A paragraph of 0 to 10000 is brought to these bounds, while one
// of 2000 to 3000 already fits and is changed only when exact margins are asked for.
TEST_F(Writer, CellMarginsComeFromTheCellAndTheInset) {
  struct Case {
    const char* what;
    int exact;
    uint8_t cell_flags;
    uint16_t pab_left, pab_right;
    uint16_t left, first, right;
  };
  const Case cases[] = {
      {"margins are raised and lowered into the cell", 0, 0, 0, 10000, 1540, 1540, 4220},
      {"margins inside the cell stay", 0, 0, 2000, 3000, 2000, 2000, 3000},
      {"exact margins are imposed", 1, 0, 2000, 3000, 1540, 1540, 4220},
      {"a cell that keeps its margins", 0, 4, 0, 10000, 0, 0, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseItemBackend(item_.get());
    CreateItemBackend(item_.get());
    ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
    // The index is the table level; the one table of this test is at level 1.
    writer_->exact_cell_margins[1] = c.exact;
    writer_->cell_margin_mode = c.exact;  // only levels with exact margins when nonzero
    Bytes cell = Cell(0, 0, 1440, 4320);
    // Byte 11 of a cell record holds its flags; 4 makes the cell leave its paragraphs' margins
    // alone.
    cell[11] = c.cell_flags;
    // The leading paragraph keeps the writer from adding one before the table, so the definition
    // is the fourth node.
    PutAll({testsupport::ParagraphRecord(), Begin(100), cell, Pab(0, c.pab_left, c.pab_right)});
    auto out = Out();
    ASSERT_EQ(out.size(), 4u);
    const cdrecord_info* pab = out[3];
    // The margins are stored as left at 14, right at 16 and first line at 18, hence the order of
    // these checks.
    EXPECT_EQ(Word(pab, 14), c.left);
    EXPECT_EQ(Word(pab, 18), c.first);
    EXPECT_EQ(Word(pab, 16), c.right);
    // Set even where the margins were left as they were; Pab wrote zero flags, so the bits come
    // from the writer.
    EXPECT_EQ(Word(pab, 62) & 0x184, 0x184);
    // The first row's paragraph slot of the column carries the cell's bounds.
    const uint8_t* slot = writer_->cell_pabs[1].pab[0];
    // The slot has the cell's bounds in each case, also where the paragraph itself kept 0 and
    // 10000.
    EXPECT_EQ(ReadWord(slot + 14), 1540);
    EXPECT_EQ(ReadWord(slot + 16), 4220);
    EXPECT_EQ(ReadWord(slot + 18), 1540);
  }
}

TEST_F(Writer, RowsAreNumberedByColumnZero) {
  // The row numbers given are arbitrary on purpose. The writer ignores them and starts a new row
  // at each cell of column 0, so 7, 9, 0, 0, 5 come out as 0, 0, 1, 1, 2.
  PutAll({testsupport::ParagraphRecord(), Begin(), Cell(7, 0), Cell(9, 1), Cell(0, 0), Cell(0, 1),
          Cell(5, 0), testsupport::TableEndRecord()});
  auto out = Out();
  ASSERT_EQ(out.size(), 8u);
  const uint8_t rows[] = {0, 0, 1, 1, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[2 + i]->data[2], rows[i]) << i;
    // The length byte is still the full size of a cell record.
    EXPECT_EQ(out[2 + i]->data[1], 18);
  }
  EXPECT_EQ(writer_->table_level, 0);
}

// Three passes over the same cases: the first with the checks on, the second with the override set
// on the backend, the third with it set on the writer. Either override must let the refused record
// through without a message.
TEST_F(Writer, StructureRefusalsAndTheOverride) {
  using testsupport::ParagraphRecord;
  using testsupport::TableEndRecord;
  struct Case {
    const char* what;
    std::vector<Bytes> records;  // the last one is refused
    // Null where the text ends in the note's id, which differs from run to run; only its fixed
    // part is looked for then.
    const char* message;
  };
  Bytes file_hotspot = Record(0xFFA9, {4, 0, 0, 0, 0, 0, 0, 0});
  const Case cases[] = {
      {"a record other than a cell right after a table begin",
       {ParagraphRecord(), Begin(), testsupport::TextRecord("x")},
       "TARNO: Invalid table format.  Operation failed!"},
      {"a table without a cell", {ParagraphRecord(), Begin(), TableEndRecord()},
       "TARNO: Table must contain at least one cell. Operation failed!"},
      {"a table end outside a table", {TableEndRecord()},
       "TARNO: Table end outside of table.  Operation failed!"},
      {"a layout region inside a table",
       {ParagraphRecord(), Begin(), Cell(0, 0), Record(183, Bytes(22, 0), HeaderForm::Long)},
       "TARNO: Layout region cannot be inside table.  Operation failed!"},
      {"a file hotspot inside a file hotspot", {file_hotspot, file_hotspot},
       "TARNO: Non-nestable file hotspot.  Operation failed!"},
      {"a cell outside a table", {Cell(0, 0)}, nullptr},
  };
  for (int pass = 0; pass < 3; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " pass " << pass);
      ReleaseItemBackend(item_.get());
      CreateItemBackend(item_.get());
      ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
      item_->Backend->structure_check_override = pass == 1;
      writer_->structure_check_override = pass == 2;
      g_message.clear();
      // The records leading up to the last one must pass in each pass, so that a refusal can be
      // laid to the last record alone.
      for (size_t i = 0; i + 1 < c.records.size(); ++i) ASSERT_EQ(Put(c.records[i]), 0);
      const plat::STATUS status = Put(c.records.back());
      const size_t written = Out().size();
      if (pass == 0) {
        EXPECT_EQ(status, kStatusBadStructure);
        // The status returned is the general one; the detail tells a refusal by the structure
        // rules from other bad structures.
        EXPECT_EQ(writer_->error_detail, kStatusRefusedStructure);
        if (c.message) {
          EXPECT_EQ(g_message, c.message);
        } else {
          EXPECT_NE(g_message.find("Table cell outside of table. UNID "), std::string::npos);
        }
        EXPECT_EQ(written, c.records.size() - 1) << "the refused record is not written";
      } else {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(g_message, "");
        // None of the cases makes the writer add a paragraph of its own, so the counts match
        // exactly.
        EXPECT_EQ(written, c.records.size());
      }
    }
  }
}

// Stored tables carry the first row's height between the table begin and
// its first cell, at every level: the writer takes it there; any other
// record there is still refused.
TEST_F(Writer, ARowHeightMayStandBeforeTheFirstCell) {
  const Bytes row_height = Record(226, {0xA0, 0x05});  // 1440 twips
  g_message.clear();
  PutAll({testsupport::ParagraphRecord(), Begin(), row_height, Cell(0, 0), Begin(), row_height, Cell(0, 0),
          testsupport::TableEndRecord(), testsupport::TableEndRecord()});
  EXPECT_EQ(g_message, "");
  const auto out = Out();
  // Of the ten nodes nine were put in. The tenth is a paragraph at index 4, because the inner
  // table begins right after a cell, which moves the inner row height to index 6.
  ASSERT_EQ(out.size(), 10u) << "a paragraph goes in front of the inner table";
  EXPECT_EQ(out[2]->record_type, 226);
  EXPECT_EQ(DataOf(out[2]), row_height);
  EXPECT_EQ(out[6]->record_type, 226);
  EXPECT_EQ(writer_->table_level, 0);

  // Starts over to stand between a table begin and its first cell again, now with the row height
  // already taken: even after it, a record of another type is refused.
  ReleaseItemBackend(item_.get());
  CreateItemBackend(item_.get());
  ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
  PutAll({testsupport::ParagraphRecord(), Begin(), row_height});
  EXPECT_EQ(Put(Record(225, Bytes(12, 0))), kStatusBadStructure) << "a row cycle record is not taken there";
}

// Table begins, cells and paragraph references are stored at their fixed
// size: a shorter record is padded with zeros, a longer one cut, so that the
// header and the stored bytes agree; one whose header is not in the byte
// form is refused before anything is written, even with the override on.
TEST_F(Writer, RecordsOfAFixedSizeAreStoredAtThatSize) {
  using testsupport::ParagraphRecord;
  Bytes long_begin = Begin();
  // The header is raised to 20 to match the 14 bytes of a table begin and the 6 added below, so
  // the record is consistent and merely too long.
  long_begin[1] = 20;
  long_begin.insert(long_begin.end(), {1, 2, 3, 4, 5, 6});
  Bytes long_begin_cut = Begin();
  struct Case {
    const char* what;
    std::vector<Bytes> before;
    Bytes record;
    Bytes stored;  // empty: refused
  };
  // Padding comes before the numbering rules: a two-byte reference is filled up to id 0, which
  // then becomes 1 as for any reference before a definition. The six-byte reference keeps its id 5
  // and loses the two bytes behind it.
  const Case cases[] = {
      {"a two-byte table begin", {ParagraphRecord()}, {0xA3, 0x02}, {0xA3, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a two-byte table begin of the other kind", {ParagraphRecord()}, {0xCF, 0x02},
       {0xCF, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a table begin of 20 bytes", {ParagraphRecord()}, long_begin, long_begin_cut},
      {"a table begin with a long header", {ParagraphRecord()}, Record(163, Bytes(12, 0), HeaderForm::Long), {}},
      {"a four-byte cell", {ParagraphRecord(), Begin()}, {0xA4, 0x04, 0, 0},
       {0xA4, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a cell with a long header", {ParagraphRecord(), Begin()}, Record(164, Bytes(16, 0), HeaderForm::Long), {}},
      {"a two-byte reference", {}, {0x83, 0x02}, {0x83, 4, 1, 0}},
      {"a six-byte reference", {}, {0x83, 0x06, 5, 0, 0xAA, 0xBB}, {0x83, 4, 5, 0}},
      {"a reference with a long header", {}, Record(131, {5, 0}, HeaderForm::Long), {}},
  };
  for (int override_on = 0; override_on < 2; ++override_on) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (override_on ? " with the override" : ""));
      ReleaseItemBackend(item_.get());
      CreateItemBackend(item_.get());
      ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
      writer_->structure_check_override = override_on;
      PutAll(c.before);
      // Counted after the leading records, so that a refusal can be told from a record that was
      // written.
      const size_t written = Out().size();
      const plat::STATUS status = Put(c.record);
      if (c.stored.empty()) {
        EXPECT_EQ(status, kStatusBadStructure);
        EXPECT_EQ(Out().size(), written) << "nothing written";
        // The last node belongs to a record put in earlier here, or there is none at all, so the
        // checks below do not apply.
        continue;
      }
      ASSERT_EQ(status, 0);
      ASSERT_GT(Out().size(), written);
      const cdrecord_info* node = Out().back();
      EXPECT_EQ(DataOf(node), c.stored);
      // The header must state the size the node really has; a reader that steps by the header
      // would otherwise lose its place at a padded or cut record.
      EXPECT_EQ(RecordHeaderLength(node->data, node->record_length), node->record_length);
    }
  }
}

// With the checks skipped the cell is neither refused for lack of a table nor renumbered: row 7
// stays although it would be row 0 in a table.
TEST_F(Writer, SkippedChecksWriteACellOutsideATableUnchanged) {
  writer_->skip_checks = 1;
  const Bytes cell = Cell(7, 3);
  ASSERT_EQ(Put(cell), 0);
  auto out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(DataOf(out[0]), cell);
}

// Each level needs a cell before the next table begin, since nothing but a row height may come
// before the first cell.
TEST_F(Writer, TablesNestedDeeperThanNineLevelsAreRefused) {
  PutAll({testsupport::ParagraphRecord()});
  for (int level = 1; level <= 9; ++level) PutAll({Begin(), Cell(0, 0)});
  EXPECT_EQ(writer_->table_level, 9);
  EXPECT_EQ(Put(Begin()), kStatusBadStructure);
  // The refused begin must not raise the level, or the nine table ends below would leave the
  // writer inside a table.
  EXPECT_EQ(writer_->table_level, 9);
  for (int level = 9; level >= 1; --level) ASSERT_EQ(Put(testsupport::TableEndRecord()), 0) << level;
  EXPECT_EQ(writer_->table_level, 0);
}

// Seventy columns are more than the writer has slots for. The paragraph still gets the bounds of
// the cell it stands in, column 69 with 100 to 900, and not those of column 0, which reaches from
// 0 to 1440. With an inset of 0 the bounds are the cell's edges themselves.
TEST_F(Writer, CellsBeyondTheLastSlotKeepRowsAndMargins) {
  PutAll({testsupport::ParagraphRecord(), Begin(0), Cell(0, 0)});
  for (uint8_t column = 1; column < 70; ++column) PutAll({Cell(0, column, 100, 900)});
  PutAll({Pab(0, 0, 10000), Cell(0, 0), testsupport::TableEndRecord()});
  auto out = Out();
  const cdrecord_info* pab = out[out.size() - 3];
  EXPECT_EQ(Word(pab, 14), 100);
  EXPECT_EQ(Word(pab, 16), 900);
  // The cell of column 0 after the wide row opens the second row, number 1.
  EXPECT_EQ(out[out.size() - 2]->data[2], 1);
}

// Each cell's top border is set to the bottom border of the cell above, whichever of the two forms
// either uses. The four rows cover byte to byte (2 gives 0x25), byte to word (0 clears the 0x0500)
// and word to byte (3 gives 0x30).
TEST_F(Writer, BordersAreHarmonisedWithTheCellAbove) {
  writer_->harmonise_borders = 1;
  Bytes top = Cell(0, 0);
  top[10] = 0x80;  // bottom border 2 in the border byte
  Bytes below = Cell(0, 0);
  below[10] = 0x15;  // top 1, others 1
  Bytes worded = Cell(0, 0);
  // Flag 2 says that the borders are in the word at offset 12 and not in the byte at offset 10.
  worded[11] = 2;
  WriteWord(worded.data() + 12, 0x3000 | 0x0500 | 0x0077);
  Bytes last = Cell(0, 0);
  last[10] = 0x00;
  PutAll({testsupport::ParagraphRecord(), Begin(), top, below, worded, last, testsupport::TableEndRecord()});
  auto out = Out();
  EXPECT_EQ(out[2]->data[10], 0x80) << "the first row keeps its borders";
  EXPECT_EQ(out[3]->data[10], 0x25) << "top becomes the bottom of the cell above";
  EXPECT_EQ(Word(out[4], 12), 0x3077) << "top field of the border word: 0 from the byte above";
  EXPECT_EQ(out[5]->data[10], 0x30) << "bottom 3 of the worded cell above";
}

TEST_F(Writer, FiltersAndTextState) {
  using testsupport::TextRecord;
  // Of the two empty texts at the start one is left. The one after "x" stays, as it does not
  // follow another empty text, and is a bare header of 8 bytes.
  PutAll({TextRecord(""), TextRecord(""), TextRecord("x"), TextRecord(""),
          Record(0xFF68, Bytes(12, 0))});
  auto out = Out();
  ASSERT_EQ(out.size(), 3u) << "a second empty text and 0xFF68 are dropped";
  EXPECT_EQ(out[2]->record_length, 8u);

  // The state follows the latest append: after an empty text behind a begin record the backend
  // notes the empty text and the item does not merge text.
  PutAll({TextRecord("y"), Record(221, {0, 0, 0x85, 0xFF}), TextRecord("")});
  EXPECT_EQ(item_->Backend->empty_text, 1u);
  EXPECT_EQ(item_->AutoMergeText, 0);
}

TEST_F(Writer, ImageDataItemsKeepOnlyTheirGraphics) {
  item_->Backend->image_data = 1;
  const Bytes graphic = Record(124, Bytes(20, 9), HeaderForm::Long);
  // Two of the eight records pass: the graphic and the begin record that names 0xFF7E. The begin
  // and end records that name 0xFF85 go with the text they would enclose.
  PutAll({testsupport::PabReferenceRecord(1), Pab(1), Record(221, {0, 0, 0x85, 0xFF}),
          testsupport::TextRecord("x"), Record(0xFFC3, Bytes(4, 0)), Record(222, {0, 0, 0x85, 0xFF}),
          Record(221, {0, 0, 0x7E, 0xFF}), graphic});
  auto out = Out();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->record_type, 221);
  EXPECT_EQ(DataOf(out[1]), graphic);
}

// A reference to an id that the session has a saved definition for brings that definition into the
// output in front of it, and the saved copy leaves the session's list. The saved definition 5 is
// untouched by a reference to 6.
TEST_F(Writer, SavedDefinitionsAreWrittenBeforeTheirFirstReference) {
  SessionGlobals* g = session_.Globals;
  for (uint16_t id : {5, 6}) {
    // The session's list keeps this very block, so the test does not free it after handing it
    // over.
    char* saved = static_cast<char*>(TARNO_ALLOC(&session_, 90, 1));
    const Bytes pab = Pab(id);
    std::memcpy(saved, pab.data(), pab.size());
    ASSERT_GE(AppendSavedParagraph(&session_, saved), 0);
  }
  // While this is on, new nodes are flagged as inserted; it is turned off again so that the
  // definition put in at the end is an ordinary one.
  session_.Globals->insertion_marking = 1;
  PutAll({testsupport::PabReferenceRecord(6)});
  session_.Globals->insertion_marking = 0;
  auto out = Out();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->record_type, 0xFF82);
  EXPECT_EQ(Word(out[0], 4), 6);
  EXPECT_EQ(out[1]->flags, kNodeOwnsData | kNodeInserted);
  ASSERT_EQ(g->saved_pab_count, 1u);
  EXPECT_EQ(ReadWord(g->saved_pabs[0] + 4), 5);
  PutAll({Pab(5)});
  EXPECT_EQ(g->saved_pab_count, 0u) << "a definition written anew replaces the saved one";
}

// A saved block is 90 bytes whatever its header says. A shorter length is honoured, 80 giving 80,
// while 120 or 0xFFFF is brought down to 90 so that nothing behind the block is read.
TEST_F(Writer, SavedDefinitionsAreWrittenWholeUnderTheirHeader) {
  struct Case {
    uint16_t header_length;
    uint32_t written;
  };
  for (const Case c : {Case{80, 80}, Case{90, 90}, Case{120, 90}, Case{0xFFFF, 90}}) {
    SCOPED_TRACE(c.header_length);
    ReleaseItemBackend(item_.get());
    CreateItemBackend(item_.get());
    ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
    SessionGlobals* g = session_.Globals;
    char* saved = static_cast<char*>(TARNO_ALLOC(&session_, 90, 1));
    const Bytes pab = Pab(7);
    std::memcpy(saved, pab.data(), pab.size() < 90 ? pab.size() : 90);
    // Overwrites the length word of the copied record, so it has to come after the copy.
    WriteWord(saved + 2, c.header_length);
    ASSERT_GE(AppendSavedParagraph(&session_, saved), 0);
    PutAll({testsupport::PabReferenceRecord(7)});
    auto out = Out();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->record_type, 0xFF82);
    EXPECT_EQ(out[0]->record_length, c.written);
    // Where the length was cut down the stored header must be cut as well, not just the node's
    // length.
    EXPECT_EQ(RecordHeaderLength(out[0]->data, out[0]->record_length), out[0]->record_length);
    EXPECT_EQ(Word(out[0], 4), 7);
    EXPECT_EQ(g->saved_pab_count, 0u);
  }
}

// Marking applies to what is written ahead of the reference: the text and the paragraph are
// marked, and the reference itself is where it stops.
TEST_F(Writer, MarkingBeforeAReference) {
  writer_->mark_before_pab_ref = 1;
  PutAll({testsupport::TextRecord("a"), testsupport::ParagraphRecord(), testsupport::PabReferenceRecord(1),
          testsupport::TextRecord("b")});
  auto out = Out();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_TRUE(out[0]->flags & kNodeMarked);
  EXPECT_TRUE(out[1]->flags & kNodeMarked);
  EXPECT_FALSE(out[2]->flags & kNodeMarked);
}

TEST_F(Writer, SegmentsChainAsTheyFill) {
  // A long header takes 6 bytes, so each record is 20,006 bytes. Two leave 24,370 bytes of a
  // segment free; a third would leave 4,364, less than the reserve, and opens the next one. Seven
  // records thus fill segments of 2, 2, 2 and 1.
  const Bytes big = Record(124, Bytes(20000, 1), HeaderForm::Long);
  for (int i = 0; i < 7; ++i) ASSERT_EQ(Put(big), 0);
  // Closed before the segments are looked at, so that the last one can be checked like those that
  // were closed when they filled.
  ASSERT_EQ(CloseOutputSegment(writer_.get()), 0);
  const rtbody_info* list = item_->Backend->OutputRecords;
  std::vector<const rtsegment_info*> segments;
  for (const rtsegment_info* s = list->first_segment; s; s = s->next) segments.push_back(s);
  // A segment takes records while they leave 16,384 of its 64,382 bytes.
  ASSERT_EQ(segments.size(), 4u);
  for (size_t i = 0; i < segments.size(); ++i) {
    EXPECT_EQ(segments[i]->index, i);
    EXPECT_LE(segments[i]->used, kOutputSegmentSize);
    if (i) {
      // Record numbers run on across segments without a gap or overlap, starting from 1.
      EXPECT_EQ(segments[i]->first_record_number, segments[i - 1]->last_record_number + 1);
    }
  }
  EXPECT_EQ(segments[0]->last_record_number, 2u);
  EXPECT_EQ(segments[0]->used, 2u * big.size());
  EXPECT_EQ(segments[1]->first_record_number, 3u);
  EXPECT_EQ(segments[3]->last_record_number, 7u);
  EXPECT_EQ(Out().back()->record_number, 7u);
}

// Rich text is written back from its nodes: its segments only count bytes
// and own no buffer. A MIME item's segments are its parts and each keeps the
// bytes of its records.
TEST_F(Writer, OnlyMimeSegmentsKeepTheirRecordsBytes) {
  const Bytes big = Record(124, Bytes(20000, 7), HeaderForm::Long);
  for (const bool mime : {false, true}) {
    SCOPED_TRACE(mime ? "MIME" : "rich text");
    // The first pass must not leave its list for the second, which would append to it and count
    // both.
    DropOutput();
    // Set before the writer is set up and after the old list is gone, so the whole output is
    // written under one container type.
    if (mime) item_->Backend->container_type = kContainerMime;
    ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Put(big), 0);
    ASSERT_EQ(CloseOutputSegment(writer_.get()), 0);
    const rtbody_info* list = item_->Backend->OutputRecords;
    std::vector<const rtsegment_info*> segments;
    for (const rtsegment_info* s = list->first_segment; s; s = s->next) segments.push_back(s);
    ASSERT_EQ(segments.size(), 3u);
    // Follows the newest segment, and is therefore null for rich text, where segments have no
    // buffer.
    EXPECT_EQ(list->data_start, segments.back()->buffer);
    for (size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i]->buffer != nullptr, mime);
      // The byte count is kept whether or not there is a buffer: two records in each of the first
      // two segments and the fifth record alone in the last.
      EXPECT_EQ(segments[i]->used, (i == 2 ? 1u : 2u) * big.size());
      if (mime) {
        EXPECT_EQ(Bytes(segments[i]->buffer, segments[i]->buffer + big.size()), big);
      }
    }
    EXPECT_EQ(Out().back()->record_number, 5u);
  }
}

// A place taken before some writing equals the place after it only when
// nothing was written, also when a new segment reached the same offset.
TEST_F(Writer, WriterPlaceTellsSegmentsApart) {
  const Bytes big = Record(124, Bytes(20000, 1), HeaderForm::Long);
  const WriterPlace empty = CurrentWriterPlace(writer_.get());
  EXPECT_EQ(empty, CurrentWriterPlace(writer_.get()));
  ASSERT_EQ(Put(big), 0);
  const WriterPlace one = CurrentWriterPlace(writer_.get());
  EXPECT_NE(one, empty);
  ASSERT_EQ(Put(big), 0);
  ASSERT_EQ(Put(big), 0);  // opens the second segment and stands at the same offset
  const WriterPlace three = CurrentWriterPlace(writer_.get());
  // Both stand 20,006 bytes into their segment, so comparing offsets alone would wrongly say that
  // nothing was written in between.
  EXPECT_EQ(three.position - writer_->segment_start, one.position - writer_->segment_start);
  EXPECT_NE(three, one);
}

TEST_F(Writer, RecordsTooLongToStoreAreRefused) {
  // With its 6 bytes of header the record is exactly as long as the limit, which is still
  // accepted; the next one is a single byte longer.
  Bytes longest = Record(124, Bytes(kLongestConvertible - 6, 1), HeaderForm::Long);
  EXPECT_EQ(Put(longest), 0);
  Bytes too_long = Record(124, Bytes(kLongestConvertible - 5, 1), HeaderForm::Long);
  EXPECT_EQ(Put(too_long), kStatusBadStructure);
  EXPECT_EQ(Out().size(), 1u);
}

// Checks the emitters byte by byte, since each builds its own header and the multi-byte values
// must be stored low byte first.
TEST_F(Writer, EmittersBuildTheirRecords) {
  ASSERT_EQ(AppendCDBegin(0xFF85, 1, writer_.get()), 0);
  ASSERT_EQ(AppendCDText("hi", 2, nullptr, writer_.get()), 0);
  // The style's last four bytes go into the text record as they are; with no style given the
  // writer puts in 1, 0, 0, 10.
  const uint8_t bold[8] = {0, 0, 0, 0, 4, 1, 2, 12};
  ASSERT_EQ(AppendCDText("b", 1, bold, writer_.get()), 0);
  ASSERT_EQ(AppendCDEnd(0xFF85, 1, writer_.get()), 0);
  // The value is stored in three bytes, so 0x12345678 loses its top byte, and the 4 comes out as
  // 5.
  ASSERT_EQ(AppendCDMarkerRecord(210, 0x12345678, 4, writer_.get()), 0);
  auto out = Out();
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(DataOf(out[0]), (Bytes{221, 6, 1, 0, 0x85, 0xFF}));
  EXPECT_EQ(DataOf(out[1]), (Bytes{0x85, 0xFF, 10, 0, 1, 0, 0, 10, 'h', 'i'}));
  EXPECT_EQ(DataOf(out[2]), (Bytes{0x85, 0xFF, 9, 0, 4, 1, 2, 12, 'b'}));
  EXPECT_EQ(DataOf(out[3]), (Bytes{222, 6, 1, 0, 0x85, 0xFF}));
  EXPECT_EQ(DataOf(out[4]), (Bytes{210, 8, 5, 0, 0x78, 0x56, 0x34, 0}));
  // The last record was not text, so the state left by the texts before it must be gone.
  EXPECT_EQ(writer_->text_state, kTextOther);
  EXPECT_EQ(LastAppendedRecordType(writer_->session), 210);
}

TEST_F(Writer, UnboundWritersAndTheImportSink) {
  cdwriter_info unbound{};
  const Bytes text = testsupport::TextRecord("x");
  // A writer that was never bound to an item has nowhere to put the record and refuses it, rather
  // than following its null pointers.
  EXPECT_EQ(AppendCDRecord(text.data(), 0xFF85, uint32_t(text.size()), &unbound), kStatusBadInput);
  html_import_context import_context{};
  writer_->alternate_sink = &import_context;
  writer_->alternate_append = &AppendImportedRecord;
  EXPECT_EQ(Put(text), 0);
  // The import context is a local that ends before the fixture's writer does, so the writer must
  // not go on pointing at it.
  writer_->alternate_sink = nullptr;
  EXPECT_TRUE(Out().empty()) << "records go to the import, not to the output list";
  ASSERT_NE(import_context.list_head, nullptr);
  EXPECT_EQ(DataOf(import_context.list_head), text);
  // The import context does not free its nodes here; the test has to, and does so without a
  // session.
  FreeRecordNode(nullptr, import_context.list_head);
}

// A sink that accepts a record and keeps nothing, for the case where the records must not reach
// the output list.
plat::STATUS Swallow(const void*, uint16_t, uint32_t, void*) { return 0; }

// A node offered with its record is linked in itself when the record reaches
// the list whole or rewritten to the same length, short of the length whose
// bytes are shared; the list then holds what a copy of the record would have
// left, and the answer is the same. Every other node stays with the caller.
TEST_F(Writer, AnOfferedNodeIsTakenOnlyWhenItsRecordPassesWhole) {
  // Eight bytes of header and three of text make 11, so its node has one pad byte behind it. It
  // may be offered as 11 or as 12 bytes, and is taken either way.
  const Bytes odd = testsupport::TextRecord("abc");
  struct Case {
    const char* what;
    std::vector<Bytes> before;  // records appended first, copied
    Bytes record;
    // Lets a case pass a length that includes the pad byte. The limit goes by this length: text of
    // the shared length less 9 makes a record one byte short of it, but is refused as a node when
    // offered padded.
    uint32_t length;            // 0: the record's own
    bool side_block;
    bool sink;                  // an alternate sink takes the records
    bool taken;
  } cases[] = {
      {"text", {}, testsupport::TextRecord("ab"), 0, false, false, true},
      {"odd text", {}, odd, 0, false, false, true},
      {"odd text with its pad byte", {}, odd, uint32_t(odd.size() + 1), false, false, true},
      {"rewritten definition", {}, Pab(0, 720), 0, false, false, true},
      {"longest taken", {}, testsupport::TextRecord(std::string(kShareableRecordLength - 10, 'x')), 0, false, false,
       true},
      {"shared bytes", {}, testsupport::TextRecord(std::string(kShareableRecordLength - 8, 'x')), 0, false, false,
       false},
      {"odd text padded to the shared length", {},
       testsupport::TextRecord(std::string(kShareableRecordLength - 9, 'x')), kShareableRecordLength, false, false,
       false},
      {"dropped empty text", {testsupport::TextRecord("")}, testsupport::TextRecord(""), 0, false, false, false},
      {"side block", {}, testsupport::TextRecord("ab"), 0, true, false, false},
      {"alternate sink", {}, testsupport::TextRecord("ab"), 0, false, true, false},
  };
  // What must be the same whether the record was copied or its node offered. The bytes are
  // compared with the pad byte of odd records, so a difference there shows too.
  struct Outcome {
    plat::STATUS status;
    std::vector<Bytes> out;
  };
  auto run = [&](const Case& c, bool offer, bool* taken) {
    ReleaseItemBackend(item_.get());
    CreateItemBackend(item_.get());
    EXPECT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
    for (const Bytes& r : c.before) EXPECT_EQ(Put(r), 0);
    if (c.sink) {
      // Any non-null pointer will do, as Swallow does not look at it.
      writer_->alternate_sink = this;
      writer_->alternate_append = Swallow;
    }
    const uint32_t length = c.length ? c.length : uint32_t(c.record.size());
    // The records of the cases have a signature word such as 0xFF85, which is used whole; the
    // first byte alone serves when the upper byte is zero.
    const uint16_t signature = ReadWord(c.record.data()) > 0xFF ? ReadWord(c.record.data()) : c.record[0];
    // a node with a side block is one the loader made with the slot for it
    cdrecord_info* node =
        c.side_block ? NewLoadedRecordNode(nullptr, c.record.data(), signature, uint32_t(c.record.size()),
                                           length + (length & 1), true)
                     : NewOwningRecordNode(c.record.data(), signature, uint32_t(c.record.size()), length + (length & 1));
    // Hung on before the node is offered, because its presence is what makes the writer copy the
    // record and leave the node.
    if (c.side_block) SetSideBlock(node, NewSideBlock(sizeof(text_side_block)));
    Outcome outcome{};
    *taken = false;
    outcome.status = offer ? AppendCDRecordNode(node, length, writer_.get(), taken)
                           : AppendCDRecord(node->data, signature, length, writer_.get());
    const std::vector<const cdrecord_info*> out = Out();
    for (const cdrecord_info* n : out)
      outcome.out.push_back(Bytes(n->data, n->data + n->record_length + (n->record_length & 1)));
    if (*taken) {
      // The same node and not an equal one; from here on the list owns it and freeing it would
      // release it twice.
      EXPECT_EQ(out.back(), node) << c.what;
    } else {
      // A node that was not taken still belongs to the caller, also when its record was copied
      // into the list or dropped.
      FreeRecordNode(&session_, node);
    }
    writer_->alternate_sink = nullptr;
    writer_->alternate_append = nullptr;
    return outcome;
  };
  for (const Case& c : cases) {
    bool copied = false, taken = false;
    // The copying run comes first as the measure for the offered one; each run starts from a new
    // backend, so neither sees the other's output.
    const Outcome copy = run(c, false, &copied);
    const Outcome offered = run(c, true, &taken);
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_EQ(offered.status, copy.status) << c.what;
    EXPECT_EQ(offered.out, copy.out) << c.what;
  }
}

// Random records of the signatures the rules read, of random lengths: the
// writer answers 0 or a refusal (257 for a header that disagrees with the
// length given) and never reads past a record.
TEST_F(Writer, SeededFuzzOfRecords) {
  // The fixed seed makes each run produce the same records, so a failure can be repeated.
  std::mt19937 rng(77);
  const uint16_t signatures[] = {129, 131, 0xFF82, 163, 164, 165, 207, 208, 209, 183, 0xFFA9,
                                 0xFFAD, 170, 174, 0xFF5A, 0xFFCC, 0xFFCD, 221, 222, 0xFF85, 0xFF68};
  for (int i = 0; i < 4000; ++i) {
    // A new writer every 500 records, so that one does not stay in a single state to the end; the
    // override is on in every other stretch, beginning with the first.
    if (i % 500 == 0) {
      ReleaseItemBackend(item_.get());
      CreateItemBackend(item_.get());
      ASSERT_EQ(InitRecordWriter(writer_.get(), &session_, item_.get()), 0);
      writer_->harmonise_borders = 1;
      writer_->structure_check_override = i % 1000 == 0;
    }
    const uint16_t signature = signatures[rng() % std::size(signatures)];
    // From 6 to 101 bytes. Six is the size of the longest header form, so even a random header can
    // be read without leaving the record.
    Bytes record(6 + rng() % 96);
    for (uint8_t& b : record) b = uint8_t(rng());
    // Most records say their own signature and length, so that the rules
    // behind the header check are reached; the rest keep a random header.
    if (rng() % 4 != 0) {
      if (signature > 0xFF) {
        WriteWord(record.data(), signature);
      } else {
        record[0] = uint8_t(signature);
        // Selects the byte form of the header, which WriteRecordHeaderLength needs in place before
        // it stores the length.
        record[1] = 2;
      }
      WriteRecordHeaderLength(record.data(), uint32_t(record.size()));
    }
    // Passes the true size of the vector, so that a header left random disagrees with it and is
    // met by the header check.
    const plat::STATUS status = AppendCDRecord(record.data(), signature, uint32_t(record.size()), writer_.get());
    ASSERT_TRUE(status == 0 || status == kStatusBadStructure || status == kStatusBadInput) << status;
    ASSERT_GE(writer_->table_level, 0);
    // The level serves as an index into the writer's per-level tables, so it has to stay within
    // them however begins and ends are mixed.
    ASSERT_LT(writer_->table_level, kWriterLevels);
  }
}

}  // namespace
}  // namespace recordstore

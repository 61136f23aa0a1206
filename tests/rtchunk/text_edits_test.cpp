// The text edits of a chunk through the engine: the records each Append and
// Insert method writes at the start, end and middle of its targets, and the
// typical request from a session to a saved note, on made-up and real bodies.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::CompositeItem;
using testsupport::FindInsertedRun;
using testsupport::InsertedRun;
using testsupport::SplitRecords;
using testsupport::StoredRecord;
using testsupport::StoredRecords;

// Signatures as the stored records report them, compared as whole 16-bit numbers: a text run, a
// paragraph definition, a reference to a definition, and the record that starts a paragraph. The
// expected lists below are spelled with these four; signatures used in few places stay as
// literals.
constexpr uint16_t kText = 0xFF85, kPab = 0xFF82, kRef = 131, kPara = 129;

CdStream ThreeParagraphs() { return CdStream::TextParagraphs({"one", "two", "three"}); }

// One cell of a table: its record, with edges by its column, and its text.
void AddCell(CdStream& body, uint8_t row, uint8_t column, uint16_t width, bool nested, const char* text) {
  testsupport::TableCell cell;
  cell.row = row;
  cell.column = column;
  // The edges follow from the column alone: with a width of 1440, column 0 spans 0 to 1440 and
  // column 1 spans 1440 to 2880. The sums are computed as int and narrowed; the largest here,
  // 5760, fits the 16-bit field.
  cell.left = uint16_t(column * width);
  cell.right = uint16_t(column * width + width);
  cell.nested = nested;
  body.Add(testsupport::TableCellRecord(cell)).Add(testsupport::TextRecord(text));
}

// A paragraph, then a table of two rows and two columns holding a, b, c, d;
// with `nested`, the cell in row 2, column 1 holds after its "c" a table of
// one row of two cells.
CdStream TwoByTwoTable(bool nested = false) {
  CdStream body = CdStream::TextParagraphs({"before"});
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TableBeginRecord());
  const char* texts[2][2] = {{"a", "b"}, {"c", "d"}};
  for (uint8_t row = 0; row < 2; ++row)
    for (uint8_t column = 0; column < 2; ++column) {
      // Outer cells are twice as wide when a table is nested, so the two inner cells of 1440
      // exactly fill the 2880 of the cell that holds them.
      AddCell(body, row, column, nested ? 2880 : 1440, false, texts[row][column]);
      // Rows and columns count from 0 in the records and from 1 in chunk definitions, so row 1,
      // column 0 here is "Row 2; Column 1". The nested table goes in right after that cell's text
      // and before the next cell record, which makes it part of that cell.
      if (!nested || row != 1 || column != 0) continue;
      body.Add(testsupport::ParagraphRecord()).Add(testsupport::TableBeginRecord({.nested = true}));
      for (uint8_t inner = 0; inner < 2; ++inner) AddCell(body, 0, inner, 1440, true, "inner");
      body.Add(testsupport::TableEndRecord(true)).Add(testsupport::ParagraphRecord());
    }
  body.Add(testsupport::TableEndRecord()).Add(testsupport::ParagraphRecord());
  body.Add(testsupport::PabReferenceRecord(1)).Add(testsupport::TextRecord("after"));
  return body;
}

// Each test builds a document in a temporary database, opens its "Body" through a fresh session
// and item, edits through chunks, and compares the records of the note before and after. Connect
// makes a new document each time, so cases within one test do not see each other's edits. Tests
// delete the chunks they get from DefineSubChunk, but not those from Define.
class TextEdits : public testsupport::DataDirTest {
 protected:
  TextEdits() : db_("edits.nsf") {}

  // A document whose "Body" holds the records; an item of a new session
  // connected to it.
  KavelRTItem* Connect(const CdStream& body) {
    note_id_ = db_.AddDocument({CompositeItem("Body", body)});
    return Reconnect();
  }
  // Opens the document of the last Connect again with a new session and item. After Save this
  // shows what reached the database instead of what the previous session held in memory; edits
  // that were not saved are gone.
  KavelRTItem* Reconnect() {
    chunks_.clear();
    // The item was built with a pointer to the session, so it must be destroyed before the
    // assignment below frees that session. The member order gives the same sequence at teardown:
    // item_ is declared after session_ and is therefore destroyed first.
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    // EXPECT and not ASSERT, because googletest's fatal assertions return without a value and
    // compile only in functions returning void. A failed connect is reported here, and the caller
    // still gets the item.
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    EXPECT_EQ(item_->IsConnected, 1);
    return item_.get();
  }
  // A null chunk is reported here and still returned, so a caller that must not go on with it has
  // to assert on it itself.
  KavelRTChunk* Define(const char* definition) {
    KavelRTChunk* chunk = item_->DefineChunk(definition);
    EXPECT_NE(chunk, nullptr) << definition;
    return chunk;
  }
  // Reads the note behind the item's current handle. Tests that leave CacheRecords alone see their
  // edits here without a Save; those that set it to 1 save first and read afterwards.
  std::vector<StoredRecord> Stored() const { return SplitRecords(StoredRecords(item_->Handle, "Body")); }

  testsupport::TestDatabase db_;
  // Kept from Connect so that Reconnect can open the same document again.
  plat::NOTEID note_id_ = 0;
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<KavelRTItem> item_;
  std::vector<KavelRTChunk*> chunks_;
};

// The run must lie within the records: there is no bounds check, so a caller first rules out
// kNoRun. A run of {0, records.size()} yields the signatures of the whole body.
std::vector<uint16_t> Signatures(const std::vector<StoredRecord>& records, const InsertedRun& run) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < run.count; ++i) out.push_back(records[run.index + i].signature);
  return out;
}

// One edit of ThreeParagraphs and what it must add. The index is the position of the first new
// record in the list after the edit, so 9, one past the last old record, means the end of the
// body.
struct EditCase {
  const char* name;
  const char* definition;
  // AppendParagraph and InsertParagraph report success with a nonzero result, the other methods
  // with 0. The cases for those two turn the result round so that all cases can be checked alike.
  std::function<int(KavelRTChunk*)> edit;  // the method's result; 0 = success
  size_t index;                            // where the new records go in ThreeParagraphs
  std::vector<uint16_t> signatures;
};

TEST_F(TextEdits, EachMethodWritesItsRecordsAtTheStartEndAndMiddleOfTargets) {
  // ThreeParagraphs: 0 definition, 1 reference, 2 "one", 3 paragraph,
  // 4 reference, 5 "two", 6 paragraph, 7 reference, 8 "three".
  const std::vector<EditCase> cases = {
      {"AppendText middle", "Text 2", [](KavelRTChunk* c) { return c->AppendText("X", 1, nullptr); }, 6, {kText}},
      {"InsertText middle", "Text 2", [](KavelRTChunk* c) { return c->InsertText("X", 1, nullptr); }, 5, {kText}},
      {"InsertText at the item's start keeps the old first paragraph's definition", "Everything",
       [](KavelRTChunk* c) { return c->InsertText("X", 1, nullptr); }, 0, {kText, kPab, kRef}},
      {"AppendText at the item's end", "Everything",
       [](KavelRTChunk* c) { return c->AppendText("X", 1, nullptr); }, 9, {kText}},
      {"AppendPassthruHTML", "Text 1",
       [](KavelRTChunk* c) { return c->AppendPassthruHTML("<b>", 3, nullptr); }, 3, {0xFFCC, kText, 0xFFCD}},
      {"InsertPassthruHTML", "Text 3",
       [](KavelRTChunk* c) { return c->InsertPassthruHTML("<i>", 3, nullptr); }, 8, {0xFFCC, kText, 0xFFCD}},
      {"AppendNewLines with a new paragraph", "Text 2",
       [](KavelRTChunk* c) { return c->AppendNewLines(2, 1); }, 6, {kText, kPara, kRef}},
      {"InsertNewLines", "Text 1", [](KavelRTChunk* c) { return c->InsertNewLines(1, 0); }, 2, {kText}},
      {"AppendTabs at the end", "Text 3", [](KavelRTChunk* c) { return c->AppendTabs(3); }, 9, {kText}},
      {"InsertTabs goes before the chunk", "Text 1", [](KavelRTChunk* c) { return c->InsertTabs(1); }, 2, {kText}},
      {"AppendPageBreak", "Text 1", [](KavelRTChunk* c) { return c->AppendPageBreak(); }, 3,
       {kPara, kPab, kRef, kText, kPara}},
      {"InsertPageBreak", "Text 3", [](KavelRTChunk* c) { return c->InsertPageBreak(); }, 8,
       {kPara, kPab, kRef, kText, kPara}},
      {"AppendAnchor", "Text 2", [](KavelRTChunk* c) { return c->AppendAnchor("here", 4); }, 6, {kText, 0xFFCB}},
      {"InsertAnchor", "Text 2", [](KavelRTChunk* c) { return c->InsertAnchor("here", 4); }, 5, {0xFFCB, kText}},
      {"AppendParagraph", "Text 2",
       [](KavelRTChunk* c) { return c->AppendParagraph("", nullptr, nullptr, 0) ? 0 : 1; }, 6,
       {kPara, kPab, kRef, kText}},
      {"AppendParagraph with a hide-when formula", "Text 3",
       [](KavelRTChunk* c) { return c->AppendParagraph("Justify=CENTER", "Bold", "@True", 5) ? 0 : 1; }, 9,
       {kPara, kPab, 0xFFBB, kRef, kText}},
      {"InsertParagraph at the item's first record", "Everything",
       [](KavelRTChunk* c) { return c->InsertParagraph("", nullptr, nullptr, 0) ? 0 : 1; }, 0,
       {kPab, kRef, kText, kPara}},
      {"InsertParagraph in the middle", "Text 2",
       [](KavelRTChunk* c) { return c->InsertParagraph("", nullptr, nullptr, 0) ? 0 : 1; }, 5,
       {kPara, kPab, kRef, kText}},
  };
  for (const EditCase& edit : cases) {
    SCOPED_TRACE(edit.name);
    // A fresh document for each case keeps the record numbers listed above valid; after an earlier
    // edit all later positions would have shifted.
    Connect(ThreeParagraphs());
    const std::vector<StoredRecord> before = Stored();
    KavelRTChunk* chunk = Define(edit.definition);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(edit.edit(chunk), 0) << "status " << chunk->Status;
    EXPECT_EQ(chunk->AppendFlag, 1u);
    EXPECT_EQ(item_->Modified, 1);
    const std::vector<StoredRecord> after = Stored();
    const InsertedRun run = FindInsertedRun(before, after);
    // The edit must amount to one contiguous run of new records. This rules out edits that also
    // rewrite, drop or move a neighbouring record, which a comparison of signatures alone would
    // miss.
    ASSERT_NE(run.index, testsupport::kNoRun) << "the records around the new ones are unchanged";
    std::vector<uint16_t> expected = Signatures(before, {0, before.size()});
    // Builds the expected list by putting the new signatures into the old ones. For
    // "AppendPassthruHTML" at index 3, the nine signatures become twelve: 0 to 2 as before, then
    // 0xFFCC, text and 0xFFCD, then the old 3 to 8. The cast is there because iterator offsets are
    // signed.
    expected.insert(expected.begin() + long(edit.index), edit.signatures.begin(), edit.signatures.end());
    EXPECT_EQ(Signatures(after, {0, after.size()}), expected);
  }
}

TEST_F(TextEdits, TheNewRecordsCarryTheirTextsFontsAndFlags) {
  Connect(ThreeParagraphs());
  ASSERT_EQ(Define("Text 2")->AppendNewLines(40, 0), 0);
  std::vector<StoredRecord> records = Stored();
  // Each new line is stored as one zero byte in a text record, so 40 requested lines give 32 zero
  // bytes. The record is number 6 because "two" is number 5.
  EXPECT_EQ(records[6].Text(), std::string(32, '\0')) << "at most 32 new lines";

  Connect(ThreeParagraphs());
  ASSERT_EQ(Define("Text 1")->AppendTabs(3), 0);
  EXPECT_EQ(Stored()[3].Text(), "\t\t\t");

  Connect(ThreeParagraphs());
  ASSERT_EQ(Define("Text 2")->AppendAnchor("here", 4), 0);
  records = Stored();
  ASSERT_EQ(records[7].signature, 0xFFCB);
  // 10 fixed bytes followed by the 4 of "here", without a terminating zero. The text record
  // written along with the anchor is number 6, which puts the anchor at 7.
  EXPECT_EQ(records[7].bytes.size(), 14u);
  EXPECT_EQ(std::string(records[7].bytes.begin() + 10, records[7].bytes.end()), "here");

  Connect(ThreeParagraphs());
  // Success is 1 here, not 0. The new records start at 9, behind "three": paragraph 9, definition
  // 10, hide-when formula 11, reference 12, text 13.
  ASSERT_EQ(Define("Text 3")->AppendParagraph("", nullptr, "@True", 5), 1);
  records = Stored();
  ASSERT_EQ(records[10].signature, kPab);
  // The flags are a 16-bit little-endian field at offset 62 of the definition, so 0x0800 is bit 3
  // of the byte at 63.
  const uint16_t flags = uint16_t(records[10].bytes[62] | records[10].bytes[63] << 8);
  EXPECT_TRUE(flags & 0x0800) << "hidden by formula";
  // The same id has to appear in all three records, or the formula and the reference would belong
  // to some other paragraph. It stands at 4 in the definition and the formula, whose headers take
  // 4 bytes, and at 2 in the reference, whose header takes 2.
  const uint16_t id = uint16_t(records[10].bytes[4] | records[10].bytes[5] << 8);
  EXPECT_EQ(records[11].bytes[4] | records[11].bytes[5] << 8, id) << "the formula names the new definition";
  EXPECT_EQ(records[12].bytes[2] | records[12].bytes[3] << 8, id) << "the reference points to it";
  EXPECT_GT(id, 1);

  Connect(ThreeParagraphs());
  ASSERT_EQ(Define("Text 1")->AppendText("X", 1, "Bold 14pt"), 0);
  // "Bold 14pt" must come back as attribute bit 1 alone and size 14. The new text is record 3,
  // right behind "one" at 2.
  const testsupport::FontId font = Stored()[3].Font();
  EXPECT_EQ(font.attributes, 1);
  EXPECT_EQ(font.size, 14);
}

// Each case names one setting, the offset of the field it ends up in and the expected value.
// Offsets count from the start of the record with its 4-byte header included. A left margin of 2
// is stored as 2880, that is 1440 units for each inch.
TEST_F(TextEdits, AppendParagraphWithAParagraphStringSetsTheNewDefinition) {
  struct Case {
    const char* paragraph;
    uint32_t offset;   // of the 16-bit field in the definition
    uint16_t value;
  } cases[] = {
      {"Justify=CENTER", 6, 3},
      {"LeftMargin=2", 14, 2880},
      {"Above=DOUBLE", 10, 2},
  };
  for (const Case& c : cases) {
    Connect(ThreeParagraphs());
    ASSERT_EQ(Define("Text 2")->AppendParagraph(c.paragraph, nullptr, nullptr, 0), 1) << c.paragraph;
    const std::vector<StoredRecord> records = Stored();
    const StoredRecord* added = nullptr;
    // The search starts behind "two", record 5, because the body's own definition at 0 would
    // otherwise be found first. The new paragraph begins at 6, so its definition is expected right
    // after that.
    for (size_t i = 6; i < records.size() && !added; ++i)
      if (records[i].signature == kPab) added = &records[i];
    ASSERT_NE(added, nullptr) << c.paragraph;
    EXPECT_EQ(added->bytes[c.offset] | added->bytes[c.offset + 1] << 8, c.value) << c.paragraph;
  }
}

// Each insertion moves the records of the later targets, and the added texts are text records too.
// The alternating list shows that the positions are kept up to date and that a new "+" is not
// taken as a target in its turn.
TEST_F(TextEdits, EveryTargetOfAnIndexRangeGetsItsText) {
  Connect(ThreeParagraphs());
  ASSERT_EQ(Define("Text *")->AppendText("+", 1, nullptr), 0);
  std::vector<std::string> texts;
  for (const StoredRecord& r : Stored())
    if (r.signature == kText) texts.push_back(r.Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "+", "two", "+", "three", "+"}));
}

TEST_F(TextEdits, ParagraphRepairIsAskedForOnceAndTheRequestClearedAfterEveryTextAppend) {
  const struct {
    const char* name;
    std::function<int(KavelRTChunk*)> edit;
  } cases[] = {
      {"text", [](KavelRTChunk* c) { return c->AppendText("X", 1, nullptr); }},
      {"empty text", [](KavelRTChunk* c) { return c->InsertText("", 0, nullptr); }},
      {"pass-through HTML", [](KavelRTChunk* c) { return c->AppendPassthruHTML("<b>", 3, nullptr); }},
  };
  for (const auto& edit : cases) {
    SCOPED_TRACE(edit.name);
    Connect(ThreeParagraphs());
    KavelRTChunk* chunk = Define("Text 2");
    // Raised by hand after the chunk is defined, so the edit itself finds the request pending. It
    // must be back at 0 afterwards, even for the empty text.
    item_->Backend->ParagraphFixup = 1;
    EXPECT_EQ(edit.edit(chunk), 0);
    EXPECT_EQ(item_->Backend->ParagraphFixup, 0);
    EXPECT_EQ(chunk->AppendFlag, 1u);
  }
}

// "@If(" is an unfinished formula. AppendParagraph reports failure with 0 and leaves the reason in
// Status. AppendFlag is 1 here as well, just as after a successful edit, so it cannot be used to
// tell the two apart.
TEST_F(TextEdits, AFormulaThatDoesNotCompileAddsNothing) {
  Connect(ThreeParagraphs());
  const std::vector<StoredRecord> before = Stored();
  KavelRTChunk* chunk = Define("Text 2");
  EXPECT_EQ(chunk->AppendParagraph("", nullptr, "@If(", 4), 0);
  EXPECT_EQ(chunk->Status, kStatusBadInput);
  EXPECT_EQ(chunk->AppendFlag, 1u);
  const std::vector<StoredRecord> after = Stored();
  // Fatal, because the loop below indexes both lists by the size of one of them.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes);
}

// Each kind of table record has two signatures, one for an outer table and one for a nested one,
// 44 apart: 163 and 207 begin a table, 164 and 208 start a cell, 165 and 209 end the table. Code
// that walks a body must accept both.
bool IsTableBegin(uint16_t s) { return s == 163 || s == 207; }
bool IsTableCell(uint16_t s) { return s == 164 || s == 208; }
bool IsTableEnd(uint16_t s) { return s == 165 || s == 209; }

// The cell record of the first top-level table ("Table 1") in which record
// `index` stands, found by walking that table: the cells of tables nested in
// its cells are passed over. Null when the record is not inside that table.
const StoredRecord* OuterCellHolding(const std::vector<StoredRecord>& records, size_t index) {
  int depth = 0;
  bool begun = false;
  const StoredRecord* cell = nullptr;
  // Stops before `index`, so the record itself does not count: for a cell record the result is the
  // cell before it.
  for (size_t i = 0; i < index && i < records.size(); ++i) {
    const uint16_t s = records[i].signature;
    if (IsTableBegin(s)) {
      if (depth == 0 && begun) return nullptr;
      begun = true;
      ++depth;
    } else if (IsTableEnd(s) && depth > 0) {
      // Back at depth 0 the first table is closed, and since the record lies further on it cannot
      // be inside that table.
      if (--depth == 0) return nullptr;
    } else if (IsTableCell(s) && depth == 1) {
      cell = &records[i];
    }
  }
  // At depth 1 the cell can still be null, when the record stands between the table begin and its
  // first cell.
  return depth >= 1 ? cell : nullptr;
}

// The typical request: a session, an item on "Body", "Table 1", then "Row 2;
// Column 1", AppendText with a font, Save; a new session finds the text in
// that cell with that font and every other record as it was.
void ExpectTextInSecondRowFirstCell(const std::vector<StoredRecord>& before,
                                    const std::vector<StoredRecord>& after, const char* text) {
  // The assertions that are fatal in this helper end only the helper; the calling test goes on. A
  // caller that uses the run afterwards has to check it again for itself.
  const InsertedRun run = FindInsertedRun(before, after);
  ASSERT_NE(run.index, testsupport::kNoRun) << "records outside the cell changed";
  ASSERT_GT(run.count, 0u);
  const StoredRecord* found = nullptr;
  for (size_t i = 0; i < run.count; ++i)
    if (after[run.index + i].Text() == text) found = &after[run.index + i];
  ASSERT_NE(found, nullptr);
  // Only the bold bit is tested, so that other attributes of the font do not matter.
  EXPECT_EQ(found->Font().attributes & 1, 1) << "bold";
  EXPECT_EQ(found->Font().size, 14);
  // The cell of the outer table that holds the new records; a nested table
  // in that cell has cells of its own before them.
  const StoredRecord* cell = OuterCellHolding(after, run.index);
  ASSERT_NE(cell, nullptr) << "the new records stand inside the first table";
  // Cell records have a 2-byte header followed by the row and the column, one byte each and
  // counted from 0: row 2, column 1 is stored as 1 and 0.
  EXPECT_EQ(cell->bytes[2], 1) << "row 2";
  EXPECT_EQ(cell->bytes[3], 0) << "column 1";
  // The run was just shown to lie inside the table, so at least the table's end record must follow
  // it. In the plain two-by-two table the next record is the cell that holds "d".
  const uint16_t next = after[run.index + run.count].signature;
  EXPECT_TRUE(IsTableCell(next) || IsTableEnd(next)) << "at the end of the cell";
}

TEST_F(TextEdits, TheTypicalRequestReachesTheSavedNote) {
  Connect(TwoByTwoTable());
  const std::vector<StoredRecord> before = Stored();
  KavelRTChunk* table = Define("Table 1");
  KavelRTChunk* cell = table->DefineSubChunk("Row 2; Column 1");
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->AppendText("new text", 8, "Bold 14pt Arial Red"), 0);
  ASSERT_EQ(item_->Save(), 0);
  // The sub-chunk goes before Reconnect, which destroys the item it was defined on.
  delete cell;
  Reconnect();
  const std::vector<StoredRecord> after = Stored();
  ExpectTextInSecondRowFirstCell(before, after, "new text");
}

TEST_F(TextEdits, TheTypicalRequestOnACellHoldingATable) {
  Connect(TwoByTwoTable(true));
  const std::vector<StoredRecord> before = Stored();
  KavelRTChunk* cell = Define("Table 1")->DefineSubChunk("Row 2; Column 1");
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->AppendText("new text", 8, "Bold 14pt"), 0);
  ASSERT_EQ(item_->Save(), 0);
  delete cell;
  Reconnect();
  const std::vector<StoredRecord> after = Stored();
  ExpectTextInSecondRowFirstCell(before, after, "new text");
  const InsertedRun run = FindInsertedRun(before, after);
  ASSERT_NE(run.index, testsupport::kNoRun);
  // In the body built here a paragraph record follows the nested table's end. Text appended to the
  // cell then finds that paragraph one record back and the table's end two back; the check accepts
  // either position.
  EXPECT_TRUE(IsTableEnd(after[run.index - 2].signature) || IsTableEnd(after[run.index - 1].signature))
      << "behind the table in the cell";
}

TEST_F(TextEdits, InsertingIntoACellWritesAtTheStartOfThatCell) {
  for (const char* definition : {"Row 2; Column 1", "Row 1; Column 1"}) {
    SCOPED_TRACE(definition);
    Connect(TwoByTwoTable());
    const std::vector<StoredRecord> before = Stored();
    KavelRTChunk* cell = Define("Table 1")->DefineSubChunk(definition);
    ASSERT_EQ(cell->InsertText("ins", 3, nullptr), 0);
    delete cell;
    const std::vector<StoredRecord> after = Stored();
    const InsertedRun run = FindInsertedRun(before, after);
    ASSERT_NE(run.index, testsupport::kNoRun);
    // The record before the run is read next, so the run must not start at 0.
    ASSERT_GT(run.index, 0u);
    const StoredRecord& cell_record = after[run.index - 1];
    ASSERT_EQ(cell_record.signature, 164) << "right behind the cell record";
    // The character at position 4 of the definition is the row digit: '2' minus '1' is 1, the row
    // as the cell record counts it. This works for single-digit rows only.
    EXPECT_EQ(cell_record.bytes[2], definition[4] - '1');
    EXPECT_EQ(after[run.index].Text(), "ins");
  }
}

TEST_F(TextEdits, TheTypicalRequestOnRealBodiesWithTables) {
  TARNO_REQUIRE_FIXTURES();
  int edited = 0;
  for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const std::vector<StoredRecord> source = SplitRecords(composite.records);
    int cells_in_second_row = 0;
    // A coarse filter: it counts cells of the second row in any table of the body, nested ones
    // included. The first table may still lack that row, which shows only later as a nonzero
    // status.
    for (const StoredRecord& r : source)
      if ((r.signature == 164 || r.signature == 208) && r.bytes.size() > 3 && r.bytes[2] == 1) ++cells_in_second_row;
    if (!cells_in_second_row || source.size() > 4000) continue;
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    Connect(testsupport::StreamOf(source));
    const std::vector<StoredRecord> before = Stored();
    KavelRTChunk* table = Define("Table 1");
    KavelRTChunk* cell = table->DefineSubChunk("Row 2; Column 1");
    ASSERT_NE(cell, nullptr);
    const uint16_t status = cell->AppendText("fixture text", 12, "Bold 14pt");
    // Deleted before the status is looked at, so that the `continue` below does not leak it. The
    // sub-chunk itself is expected to exist even if the cell does not; only the append reports
    // that.
    delete cell;
    if (status) continue;  // a first table without that cell: nothing to find
    ASSERT_EQ(item_->Save(), 0);
    Reconnect();
    const std::vector<StoredRecord> after = Stored();
    if (after.size() == before.size()) continue;
    ExpectTextInSecondRowFirstCell(before, after, "fixture text");
    if (++edited == 8) break;
  }
  if (!edited) GTEST_SKIP() << "no fixture body with a table of two rows";
}

// Two stored form bodies carry the first row's height (record 226) between
// a table begin and its first cell, in their outer and their nested tables;
// edits of them are taken, and the row heights stay where they stood.
TEST_F(TextEdits, EditsOfBodiesWithARowHeightBeforeTheFirstCell) {
  TARNO_REQUIRE_FIXTURES();
  const char* kNotes[] = {"HCL-TECH-SOFTWARE+domino-jnx/0038", "HCL-TECH-SOFTWARE+domino-jnx/0041"};
  int edited = 0;
  for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    if (composite.item_name != "$Body") continue;
    if (std::find(std::begin(kNotes), std::end(kNotes), composite.note->folder) == std::end(kNotes)) continue;
    SCOPED_TRACE(composite.note->folder);
    const std::vector<StoredRecord> source = SplitRecords(composite.records);
    size_t row_heights = 0;
    // Starts at 1 because each step looks at the record before. Only heights directly behind a
    // table begin count, the same rule as in the check after the edit.
    for (size_t i = 1; i < source.size(); ++i)
      if (source[i].signature == 226 && IsTableBegin(source[i - 1].signature)) ++row_heights;
    ASSERT_GT(row_heights, 0u) << "a row height right behind a table begin";
    for (const char* definition : {"Text 1", "Table 1"}) {
      SCOPED_TRACE(definition);
      Connect(testsupport::StreamOf(source));
      KavelRTChunk* target = Define(definition);
      // "Text 1" is edited through the chunk itself, "Table 1" through a sub-chunk for its first
      // cell. Only the sub-chunk belongs to the test, hence the comparison before the delete
      // further down.
      KavelRTChunk* cell = std::string(definition) == "Table 1" ? target->DefineSubChunk("Row 1; Column 1") : target;
      ASSERT_NE(cell, nullptr);
      ASSERT_EQ(cell->AppendText("edited", 6, nullptr), 0) << "the edit is taken";
      ASSERT_EQ(item_->Save(), 0);
      if (cell != target) delete cell;
      Reconnect();
      const std::vector<StoredRecord> after = Stored();
      size_t texts = 0, heights_after_begin = 0;
      for (size_t i = 0; i < after.size(); ++i) {
        if (after[i].Text() == "edited") ++texts;
        if (i && after[i].signature == 226 && IsTableBegin(after[i - 1].signature)) ++heights_after_begin;
      }
      EXPECT_EQ(texts, 1u);
      // A height that was dropped, or separated from its table begin by the edit, would lower this
      // count.
      EXPECT_EQ(heights_after_begin, row_heights);
      if (std::string(definition) == "Table 1") {
        const InsertedRun run = FindInsertedRun(SplitRecords(testsupport::WithZeroPads(composite.records)), after);
        // The position is checked only where the difference from the fixture is a single run. The
        // counts above hold in either case.
        if (run.index != testsupport::kNoRun) {
          const StoredRecord* holder = OuterCellHolding(after, run.index);
          ASSERT_NE(holder, nullptr);
          EXPECT_EQ(holder->bytes[2], 0);
          EXPECT_EQ(holder->bytes[3], 0);
        }
      }
    }
    ++edited;
  }
  if (edited < 2) GTEST_SKIP() << "the two notes are not among the fixtures";
}

// Text appended to a body whose records stay loaded between calls: long and
// short runs at the end of the body and inside its first paragraph, then
// stored. The stored records are exactly those the library wrote before
// appends kept the bytes of records they pass on unchanged (their size and
// an FNV-1a digest of them, taken then).
TEST_F(TextEdits, TextAppendedToACachedBodyIsStoredByteForByte) {
  Connect(TwoByTwoTable(true));
  // Set before the first edit, so that all eight appends work on the records kept in memory.
  item_->CacheRecords = 1;
  KavelRTChunk* everything = Define("Everything");
  KavelRTChunk* first = Define("Paragraph 1");
  struct Append {
    KavelRTChunk* chunk;
    size_t length;
    const char* font;
  } appends[] = {
      {everything, 60000, ""}, {everything, 4096, "Bold"}, {everything, 4095, ""}, {first, 9000, "Italic"},
      {everything, 12, ""},    {everything, 60000, "14pt"}, {first, 3, ""},       {everything, 20000, ""},
  };
  char letter = 'a';
  for (const Append& a : appends) {
    std::string text;
    while (text.size() < a.length) text += std::string("word ") + letter + ' ';
    // The filler grows in steps of 7 characters and is then cut to the exact length. Every append
    // has its own letter, 'a' to 'h', so exchanged or repeated runs change the digest. The largest
    // length, 60000, still fits the 16-bit argument.
    text.resize(a.length);
    ++letter;
    ASSERT_EQ(a.chunk->AppendText(text.data(), uint16_t(text.size()), a.font), 0) << a.length;
  }
  ASSERT_EQ(item_->Save(), 0);
  const Bytes stored = StoredRecords(item_->Handle, "Body");
  uint64_t digest = 14695981039346656037ull;
  // FNV-1a: XOR with the byte first, then multiply by the prime, with the product wrapping at 64
  // bits. The result depends on the order of the bytes as well as on their values.
  for (const uint8_t byte : stored) digest = (digest ^ byte) * 1099511628211ull;
  // The eight texts add up to 157206 bytes; the remaining 544 are the original body, the record
  // headers and whatever else the appends write.
  EXPECT_EQ(stored.size(), 157750u);
  EXPECT_EQ(digest, 12488574518078513015ull);
}

// Appends to the end of a body whose records stay loaded, with other edits
// between them (a new paragraph at the end, text in the first paragraph,
// new lines, an append to a cell): the stored records are byte for byte
// those of the same edits made with every edit written to the note at once.
TEST_F(TextEdits, CachedAppendsBetweenOtherEditsStoreWhatUncachedEditsStore) {
  using Edit = std::function<int(KavelRTChunk* everything, KavelRTChunk* first, KavelRTChunk* cell)>;
  auto append = [](size_t length, char letter, const char* font) {
    // Captures by value, since the returned function runs long after the parameters of `append`
    // are gone. All edits share one signature with three chunks, and each uses just the one it
    // needs.
    return Edit([=](KavelRTChunk* everything, KavelRTChunk*, KavelRTChunk*) {
      std::string text;
      while (text.size() < length) text += std::string("word ") + letter + ' ';
      text.resize(length);
      return int(everything->AppendText(text.data(), uint16_t(text.size()), font));
    });
  };
  const std::vector<std::pair<const char*, Edit>> edits = {
      {"long append", append(60000, 'a', "")},
      {"short append", append(12, 'b', "Bold")},
      {"paragraph at the end",
       [](KavelRTChunk* everything, KavelRTChunk*, KavelRTChunk*) {
         return everything->AppendParagraph("Justify=CENTER", "Italic", nullptr, 0) ? 0 : 1;
       }},
      {"append after the new paragraph", append(5000, 'c', "")},
      {"text into the first paragraph",
       [](KavelRTChunk*, KavelRTChunk* first, KavelRTChunk*) { return int(first->InsertText("lead ", 5, "14pt")); }},
      {"append after the inner edit", append(4096, 'd', "")},
      {"new lines with a paragraph",
       [](KavelRTChunk* everything, KavelRTChunk*, KavelRTChunk*) { return int(everything->AppendNewLines(2, 1)); }},
      {"append after the new lines", append(20000, 'e', "Bold 14pt")},
      {"text into a cell",
       [](KavelRTChunk*, KavelRTChunk*, KavelRTChunk* cell) { return int(cell->AppendText("cell", 4, nullptr)); }},
      {"append after the cell edit", append(4095, 'f', "")},
      {"last append", append(3, 'g', "")},
  };
  // Plays the whole list of edits on a document of its own and returns the stored bytes. The
  // chunks are defined once, before the first edit, so they have to stay usable while the other
  // chunks change the body around them.
  auto run = [&](int cached) {
    Connect(TwoByTwoTable(true));
    item_->CacheRecords = cached;
    KavelRTChunk* everything = Define("Everything");
    KavelRTChunk* first = Define("Paragraph 1");
    KavelRTChunk* table = Define("Table 1");
    std::unique_ptr<KavelRTChunk> cell(table->DefineSubChunk("Row 2; Column 1"));
    EXPECT_NE(cell, nullptr);
    // A lambda that returns a value cannot use ASSERT, so a missing cell ends the run with empty
    // bytes.
    if (!cell) return Bytes();
    for (const auto& [name, edit] : edits) EXPECT_EQ(edit(everything, first, cell.get()), 0) << name;
    EXPECT_EQ(item_->Save(), 0);
    return StoredRecords(item_->Handle, "Body");
  };
  const Bytes uncached = run(0);
  const Bytes cached = run(1);
  // Two runs that both gave up early would compare as equal; this rules that out.
  ASSERT_FALSE(uncached.empty());
  // The seven filler appends alone come to 93206 bytes: 60000, 12, 5000, 4096, 20000, 4095 and 3.
  EXPECT_GT(uncached.size(), 93000u) << "every append was stored";
  EXPECT_EQ(cached.size(), uncached.size());
  EXPECT_TRUE(cached == uncached) << "the stored records differ";
}

}  // namespace

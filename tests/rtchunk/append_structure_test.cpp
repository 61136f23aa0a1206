// Tables, rows, links, copied rich text, bodies and imports appended at a
// chunk: the layout and texts lent, the requests sent, and the refusals.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/alloc_hook.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/rtchunk/request_log.h"

namespace {

using chunktest::RequestTest;
using chunktest::SentRequest;
using testsupport::CdStream;

// Tests start from a body of two text paragraphs and no table, so "Table 1" names the one a test
// appends itself. The requests sent are read back from sent_ after the call.
class AppendStructure : public RequestTest {
 protected:
  AppendStructure() {
    UseRecords(CdStream::TextParagraphs({"one", "two"}));
    // Fixed so that widths can be worked out by hand: four columns without a width share 8640 as
    // 2160 each, and 50% of it is 4320.
    item_->DefaultTableWidth = 8640;
  }
};

TEST_F(AppendStructure, TableSizesOutOfRangeAddNothing) {
  const std::vector<testsupport::Bytes> before = StoredRecords();
  // Rows come first, then columns. Each pair has one value out of range beside a valid 2: 0 and
  // 256 rows, 0 and 65 columns.
  const uint16_t sizes[][2] = {{0, 2}, {256, 2}, {2, 0}, {2, 65}};
  for (const auto& size : sizes) {
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(chunk->AppendTable(size[0], size[1]), kStatusMissingArgument);
    // The refusal shows in the returned status alone: Error stays 0, unlike after a bad
    // HideFormula, and AppendFlag keeps its resting value 1.
    EXPECT_EQ(chunk->Error, 0);
    EXPECT_EQ(chunk->AppendFlag, 1u);
  }
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(StoredRecords(), before);
}

// Worked widths: 96px gives 1440 under multiplier 0 and 48px gives 720 under 1000, both 15 a
// pixel, so neither multiplier is applied as given; 120 is, at 12 a pixel, 60px making 720.
// Without a unit 1.5 gives 2160, which is 1440 for each whole unit. A negative value gives its
// size with the fixed mark, -2 making 2880.
TEST_F(AppendStructure, ColumnWidthsFromTheColumnTexts) {
  struct Case {
    const char* properties;
    const char* column;
    uint16_t width;
    uint16_t fixed;
    const char* attribute;  // what the column text gains
  } cases[] = {
      {nullptr, nullptr, 2160, 0, nullptr},
      {nullptr, "Width=50%", 4320, 0, " CellHTMLOther=\"width='50%'\""},
      {"PixelMultiplier=0", "Width=96px", 1440, 0, " CellHTMLOther=\"width='96'\""},
      {"PixelMultiplier=1000", "Width=48px", 720, 0, " CellHTMLOther=\"width='48'\""},
      {"PixelMultiplier=120", "Width=60px", 720, 0, " CellHTMLOther=\"width='60'\""},
      {"DefaultWidthUnit=px", "Width=120", 1800, 0, " CellHTMLOther=\"width='120'\""},
      {"DefaultWidthUnit=%", "Width=25", 2160, 0, " CellHTMLOther=\"width='25%'\""},
      {nullptr, "Width=1.5", 2160, 0, ""},
      {nullptr, "Width=-2", 2880, 1, ""},
      {nullptr, "Width=0", 0, 1, ""},
      // Widths past what a column holds stop at its largest; a value that
      // is no number leaves the column as if it had none.
      {nullptr, "Width=1e30px", 65535, 0, " CellHTMLOther=\"width='2147483647'\""},
      {nullptr, "Width=1e30%", 65535, 0, " CellHTMLOther=\"width='2147483647%'\""},
      {nullptr, "Width=nan%", 2160, 0, ""},
      {nullptr, "Width=-inf", 2160, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column ? c.column : "none");
    sent_.clear();
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(chunk->AppendTable(2, 4, c.properties, c.column), 0);
    const SentRequest r = One(kActionAppendTable);
    EXPECT_EQ(r.n[0], 4u);
    EXPECT_EQ(r.n[1], 2u);
    EXPECT_EQ(r.table_width, 8640);
    EXPECT_EQ(r.widths[0], c.width);
    EXPECT_EQ(r.fixed[0], c.fixed);
    // The column text is for the first column only. The others keep their quarter of the table
    // width, 8640 / 4 = 2160, however wide the first becomes, and the slot after the last column
    // holds 0.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(r.widths[i], 2160);
    EXPECT_EQ(r.widths[4], 0);
    // A usable width in px or %, by its own unit or the default one, also adds an HTML attribute
    // after the caller's text. An empty attribute in a case means the text is lent unchanged.
    if (c.column) EXPECT_EQ(r.column_texts[0], std::string(c.column) + c.attribute);
    else EXPECT_EQ(r.column_texts[0], "");
    // The copies are given back after the request.
    EXPECT_EQ(session_.Globals->CellTexts[0], nullptr);
  }
}

TEST_F(AppendStructure, TableFitAndHideFormula) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->InsertTable(1, 2, "TableWidth=FitToWindow HideFormula='@True'"), 0);
  SentRequest r = One(kActionAppendTable);
  EXPECT_EQ(r.view_switch, 1);
  EXPECT_EQ(r.hide_switch, 1);
  EXPECT_GT(r.code.size(), 0u);
  // Inserting is appending with the flag at 0 for the length of the request. It must be 1 again
  // afterwards, or the next append on this chunk would insert.
  EXPECT_EQ(r.append_flag, 0u);
  EXPECT_EQ(chunk->AppendFlag, 1u);

  sent_.clear();
  // An incomplete formula stops the table before any request. The two codes differ: the call
  // returns kStatusBadInput while Error holds kStatusMissingArgument.
  EXPECT_EQ(chunk->AppendTable(1, 2, "HideFormula='@If('"), kStatusBadInput);
  EXPECT_EQ(chunk->Error, kStatusMissingArgument);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(AppendStructure, TableIsBuiltWithItsColumns) {
  KavelRTChunk* chunk = Chunk("Everything");
  ASSERT_EQ(chunk->AppendTable(2, 3, nullptr, "Width=1", "Width=2"), 0);
  // Reads the table back by definition instead of looking at the request, so it must really be in
  // the records, with two rows and no third.
  EXPECT_EQ(Chunk("Table 1")->Exists(), 1);
  EXPECT_EQ(Chunk("Table 1; Row 2; Column 3")->Exists(), 1);
  EXPECT_EQ(Chunk("Table 1; Row 3")->Exists(), 0);
}

TEST_F(AppendStructure, RowOfAChunkThatIsNeitherTableNorRow) {
  KavelRTChunk* chunk = Chunk("Section 1");
  EXPECT_EQ(chunk->AppendRow(0, 1, "a"), kStatusNotTableOrRow);
  EXPECT_EQ(chunk->Error, kStatusNotTableOrRow);
  // Not even a locate goes out for a chunk of the wrong kind, and no cell text stays lent.
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(session_.Globals->CellTexts[0], nullptr);
}

TEST_F(AppendStructure, RowToCopyIsLocatedAndSent) {
  ASSERT_EQ(Chunk("Everything")->AppendTable(3, 2), 0);
  // On a table chunk row 0 asks for row 1, and 3 for row 3. A chunk that already ends in a row is
  // located as it stands: its sub-definition is empty and the 1 given here is not used.
  struct Case {
    const char* definition;
    uint16_t row;
    const char* sub;
  } cases[] = {{"Table 1", 0, "Row 1"}, {"Table 1", 3, "Row 3"}, {"Table 1; Row 2", 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    sent_.clear();
    KavelRTChunk* chunk = Chunk(c.definition);
    EXPECT_EQ(chunk->InsertRow(0, c.row, "left", nullptr, ""), 0);
    const SentRequest locate = One(kActionLocate);
    EXPECT_EQ(locate.sub, c.sub);
    EXPECT_EQ(locate.n[0], 0u);
    const SentRequest row = One(kActionAppendRow);
    // The located row travels as a range, so its start may not be 0 and its end may not come
    // before the start.
    EXPECT_NE(row.n[0], 0u);
    EXPECT_GE(row.n[1], row.n[0]);
    EXPECT_EQ(row.n[2], 0u);
    EXPECT_EQ(row.append_flag, 0u);
    EXPECT_EQ(row.column_texts[0], "left");
    EXPECT_EQ(row.column_texts[1], "");
    EXPECT_EQ(row.column_texts[2], "");
    EXPECT_EQ(chunk->AppendFlag, 1u);
  }
  // Copying contents lends no cell texts.
  sent_.clear();
  EXPECT_EQ(Chunk("Table 1")->AppendRow(1, 2, "ignored"), 0);
  const SentRequest copy = One(kActionAppendRow);
  // n[2] carries the call's first argument: 0 above for a row with new texts, 1 here for a copy
  // with its contents.
  EXPECT_EQ(copy.n[2], 1u);
  EXPECT_EQ(copy.column_texts[0], "");
}

// A cell text that cannot be copied fails the row with 263: no row is
// added without it.
TEST_F(AppendStructure, RowWhoseCellTextCannotBeCopiedIsNotAdded) {
  ASSERT_EQ(Chunk("Everything")->AppendTable(1, 2), 0);
  KavelRTChunk* chunk = Chunk("Table 1");
  sent_.clear();
  // Armed only after the table and the chunk exist, so the failed allocation falls inside
  // AppendRow. The status is kept in a local so that the checks run after disarming.
  plat::ArmAllocFailure(0, plat::AllocFailMode::kFail, 1);
  const uint16_t status = chunk->AppendRow(0, 1, "x", "y");
  plat::DisarmAllocFailure();
  EXPECT_EQ(status, kStatusOutOfMemory);
  EXPECT_TRUE(Of(kActionAppendRow).empty());
  EXPECT_EQ(session_.Globals->CellTexts[0], nullptr);
  EXPECT_EQ(session_.Globals->CellTexts[1], nullptr);
}

TEST_F(AppendStructure, RowThatIsNotThereIsReported) {
  ASSERT_EQ(Chunk("Everything")->AppendTable(1, 2), 0);
  KavelRTChunk* chunk = Chunk("Table 1");
  EXPECT_EQ(chunk->AppendRow(0, 9, "x"), kStatusNotFound);
  // The log still holds the request that built the table, so only the row action is looked for.
  EXPECT_TRUE(Of(kActionAppendRow).empty());
  EXPECT_EQ(session_.Globals->CellTexts[0], nullptr);
}

TEST_F(AppendStructure, LinkKindsAndLentSlots) {
  const char* replica = "85257D8C005A3A11";
  const char* view = "0123456789ABCDEF0123456789ABCDEF";
  const char* note = "FEDCBA9876543210FEDCBA9876543210";
  // The kind follows from target and text: the target of 16 hex digits gives 1 without a text and
  // 3 with one, while the other two targets give 4 whether the text is empty or not.
  struct Case {
    const char* text;
    const char* target;
    uint16_t kind;
  } cases[] = {{nullptr, replica, 1}, {"see", replica, 3}, {"", "https://example.org/a", 4}, {"go", "notes:x", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    sent_.clear();
    KavelRTChunk* chunk = Chunk("Everything");
    const uint16_t length = uint16_t(c.text ? std::strlen(c.text) : 0);
    EXPECT_EQ(chunk->AppendLink(c.text, length, c.target, view, note, "pop", 3, "CN=Hint", 7, "anchor", 6), 0);
    const SentRequest r = One(kActionAppendLink);
    EXPECT_EQ(r.link_kind, c.kind);
    EXPECT_EQ(r.text1, c.text ? c.text : "");
    EXPECT_EQ(r.n[0], length);
    EXPECT_EQ(r.n[1], 3u);
    EXPECT_EQ(r.n[2], 7u);
    EXPECT_EQ(r.n[3], 6u);
    // The slots have a fixed order: target, view, note, popup, hint, anchor. The lengths of the
    // last three travel apart, in n[1] to n[3].
    const std::vector<std::string> slots = {c.target, view, note, "pop", "CN=Hint", "anchor"};
    EXPECT_EQ(r.slots, slots);
    // The caller's texts are given back, not freed.
    for (char* slot : chunk->EventRetString) EXPECT_EQ(slot, nullptr);
  }
  sent_.clear();
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->InsertLink("x", 1, "", nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0), kStatusBadArgument);
  EXPECT_EQ(chunk->AppendLink("x", 1, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0),
            kStatusBadArgument);
  EXPECT_TRUE(sent_.empty());
}

// A text with its terminator, in a block of exactly its size.
struct HostText {
  // The copy takes the terminator along and leaves no spare byte: "see" gets 4 bytes, so reading
  // the stated 40 would leave the block, where a memory checker can notice it.
  explicit HostText(const char* text) : bytes(new char[std::strlen(text) + 1]) {
    std::memcpy(bytes.get(), text, std::strlen(text) + 1);
  }
  std::unique_ptr<char[]> bytes;
};

// Lengths a host states past its texts' terminators end there: nothing past
// the host's texts is read.
TEST_F(AppendStructure, StatedLengthsEndAtTheHostsTerminators) {
  const HostText text("see"), popup("pop"), hint("CN=Hint"), anchor("here");
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->AppendLink(text.bytes.get(), 40, "0123456789ABCDEF", nullptr, nullptr, popup.bytes.get(), 40,
                              hint.bytes.get(), 40, anchor.bytes.get(), 40),
            0);
  const SentRequest link = One(kActionAppendLink);
  EXPECT_EQ(link.n[0], 3u);
  EXPECT_EQ(link.n[1], 3u);
  EXPECT_EQ(link.n[2], 7u);
  EXPECT_EQ(link.n[3], 4u);
  sent_.clear();
  EXPECT_EQ(Chunk("Text 1")->AppendAnchor(anchor.bytes.get(), 40), 0);
  EXPECT_EQ(One(kActionAppendAnchor).n[1], 4u);
  sent_.clear();
  (void)Chunk("Everything")->RemoveFields(hint.bytes.get(), 40);
  // The body has no field of that name, so the result is ignored and only the length sent is
  // checked.
  EXPECT_EQ(One(kActionRemoveFields).n[0], 7u);
}

TEST_F(AppendStructure, UrlLinkIsWritten) {
  KavelRTChunk* chunk = Chunk("Text 1");
  EXPECT_EQ(chunk->AppendLink("site", 4, "https://example.org", nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0),
            0);
  EXPECT_EQ(Chunk("URLLink 1")->Exists(), 1);
}

TEST_F(AppendStructure, ChunkCopyLocatesTheOtherChunk) {
  KavelRTChunk* chunk = Chunk("Text 2");
  KavelRTChunk* other = Chunk("Text 1");
  // With a second argument of 0 a paragraph style is prepared first, and the copy request must
  // carry its id, pab_id. With 1, further down, nothing is prepared and the 1 travels in n[1].
  chunk->InsertRTChunk(other, 0);
  ASSERT_EQ(Of(kActionPrepareAppend).size(), 1u);
  EXPECT_EQ(One(kActionPrepareAppend).n[0], 3u);
  EXPECT_EQ(One(kActionLocate).n[0], 0u);
  const SentRequest copy = One(kActionAppendRTChunk);
  EXPECT_EQ(copy.other, other);
  EXPECT_EQ(copy.n[0], copy.pab_id);
  EXPECT_NE(copy.pab_id, 0);
  EXPECT_EQ(copy.n[1], 0u);
  EXPECT_EQ(copy.append_flag, 0u);
  EXPECT_EQ(chunk->AppendFlag, 1u);

  sent_.clear();
  EXPECT_EQ(chunk->AppendRTChunk(other, 1), 0);  // respecting paragraph styles prepares nothing
  EXPECT_TRUE(Of(kActionPrepareAppend).empty());
  EXPECT_EQ(One(kActionAppendRTChunk).n[1], 1u);

  sent_.clear();
  // A source that cannot be located fails before the copy is sent. A null chunk gives the same
  // status, whereas a null item gives kStatusMissingArgument.
  EXPECT_EQ(chunk->AppendRTChunk(Chunk("Table 4"), 0), kStatusNotFound);
  EXPECT_TRUE(Of(kActionAppendRTChunk).empty());
  EXPECT_EQ(chunk->AppendRTChunk(nullptr, 0), kStatusNotFound);
}

TEST_F(AppendStructure, ChunkCopyFromAnotherNote) {
  KavelRTChunk* chunk = Chunk("Everything");
  const std::string path = db_.path();
  sent_.clear();
  EXPECT_EQ(chunk->AppendRTChunk("", path.c_str(), note_id_, "Body", "Text 2", 0), 0);
  const SentRequest copy = One(kActionAppendRTChunk);
  ASSERT_NE(copy.other, nullptr);
  // The pointer is only compared, not followed: nothing here keeps the source chunk alive after
  // the call.
  EXPECT_NE(copy.other, chunk);
  EXPECT_NE(chunk->AppendRTChunk("", path.c_str(), 0x7777, "Body", "Text 1", 0), 0);
}

TEST_F(AppendStructure, ItemCopyLendsItsSource) {
  KavelRTChunk* chunk = Chunk("Everything");
  // Not connected, so there is no item to copy from. The cast on the null below picks the overload
  // that takes an item.
  KavelRTItem loose(&session_);
  EXPECT_EQ(chunk->AppendRTItem(&loose), kStatusMissingArgument);
  EXPECT_EQ(chunk->AppendRTItem(static_cast<KavelRTItem*>(nullptr)), kStatusMissingArgument);
  EXPECT_TRUE(sent_.empty());

  KavelRTItem source(&session_);
  const std::string path = db_.path();
  ASSERT_EQ(source.Connect("", path.c_str(), note_id_, "Body", 0, nullptr), 0);
  chunk->InsertRTItem(&source);
  // The paragraph style is prepared at the end of the item, as for an append.
  EXPECT_EQ(One(kActionPrepareAppend).n[0], 3u);
  EXPECT_EQ(One(kActionPrepareAppend).append_flag, 1u);
  const SentRequest copy = One(kActionAppendRTItem);
  EXPECT_EQ(copy.n[0], copy.pab_id);
  EXPECT_EQ(copy.n[1], 1u);
  EXPECT_EQ(copy.text1, "Body");
  // During the request the globals lend the source's own handles and item name. The name must be
  // null again afterwards, or it could outlive source.
  EXPECT_EQ(copy.source_db, source.DatabaseHandle);
  EXPECT_EQ(copy.source_note, source.Handle);
  EXPECT_EQ(copy.source_item, "Body");
  EXPECT_EQ(copy.append_flag, 0u);
  EXPECT_EQ(session_.Globals->source_item_name, nullptr);
}

TEST_F(AppendStructure, ItemCopyByNoteIdText) {
  KavelRTChunk* chunk = Chunk("Everything");
  const std::string path = db_.path();
  char id[32];
  // The id is hex with or without NT and may have fewer than 16 digits. A seventeenth digit is
  // refused even though it is a leading zero, and so is a letter between NT and the digits.
  struct Case {
    const char* format;
    bool sent;
  } cases[] = {{"NT%016X", true}, {"%X", true}, {"NT%X", true}, {"%017X", false}, {"NTX%016X", false}};
  for (const Case& c : cases) {
    std::snprintf(id, sizeof id, c.format, unsigned(note_id_));
    SCOPED_TRACE(id);
    sent_.clear();
    const uint16_t status = chunk->AppendRTItem("", path.c_str(), id, "Body");
    if (!c.sent) {
      EXPECT_EQ(status, kStatusNotFound);
      EXPECT_TRUE(sent_.empty());
      continue;
    }
    EXPECT_EQ(One(kActionPrepareAppend).n[0], 5u);
    const SentRequest copy = One(kActionAppendRTItem);
    EXPECT_EQ(copy.text1, "Body");
    EXPECT_EQ(copy.source_item, "Body");
    EXPECT_NE(copy.source_note, 0u);
  }
  sent_.clear();
  // The cast picks the overload with a numeric id. A missing item and a missing path fail with
  // different statuses, and neither sends a copy.
  EXPECT_EQ(chunk->AppendRTItem("", path.c_str(), uint32_t(note_id_), "NoSuchItem"), kStatusBadArgument);
  EXPECT_EQ(chunk->AppendRTItem("", nullptr, uint32_t(note_id_), "Body"), kStatusMissingArgument);
  EXPECT_TRUE(Of(kActionAppendRTItem).empty());
}

TEST_F(AppendStructure, BodiesAndImports) {
  KavelRTChunk* chunk = Chunk("Everything");
  // Without a form name there is nothing to add: null and empty both end with 0 and send nothing.
  EXPECT_EQ(chunk->AppendFormBody(nullptr), 0);
  EXPECT_EQ(chunk->InsertPageBody(""), 0);
  EXPECT_TRUE(sent_.empty());
  struct Case {
    uint16_t action;
    uint32_t option;
    uint32_t append;
    // Lambdas without captures convert to this plain function pointer, which lets one loop call
    // methods with different signatures.
    uint16_t (*call)(KavelRTChunk*);
  } cases[] = {
      {kActionAppendFormBody, 0, 1, [](KavelRTChunk* c) { return c->AppendFormBody("F"); }},
      {kActionAppendFormBody, 0, 0, [](KavelRTChunk* c) { return c->InsertFormBody("F"); }},
      {kActionAppendPageBody, 0, 1, [](KavelRTChunk* c) { return c->AppendPageBody("F"); }},
      {kActionAppendSubformBody, 0, 0, [](KavelRTChunk* c) { return c->InsertSubformBody("F"); }},
      {kActionAppendSubformBody, 7, 1, [](KavelRTChunk* c) { return c->AppendSubformBody("F", 7, 1); }},
  };
  for (const Case& c : cases) {
    sent_.clear();
    c.call(chunk);
    EXPECT_EQ(One(kActionPrepareAppend).n[0], 2u);
    const SentRequest body = One(c.action);
    EXPECT_EQ(body.text1, "F");
    EXPECT_EQ(body.n[0], body.pab_id);
    EXPECT_EQ(body.n[3], c.option);
    EXPECT_EQ(body.other, chunk);
    EXPECT_EQ(body.append_flag, c.append);
    EXPECT_EQ(chunk->AppendFlag, 1u);
  }
  sent_.clear();
  chunk->InsertImportFile("/tmp/x.rtf", "RTF");
  const SentRequest import = One(kActionAppendImportFile);
  EXPECT_EQ(One(kActionPrepareAppend).n[0], 3u);
  EXPECT_EQ(import.n[0], import.pab_id);
  EXPECT_EQ(import.text1, "/tmp/x.rtf");
  EXPECT_EQ(import.text2, "RTF");
  EXPECT_EQ(import.append_flag, 0u);
  EXPECT_EQ(chunk->AppendFlag, 1u);
}

TEST_F(AppendStructure, RenderedNoteTakesTheFormOfTheNote) {
  // The note needs a Form item: the call below passes null for its other arguments, so "Memo" can
  // come only from there.
  UseItems({testsupport::CompositeItem("Body", CdStream::TextParagraphs({"x"})),
            testsupport::TextItem("Form", "Memo")});
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->AppendRenderedNote(note_, nullptr, nullptr), 0);
  const SentRequest body = One(kActionAppendFormBody);
  EXPECT_EQ(body.text1, "Memo");
  EXPECT_EQ(body.other, chunk);
  const SentRequest render = One(kActionRenderNote);
  EXPECT_EQ(render.n[0], uint32_t(kActionAppendRenderedNote));
  EXPECT_EQ(render.n[1], note_);
  EXPECT_EQ(render.text1, "Memo");
  EXPECT_EQ(render.source_note, note_);
  EXPECT_EQ(render.source_item, "Memo");
  EXPECT_EQ(session_.Globals->lookup_note, 0u);
}

}  // namespace

namespace {

// A watcher sees the requests of its own session's chunks only: another
// session working at the same time is not watched.
TEST_F(AppendStructure, AWatcherSeesTheRequestsOfItsOwnSessionOnly) {
  RAZAviZiredod other;
  // Declared after its session, so it is destroyed first. The chunk uses both and is deleted by
  // hand at the end, while they are still alive.
  auto item = std::make_unique<KavelRTItem>(&other);
  ASSERT_EQ(item->ConnectBackend(note_, "Body", 0), 0);
  auto* chunk = new KavelRTChunk(&other, item.get());
  ASSERT_EQ(chunk->DefineChunk(nullptr, "Everything"), chunk);
  (void)chunk->AppendText("x", 1, nullptr);
  EXPECT_TRUE(sent_.empty());
  (void)Chunk("Everything")->AppendText("y", 1, nullptr);
  // Shows that the watcher is at work, so the empty log above means something.
  EXPECT_FALSE(sent_.empty());
  delete chunk;
}

}  // namespace

// The action driver and the record walk: read-only and modifying runs,
// re-emission of untouched records, interruption, refused records and
// lists, and the preparation of particular actions.
#include <string>
#include <vector>

#include "platform/environment.h"
#include "richtext/records/record_header.h"
#include "format/statuses.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Global because the handler is a plain function with nowhere to keep state; the fixture's
// constructor empties the list for each test.
std::vector<std::string> g_messages;
[[nodiscard]] plat::STATUS CollectMessage(const char* text, uint16_t) {
  g_messages.emplace_back(text);
  return 0;
}

int g_hook_calls = 0;
// The number of polls let through before the hook answers 1: with 2, the third call is the first
// to stop a walk. The fixture does not reset it, so each test sets it before a run under the hook.
uint16_t g_hook_answer_after = 0;
// Counts first and compares afterwards, so with 0 the very first call already stops the walk.
uint16_t CountingHook() { return ++g_hook_calls > g_hook_answer_after ? 1 : 0; }

// Runs whole actions through the driver and checks two views of the records: StoredRecords for
// what the note holds and LoadedRecords for the list in memory. A committed edit shows in the
// first, a refused or interrupted one must leave the second as it was.
class ActionDriver : public EngineTest {
 protected:
  ActionDriver() {
    g_messages.clear();
    g_hook_calls = 0;
    plat::SetHostMessageHandler(CollectMessage);
  }
  // Hook and message handler are not the fixture's own but set for the engine and the platform;
  // left in place they would act on the tests that follow.
  ~ActionDriver() override {
    SetInterruptionHook(nullptr);
    plat::SetHostMessageHandler(nullptr);
  }

  // Gives 3n + 5 records for n paragraphs, the last five being a paragraph, the table's begin, its
  // one cell, the cell's text and the table's end. The polling tests count on these numbers.
  static CdStream Body(int paragraphs) {
    std::vector<std::string> texts;
    for (int i = 0; i < paragraphs; ++i) texts.push_back("paragraph " + std::to_string(i + 1));
    CdStream body = CdStream::TextParagraphs(texts);
    body.Add(ParagraphRecord()).Add(TableBeginRecord()).Add(TableCellRecord({})).Add(TextRecord("cell")).Add(TableEndRecord());
    return body;
  }

  // Returns the bytes as read back from the item, so that a later comparison sets stored records
  // against stored records.
  std::vector<Bytes> RecordsOf(const CdStream& stream) {
    UseRecords(stream);
    return StoredRecords();
  }
};

// The list stays loaded after the run, and no output list is begun, so there is nothing that could
// be committed.
TEST_F(ActionDriver, ReadOnlyActionsLeave1298AndTheRecordsInPlace) {
  UseRecords(Body(2));
  KavelRTChunk* chunk = Chunk("Table 1");
  EXPECT_EQ(Run(chunk, kActionLocate), 0);
  EXPECT_EQ(chunk->Status, kStatusReadOnlyDone);
  EXPECT_EQ(item_->Backend->OutputRecords, nullptr);
  ASSERT_NE(item_->Backend->records, nullptr);
}

// What a walk leaves for the next record to see is its session's: a walk of
// another session neither sees it nor changes it.
TEST_F(ActionDriver, TheLastWalkedRecordIsTheSessions) {
  UseRecords(Body(2));
  RAZAviZiredod other;
  EXPECT_EQ(Run(Chunk("Table 1"), kActionLocate), 0);
  EXPECT_EQ(LastWalkedRecordType(&session_), kSigTableEnd);
  // A session that has walked no records answers 0.
  EXPECT_EQ(LastWalkedRecordType(&other), 0);
  SetLastWalkedRecordType(&other, kSigParagraph);
  EXPECT_EQ(LastWalkedRecordType(&session_), kSigTableEnd);
}

TEST_F(ActionDriver, AModifyingActionThatChangesNothingReemitsEveryRecordByteForByte) {
  const CdStream body = Body(3);
  const std::vector<Bytes> before = RecordsOf(body);
  // The definitions place the chunk's borders before, inside, around and after different records,
  // and "Table 2" names a table the body does not have. Wherever the borders fall, the records on
  // both sides must come through.
  for (const char* definition :
       {"Table 1", "Text 2", "Everything", "Before Table 1", "After Text 1", "Table 1; Row 1; Column 1",
        "Table 2", "Inside Table 1", "Outside Text 2", "Ends With Text 2", "Starts With Table 1",
        "Table 1; Row *", "Paragraph 2", "Text *", "Record 3", "StylizedText 1"}) {
    SCOPED_TRACE(definition);
    // Needed in each round, as the run before has committed its output and dropped the loaded
    // list.
    UseRecords(body);
    KavelRTChunk* chunk = Chunk(definition);
    // Zeroed so that a read-only mark set by this run could be told from one that was there
    // before.
    chunk->Status = 0;
    // No text of the body holds the byte 0x01, so the replacement finds nothing and the run comes
    // down to writing each record through.
    EXPECT_EQ(Run(chunk, kActionReplaceText, 0, const_cast<char*>(""), const_cast<char*>("\x01")), 0);
    EXPECT_EQ(chunk->Status, 0) << "a modifying action does not mark itself read-only";
    EXPECT_EQ(item_->Backend->OutputRecords, nullptr);
    EXPECT_EQ(item_->Backend->records, nullptr) << "committed to the note";
    EXPECT_EQ(StoredRecords(), before);
  }
}

// Element codes whose handler writes nothing walk the records and keep the
// note as it was.
TEST_F(ActionDriver, ElementCodesWithoutABodyKeepTheNote) {
  const CdStream body = Body(2);
  const std::vector<Bytes> before = RecordsOf(body);
  for (uint16_t code : {kActionChangeProperty, kActionChangeResource, kActionAppendXML, kActionAppendMimePart}) {
    SCOPED_TRACE(code);
    UseRecords(body);
    KavelRTChunk* chunk = Chunk("Everything");
    chunk->Status = 0;
    EXPECT_EQ(Run(chunk, code), 0);
    EXPECT_EQ(StoredRecords(), before);
  }
}

// An item without records is no error for a reading action: it still marks itself done, and with
// no record to hit, the target number keeps the 0 set before the run.
TEST_F(ActionDriver, AReadOnlyActionOnAnItemWithoutRecords) {
  UseRecords(CdStream{});
  KavelRTChunk* chunk = Chunk("Table 1");
  session_.Globals->TargetFirstRecord = 0;
  EXPECT_EQ(Run(chunk, kActionLocate), 0);
  EXPECT_EQ(chunk->Status, kStatusReadOnlyDone);
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 0u);
}

// The note is not left empty: the one record is 8 bytes long, a four-byte header and four font
// bytes with no characters after them.
TEST_F(ActionDriver, AModifyingActionOnAnEmptyItemLeavesOneEmptyTextRecord) {
  UseRecords(CdStream{});
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Run(chunk, kActionReplaceText, 0, const_cast<char*>(""), const_cast<char*>("\x01")), 0);
  const std::vector<Bytes> records = StoredRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].size(), 8u);
  EXPECT_EQ(ReadWord(records[0].data()), 0xFF85);
}

// The hook is asked before the first record is handled, so a hook that answers at once leaves no
// target and is called a single time. The status 257 is kStatusBadInput.
TEST_F(ActionDriver, TheHookStopsTheWalkWith257AndOneMessage) {
  UseRecords(Body(2));
  SetInterruptionHook(CountingHook);
  g_hook_answer_after = 0;
  KavelRTChunk* chunk = Chunk("Everything");
  session_.Globals->TargetFirstRecord = 0;
  EXPECT_EQ(Run(chunk, kActionLocate), kStatusBadInput);
  EXPECT_EQ(g_hook_calls, 1);
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 0u) << "stopped before the first record";
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "TARNO: Interrupted by user!");
}

TEST_F(ActionDriver, TheHookIsPolledEveryHundredRecords) {
  // That makes 245 records, so a fourth poll, due at record 301, is not reached.
  UseRecords(Body(80));  // 1 + 80 * 3 - 1 + 5 records
  SetInterruptionHook(CountingHook);
  KavelRTChunk* chunk = Chunk("Everything");
  // A rendering of the whole item is polled as any other walk.
  for (const uint16_t code : {kActionLocate, kActionGenerateXML}) {
    g_hook_calls = 0;
    // Far above the three polls expected, so this run goes to its end and the count is that of a
    // full walk.
    g_hook_answer_after = 1000;
    EXPECT_EQ(Run(chunk, code), 0) << code;
    EXPECT_EQ(g_hook_calls, 3) << code << ": records 1, 101 and 201";
    EXPECT_TRUE(g_messages.empty()) << code;
    // Has to go back to 0 before the second run: the hook compares the running count, and the
    // three polls of the first run would make it answer at once.
    g_hook_calls = 0;
    g_hook_answer_after = 2;
    EXPECT_EQ(Run(chunk, code), kStatusBadInput) << code << ": record 201 stops the walk";
    EXPECT_EQ(g_hook_calls, 3) << code;
    // The stopped run has left its message; without this the next code's check for no messages
    // would fail.
    g_messages.clear();
  }
}

// A rendering of the whole item leaves what a walk leaves behind it: the
// template of the last text record and the signature of the last record.
TEST_F(ActionDriver, AWholeItemRenderingKeepsTheLastTextTemplateAndSignature) {
  // The last text alone is bold, with a font of its own, so a template kept from one of the
  // earlier texts would differ in its bytes.
  CdStream body = CdStream::TextParagraphs({"plain", "plain too"});
  body.Add(ParagraphRecord()).Add(TextRecord("bold", {1, 0x01, 2, 12})).Add(ParagraphRecord());
  UseRecords(body);
  KavelRTChunk* chunk = Chunk("Everything");
  ASSERT_EQ(Run(chunk, kActionGenerateXML), 0);
  const cdrecord_info* last_text = nullptr;
  const cdrecord_info* last = nullptr;
  for (const cdrecord_info* node = item_->Backend->records->first_record; node; node = node->next) {
    if (node->record_type == kSigText) last_text = node;
    last = node;
  }
  ASSERT_NE(last_text, nullptr);
  // Compares the bytes ahead of the characters. They include the header, so the record's length
  // has to agree as well as its font.
  EXPECT_EQ(Bytes(item_->Backend->TextTemplate, item_->Backend->TextTemplate + kTextChars),
            Bytes(last_text->data, last_text->data + kTextChars));
  EXPECT_EQ(LastWalkedRecordType(&session_), last->record_type);
}

// The body has 455 records with the table at the end, so the stop at record 101 comes before the
// chunk's table, at a point where the walk is well into the list.
TEST_F(ActionDriver, AnInterruptedEditLeavesTheRecordsAsTheyWereAndReportsIt) {
  const CdStream body = Body(150);
  const std::vector<Bytes> before = RecordsOf(body);
  UseRecords(body);
  KavelRTChunk* chunk = Chunk("Table 1");
  // Runs before the hook is installed, so the list is loaded whole and the count of polls still
  // stands at 0 when the edit begins.
  EXPECT_EQ(Run(chunk, kActionLocate), 0);  // records loaded
  SetInterruptionHook(CountingHook);
  g_hook_answer_after = 1;  // record 101 stops the walk
  EXPECT_EQ(Run(chunk, kActionChangeFont, 0, const_cast<char*>("Bold")), kStatusBadInput);
  EXPECT_EQ(item_->Backend->OutputRecords, nullptr) << "the half-done output is dropped";
  EXPECT_EQ(LoadedRecords(), before);
}

TEST_F(ActionDriver, AModifyingWalkRefusesInvalidRecordsAndKeepsTheList) {
  UseRecords(Body(2));
  KavelRTChunk* chunk = Chunk("Everything");
  ASSERT_EQ(Run(chunk, kActionLocate), 0);
  // A record whose signature is below 82 cannot be written back.
  cdrecord_info* node = item_->Backend->records->first_record->next;
  const uint16_t saved = node->record_type;
  node->record_type = 12;
  // Taken after the change, so the comparison is with the very list the walk was given.
  const std::vector<Bytes> before = LoadedRecords();
  EXPECT_EQ(Run(chunk, kActionChangeFont, 0, const_cast<char*>("Bold")), kStatusBadInput);
  EXPECT_EQ(LoadedRecords(), before);
  EXPECT_EQ(item_->Backend->OutputRecords, nullptr);
  // Put back so that the fixture's cleanup meets the list as it was loaded.
  node->record_type = saved;
}

TEST_F(ActionDriver, AModifyingActionRefusesAListThatDidNotLoadWhole) {
  // The third record claims more bytes than the value holds.
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("kept")};
  // The header claims 400 bytes while four bytes of data follow it, so loading stops here and
  // keeps the records before.
  Bytes broken = RecordWithLength(0xFF85, testsupport::HeaderForm::Word, 400, {1, 2, 3, 4});
  body.Add(broken);
  UseRecords(body);
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Run(chunk, kActionLocate), 0) << "reading what loaded is allowed";
  const std::vector<Bytes> before = LoadedRecords();
  // Writing the partial list back would replace the value and lose the part that did not load. The
  // check asks for some error and leaves open which one.
  EXPECT_NE(Run(chunk, kActionChangeFont, 0, const_cast<char*>("Bold")), 0);
  EXPECT_EQ(LoadedRecords(), before);
}

TEST_F(ActionDriver, AMimeItemWithoutRecordsIsReadButNotRewritten) {
  UseRecords(Body(1));
  // Changed after UseRecords but before the first run, so no list has been loaded while the item
  // still counted as rich text.
  item_->Backend->container_type = kContainerMime;
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Run(chunk, kActionLocate), 0);
  EXPECT_EQ(chunk->Status, kStatusReadOnlyDone);
  EXPECT_EQ(Run(chunk, kActionChangeFont, 0, const_cast<char*>("Bold")), kStatusWrongItemType);
  EXPECT_EQ(item_->Backend->records, nullptr);
  EXPECT_EQ(item_->Backend->OutputRecords, nullptr);
  item_->Backend->container_type = kContainerRichText;
}

// The table has a single cell, so there are no two entries to put in order, and the action says so
// with a status of its own instead of passing as done.
TEST_F(ActionDriver, SortNeedsTwoEntriesWithAKey) {
  UseRecords(Body(1));
  KavelRTChunk* chunk = Chunk("Table 1");
  EXPECT_EQ(Run(chunk, kActionSort), kStatusNothingToSort);
}

// One cell leaves nothing to merge. The action reports that as an error, so a caller can tell it
// from a merge that took place.
TEST_F(ActionDriver, MergeCellsThatDidNothingFails) {
  UseRecords(Body(1));
  KavelRTChunk* chunk = Chunk("Table 1");
  EXPECT_EQ(Run(chunk, kActionMergeCells), kStatusBadInput);
}

// The result is the largest id found, not the next free one: a definition with id 5 gives 5.
// Without a definition the id is set to 50.
TEST_F(ActionDriver, PrepareAppendFindsTheLargestParagraphId) {
  ParagraphDefinition five;
  five.id = 5;
  UseRecords(CdStream{PabDefinitionRecord({}), PabDefinitionRecord(five), PabReferenceRecord(5),
                      TextRecord("t")});
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Run(chunk, kActionPrepareAppend), 0);
  EXPECT_EQ(session_.Globals->PABID, 5);
  UseRecords(CdStream{TextRecord("no definitions")});
  EXPECT_EQ(Run(Chunk("Everything"), kActionPrepareAppend), 0);
  EXPECT_EQ(session_.Globals->PABID, 50);
}

// The paragraph definition in force is the body's: a definition inside a
// table cell, walked before anything is written back, does not replace it,
// so a paragraph appended after the table takes the body's margins.
TEST_F(ActionDriver, ACellsParagraphDefinitionDoesNotReplaceTheOneInForce) {
  // Two margins far apart, so the value found at the end tells which definition the appended
  // paragraph was built from.
  constexpr uint16_t kBodyMargin = 1440, kCellMargin = 3000;
  CdStream body{PabDefinitionRecord(PlainDefinition(1, kBodyMargin)), ParagraphRecord(), PabReferenceRecord(1),
                TextRecord("before")};
  body.Add(ParagraphRecord()).Add(TableBeginRecord()).Add(TableCellRecord({}));
  body.Add(PabDefinitionRecord(PlainDefinition(2, kCellMargin))).Add(ParagraphRecord()).Add(PabReferenceRecord(2));
  body.Add(TextRecord("cell")).Add(TableEndRecord());
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("after"));
  UseRecords(body);
  // "Text 3" is the text after the table, so the walk has passed the cell's definition by the time
  // the paragraph is appended.
  ASSERT_EQ(Chunk("Text 3")->AppendParagraph("", nullptr, nullptr, 0), 1);
  std::vector<Bytes> definitions;
  // Signature 0xFF82, low byte first. The size check keeps the reads at offsets 14 and 15 below
  // inside the record.
  for (const Bytes& r : StoredRecords())
    if (r.size() > 18 && r[0] == 0x82 && r[1] == 0xFF) definitions.push_back(r);
  ASSERT_EQ(definitions.size(), 3u) << "the appended paragraph has a definition of its own";
  // The appended definition comes last in record order. Its margin is stored low byte first: 0xA0
  // and 0x05 give 160 + 1280 = 1440.
  EXPECT_EQ(definitions.back()[14] | definitions.back()[15] << 8, kBodyMargin) << "left margin";
}

// For 2386 and 2819 the code alone does not decide: number 1 can name another action, and with
// 2804 or 2818, which only read, they do not modify either.
TEST(ActionModifies, TheTableOfCodes) {
  struct Case {
    uint16_t code;
    int32_t number1;
    int modifies;
  };
  const Case cases[] = {
      {2361, 0, 1}, {2365, 0, 0}, {2419, 0, 0}, {2828, 0, 1}, {2834, 0, 1}, {2829, 0, 0},
      {2386, 0, 1}, {2386, 2804, 0}, {2819, 0, 1}, {2819, 2818, 0}, {2315, 0, 0}, {2640, 0, 0},
      {1, 0, 0},    {10, 0, 1},      {49, 0, 1},   {89, 0, 1},      {95, 0, 0},   {2304, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ActionModifies(c.code, c.number1), c.modifies) << c.code;
}

// The families are ranges, tested at their borders: 2303 is still a value, 2304 stands alone,
// elements run from 2305 to 2643, 2644 stands alone again, and from 2645 up to 65535 comes the
// attachment family. Codes without a table row get a family too.
TEST(ActionTable, FamiliesAndTheMethodsThatOnlyRead) {
  const struct {
    uint16_t code;
    ActionFamily family;
  } families[] = {
      {0, ActionFamily::Value},          {95, ActionFamily::Value},       {1000, ActionFamily::Value},
      {2303, ActionFamily::Value},       {2304, ActionFamily::ContainsSomething},
      {2305, ActionFamily::Element},     {2449, ActionFamily::Element},   {2500, ActionFamily::Element},
      {2643, ActionFamily::Element},     {2644, ActionFamily::ComplexText},
      {2645, ActionFamily::Attachment},  {2700, ActionFamily::Attachment}, {2835, ActionFamily::Attachment},
      {65535, ActionFamily::Attachment},
  };
  for (const auto& f : families) EXPECT_EQ(ActionFamilyOf(f.code), f.family) << f.code;

  // Of the method codes, exactly these only read.
  const std::vector<uint16_t> reading = {2365, 2367, 2368, 2369, 2370, 2371, 2398, 2400, 2401, 2402,
                                         2403, 2407, 2408, 2414, 2418, 2419, 2420, 2421, 2427, 2431,
                                         2432, 2435, 2436, 2444, 2804, 2818, 2823, 2825, 2826};
  std::vector<uint16_t> found;
  // The counter is wider than a code and cast for each call. The ranges 2601 to 2659 and 2829 to
  // 2833 are left out, and number 1 is 0, which is why 2386 and 2819 do not appear. Codes are
  // found in rising order, so the expected list must be sorted.
  for (uint32_t code = 2351; code <= 2835; ++code)
    if (IsKnownActionCode(uint16_t(code)) && !(code >= 2601 && code <= 2659) && !(code >= 2829 && code <= 2833) &&
        !ActionModifies(uint16_t(code), 0))
      found.push_back(uint16_t(code));
  EXPECT_EQ(found, reading);

  ASSERT_NE(FindActionRow(kActionAppendText), nullptr);
  EXPECT_STREQ(FindActionRow(kActionAppendText)->name, "AppendText");
  // A code without a row gives null, so a caller has to check before it reads the name.
  EXPECT_EQ(FindActionRow(3), nullptr);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

using namespace testsupport;

// Kept apart from ActionDriver because these tests need neither the interruption hook nor the
// message handler.
class PassthruTidy : public EngineTest {};

// Compares the stored records after a whole run. Removing what stood between them does not join
// neighbours: "a" and "b" remain two text records in the cases where an empty text or a marker
// goes.
TEST_F(PassthruTidy, EmptyTextsAndUnpairedMarkersGoBeforeTheWalk) {
  // The begin and end markers of passthrough HTML. They count as a pair only with something
  // between them; a begin directly followed by its end goes along with it.
  const Bytes open = PlainRecord(0xFFCC, 4), close = PlainRecord(0xFFCD, 4);
  const Bytes a = TextRecord("a"), b = TextRecord("b"), empty = TextRecord(""), html = TextRecord("<b>");
  const Bytes pab = PabDefinitionRecord({}), ref = PabReferenceRecord(1);
  struct Case {
    const char* what;
    std::vector<Bytes> records;
    std::vector<Bytes> tidied;
  };
  const Case cases[] = {
      {"an empty text after a text", {pab, ref, a, empty, b}, {pab, ref, a, b}},
      {"an empty text before a text", {pab, ref, empty, a}, {pab, ref, a}},
      {"an empty marker pair", {pab, ref, a, open, close, b}, {pab, ref, a, b}},
      {"a stray end marker", {pab, ref, a, close, b}, {pab, ref, a, b}},
      {"a marker pair around text stays", {pab, ref, open, html, close, a}, {pab, ref, open, html, close, a}},
      {"a second begin marker inside a group", {pab, ref, open, open, html, close}, {pab, ref, open, html, close}},
      {"a begin marker at the end", {pab, ref, a, open}, {pab, ref, a}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CdStream body;
    for (const Bytes& r : k.records) body.Add(r);
    UseRecords(body);
    KavelRTChunk* chunk = Chunk("Everything");
    ASSERT_EQ(Run(chunk, kActionPassthruHTML), 0);
    EXPECT_EQ(StoredRecords(), k.tidied);
  }
}

// With AutoMergeText a text group that holds nothing but an empty text goes
// whole; one that holds text, or has no END, keeps its text.
TEST_F(PassthruTidy, AStrayTextGroupGoesOnlyWithoutText) {
  // The companion stands for a record in the group that is neither text nor border; it does not
  // keep an otherwise empty group alive.
  const Bytes begin = BeginRecord(0xFF85), end = EndRecord(0xFF85), companion = PlainRecord(0xFFC3, 4);
  const Bytes a = TextRecord("a"), z = TextRecord("z"), keep = TextRecord("keep"), empty = TextRecord("");
  const Bytes pab = PabDefinitionRecord({}), ref = PabReferenceRecord(1), paragraph = ParagraphRecord();
  struct Case {
    const char* what;
    std::vector<Bytes> records;
    std::vector<Bytes> tidied;
  };
  // In the second and third case the empty text stays too, although outside a group it would be
  // removed: a group is either dropped whole or left exactly as it is.
  const Case cases[] = {
      {"an empty group", {pab, ref, a, begin, empty, companion, end, z}, {pab, ref, a, z}},
      {"a group holding text", {pab, ref, a, begin, empty, paragraph, keep, end, z},
       {pab, ref, a, begin, empty, paragraph, keep, end, z}},
      {"a group without its end", {pab, ref, a, begin, empty, paragraph, keep}, {pab, ref, a, begin, empty, paragraph, keep}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CdStream body;
    for (const Bytes& r : k.records) body.Add(r);
    UseRecords(body);
    // Set after UseRecords, on the item the run will work on, and before the run, as the tidying
    // comes ahead of the walk.
    item_->AutoMergeText = 1;
    ASSERT_EQ(Run(Chunk("Everything"), kActionPassthruHTML), 0);
    EXPECT_EQ(StoredRecords(), k.tidied);
  }
}

}  // namespace
}  // namespace enginetest

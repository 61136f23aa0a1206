// The copy engine called as the inserting actions call it: the source each
// action code names, the paragraph that opens the copy, record windows, the
// paragraph-ID offset, the close inside a section, the remap switch cleared
// after every copy, and tables nested deeply copied whole.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "copy/copy.h"
#include "platform/alloc_hook.h"
#include "platform/attach.h"
#include "platform/ole.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"
#include "richtext/model/action_context.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;
using testsupport::ParagraphDefinition;

// The signature is the whole first word when its high byte is 0xFF, otherwise the low byte alone,
// the second byte then being part of the length. Bytes 85 FF give 0xFF85, while a paragraph record
// gives 129. The record must hold at least one byte.
uint16_t Sig(const Bytes& r) { return r.size() > 1 && r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

// Only the ID is set; the other fields keep the defaults of ParagraphDefinition. The record's
// signature is 0xFF82 in the expected lists below.
Bytes Pab(uint16_t id) {
  ParagraphDefinition d;
  d.id = id;
  return testsupport::PabDefinitionRecord(d);
}

class CopyEngine : public enginetest::EngineTest {
 protected:
  // Each test starts from an item whose body is the single text "own". The result of StoredRecords
  // is dropped on purpose, as the call is made for its effect on the item.
  CopyEngine() {
    UseRecords(CdStream::TextParagraphs({"own"}));
    StoredRecords();
  }
  // Source notes stay open until the test is over, because the session and the copies work on
  // their handles. This body runs before the base fixture is torn down.
  ~CopyEngine() override {
    for (plat::NOTEHANDLE note : opened_) plat::NoteClose(note);
  }

  // A document of the database holding "Body" with the records, opened and
  // lent through the session as AppendRTItem lends it.
  plat::NOTEHANDLE LendSource(const CdStream& records, const char* item = "Body") {
    // A second call puts a new note in the session's place. The earlier one is not closed then but
    // stays in opened_ until the destructor.
    const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem(item, records)});
    plat::NOTEHANDLE note = 0;
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note), "open source");
    opened_.push_back(note);
    session_.Globals->lookup_db = db_.handle();
    session_.Globals->lookup_note = note;
    return note;
  }

  // An action of the code writing into a fresh output of the target item.
  rtaction_info* NewAction(uint16_t code, const char* chunk = "Everything") {
    // The action is value-initialised, so what a test does not set, such as text1, number2 or
    // copy_options, starts out null or zero.
    auto c = std::make_unique<rtaction_info>();
    c->session = &session_;
    c->chunk = Chunk(chunk);
    c->action_code = code;
    c->modifies = 1;
    // The output of the previous action goes before the writer starts again, so Output() shows the
    // records of one copy only and a test may call this in a loop.
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    EXPECT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
    // The vector owns the actions through pointers, so an address handed out earlier stays valid
    // when the vector grows.
    actions_.push_back(std::move(c));
    return actions_.back().get();
  }
  // Reads the list the writer fills, not the item as stored in the note, so it also shows what a
  // refused copy had written by then.
  std::vector<Bytes> Output() const { return enginetest::RecordBytes(item_->Backend->OutputRecords); }

  std::vector<plat::NOTEHANDLE> opened_;
  std::vector<std::unique_ptr<rtaction_info>> actions_;
};

// The added paragraph (129) depends on the first source record alone. A definition or a reference
// in front brings one, so three source records become four, whereas text or a paragraph in front
// does not. Link matching adds none even before a definition.
TEST_F(CopyEngine, APageOfItsOwnOnlyWhenTheSourceOpensWithADefinitionOrReference) {
  struct Case {
    const char* name;
    CdStream source;
    uint16_t code;
    std::vector<uint16_t> expected;
  };
  const Bytes text = testsupport::TextRecord("t");
  const std::vector<Case> cases = {
      {"definition", CdStream{Pab(1), testsupport::PabReferenceRecord(1), text}, kActionAppendRTItem,
       {129, 0xFF82, 131, 0xFF85}},
      {"reference", CdStream{testsupport::PabReferenceRecord(1), text}, kActionAppendRTItem, {129, 131, 0xFF85}},
      {"text", CdStream{text}, kActionAppendRTItem, {0xFF85}},
      {"paragraph", CdStream{testsupport::ParagraphRecord(), text}, kActionAppendRTItem, {129, 0xFF85}},
      {"link matching", CdStream{Pab(1), text}, kActionLinkMatching, {0xFF82, 0xFF85}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LendSource(k.source);
    rtaction_info* c = NewAction(k.code);
    ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
    EXPECT_EQ(Signatures(Output()), k.expected);
    // The action must end up naming the last record written, in the same form Sig gives, here
    // 0xFF85 in each case.
    EXPECT_EQ(c->previous_record_type, Sig(Output().back()));
  }
}

TEST_F(CopyEngine, TheBaseGivesTheOffsetAndTheCopyADefaultDefinition) {
  LendSource(CdStream{testsupport::TextRecord("t")});
  // Base 0 means no shift, and base 7 gives 8, so the first copied ID lands past the base. The
  // same lent note serves each copy in this test, since copying does not use it up.
  for (const auto& [base, offset] : {std::pair{0, 0}, std::pair{7, 8}}) {
    rtaction_info* c = NewAction(kActionAppendRTItem);
    // The filler tells fields the copy sets from bytes it leaves alone; with zeros, a cleared
    // record and an untouched one would look alike.
    std::memset(c->found_pab, 0xAB, sizeof c->found_pab);
    ASSERT_EQ(CopyForeignRecords(c->chunk, c, base), 0);
    EXPECT_EQ(c->pab_id_offset, offset);
    EXPECT_EQ(ReadWord(c->found_pab), kSigPabDefinition);
    EXPECT_EQ(ReadWord(c->found_pab + kPabId), 1);
    EXPECT_EQ(ReadWord(c->found_pab + kPabLeftMargin), 1440);
    EXPECT_EQ(ReadWord(c->found_pab + kPabFirstTab), 720);
    EXPECT_EQ(c->found_pab[kPabRecordSize - 1], 0xAB) << "bytes the definition does not name stay";
  }
  // Number 2 keeps the definition in force at the insertion point.
  rtaction_info* c = NewAction(kActionAppendRTItem);
  c->number2 = 1;
  // 2880 differs from the default margin of 1440, so the comparison below cannot pass if the copy
  // puts in a default definition.
  WriteWord(c->writer.current_pab + kPabLeftMargin, 2880);
  ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
  EXPECT_EQ(std::memcmp(c->found_pab, c->writer.current_pab, kPabRecordSize), 0);
}

TEST_F(CopyEngine, TheItemNameComesFromTheSessionThenTheTextThenBody) {
  // "Other" is the only rich text on the source, so whether a record arrives shows which name the
  // copy looked for.
  LendSource(CdStream{testsupport::TextRecord("other")}, "Other");
  rtaction_info* c = NewAction(kActionAppendRTItem);
  ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
  EXPECT_TRUE(Output().empty()) << "no Body on the source: nothing copied, and no failure";
  char name[] = "Other";
  c = NewAction(kActionAppendRTItem);
  c->text1 = name;
  ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
  EXPECT_EQ(Output().size(), 1u);
  // text1 still names an item that exists, so the empty output shows that the session's name wins
  // and that a miss does not fall back to the text.
  session_.Globals->source_item_name = "Missing";
  c = NewAction(kActionAppendRTItem);
  c->text1 = name;
  ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
  EXPECT_TRUE(Output().empty());
  session_.Globals->source_item_name = nullptr;
}

TEST_F(CopyEngine, AChunkRangeCopiesExactlyItsRecords) {
  for (const bool leading_definition : {false, true}) {
    CdStream source;
    // The definition takes position 1, so the texts then begin at "2" instead of "1". Each text is
    // its own 1-based position either way, and a window off by one would show.
    if (leading_definition) source.Add(Pab(1));
    while (source.RecordCount() < 12) source.Add(testsupport::TextRecord(std::to_string(source.RecordCount() + 1)));
    const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem("Body", source)});
    KavelRTItem other(&session_);
    plat::NOTEHANDLE note = 0;
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note), "open source");
    opened_.push_back(note);
    ASSERT_EQ(other.ConnectBackend(note, "Body", 0), 0);
    rtaction_info* c = NewAction(kActionAppendRTChunk);
    // For this code the source is the item behind other_chunk, not a note lent through the
    // session, which is why LendSource is not used.
    c->other_chunk = other.DefineChunk("Everything");
    // Positions count from 1 and both ends belong to the range: 5 to 9 is five records, stored[4]
    // to stored[8].
    session_.Globals->TargetFirstRecord = 5;
    session_.Globals->TargetLastRecord = 9;
    ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
    std::vector<Bytes> out = Output();
    // The source's first record decides on the opening paragraph even though the window leaves
    // that record out: 1 + 5 = 6.
    ASSERT_EQ(out.size(), leading_definition ? 6u : 5u);
    if (leading_definition) {
      EXPECT_EQ(Sig(out.front()), 129);
      out.erase(out.begin());
    }
    rtbody_info* list = LoadRichTextRecords(&other, nullptr, 0, 0, nullptr);
    const std::vector<Bytes> stored = enginetest::RecordBytes(list);
    ReleaseRecordList(&session_, list);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], stored[4 + i]) << i;
    // The window lives in the session, not in the action, so it would carry over into the next
    // pass.
    session_.Globals->TargetFirstRecord = session_.Globals->TargetLastRecord = 0;
    // The test owns the chunk and frees it while the item it was defined on still exists.
    delete c->other_chunk;
  }
}

TEST_F(CopyEngine, RowCopiesReadTheItemsOwnRecordsAndKeepThem) {
  for (const uint16_t code : {uint16_t(kActionAppendRow), uint16_t(kActionSort)}) {
    rtbody_info* loaded = item_->Backend->records;
    ASSERT_NE(loaded, nullptr);
    const std::vector<Bytes> before = enginetest::RecordBytes(loaded);
    rtaction_info* c = NewAction(code);
    c->number3 = 1;  // AppendRow: the template as it is
    // Row copies take their window from the action, again counted from 1 with the last record
    // included, so this covers the whole item.
    c->window_first = 1;
    c->window_last = uint32_t(before.size());
    ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
    // The source is the list the item itself holds. The copy only borrows it, so both the pointer
    // and the bytes must be the same afterwards.
    EXPECT_EQ(item_->Backend->records, loaded);
    EXPECT_EQ(enginetest::RecordBytes(item_->Backend->records), before);
    // AppendRow leaves the template's paragraph definitions out.
    std::vector<Bytes> expected = before;
    // The "own" body opens with its paragraph definition, so that is the one record missing after
    // AppendRow; Sort keeps it.
    if (code == kActionAppendRow) expected.erase(expected.begin());
    EXPECT_EQ(Output(), expected);
    // The records go back into the item they came from, where their paragraph IDs are already
    // right.
    EXPECT_EQ(c->pab_id_offset, 0);
  }
}

TEST_F(CopyEngine, CodesAndChunksItDoesNotTake) {
  // AppendText has no source to copy, which counts as success with nothing written. The old offset
  // of 5 must still be gone afterwards, and base 3 must not have replaced it.
  rtaction_info* c = NewAction(kActionAppendText);
  c->pab_id_offset = 5;
  EXPECT_EQ(CopyForeignRecords(c->chunk, c, 3), 0);
  EXPECT_EQ(CopyForeignRecords(nullptr, c, 3), kStatusBadArgument);
  EXPECT_EQ(c->pab_id_offset, 0);
  EXPECT_TRUE(Output().empty());
  for (const uint16_t code : {uint16_t(kActionAppendRow), uint16_t(kActionSort), uint16_t(kActionAppendFormBody),
                              uint16_t(kActionAppendResource), uint16_t(kActionAppendRenderedNote)}) {
    // The action's own chunk field is filled in; the null argument alone must cause the refusal,
    // before any record is written.
    rtaction_info* d = NewAction(code);
    EXPECT_EQ(CopyForeignRecords(nullptr, d, 0), kStatusBadArgument) << code;
    EXPECT_TRUE(Output().empty());
  }
}

TEST_F(CopyEngine, AMissingDesignElementIsReportedAndNothingWritten) {
  char name[] = "No such form";
  rtaction_info* c = NewAction(kActionAppendFormBody);
  c->text1 = name;
  // A nonzero value is planted so that the check at the end can tell clearing from never having
  // been set.
  session_.Globals->font_remap_active = 3;
  const plat::STATUS status = CopyForeignRecords(c->chunk, c, 0);
  EXPECT_NE(status, 0);
  EXPECT_EQ(c->chunk->Status, status);
  EXPECT_TRUE(Output().empty());
  EXPECT_EQ(session_.Globals->font_remap_active, 0) << "cleared after a failed set-up too";
}

// The picture's size from the options is held within its 16-bit fields:
// a larger number is the largest and a negative one 0, never its low bits.
TEST_F(CopyEngine, ImageSizeOptionsAreHeldWithinTheirFields) {
  const CdStream body{testsupport::GraphicRecord(), testsupport::ImageHeaderRecord(10, 10),
                      testsupport::ImageSegmentRecord({1, 2})};
  db_.AddDesignNote(testsupport::DesignKind::ImageResource, "logo.gif", {testsupport::CompositeItem("$ImageData", body)});
  struct Case {
    const char* options;
    uint16_t width, height;
  };
  // Keeping the low 16 bits would turn 70000 into 4464 and -5 into 65531; the limits give 65535
  // and 0. The value 300 fits and passes unchanged.
  for (const Case& k : {Case{"ImageWidth=70000 ImageHeight=99999999999", 0xFFFF, 0xFFFF},
                        Case{"ImageWidth=-5 ImageHeight=300", 0, 300}}) {
    SCOPED_TRACE(k.options);
    std::string name = "logo.gif";
    std::string options = k.options;
    rtaction_info* c = NewAction(kActionAppendResource);
    c->text1 = name.data();
    c->copy_options = options.c_str();
    ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
    c->copy_options = nullptr;
    const std::vector<Bytes> out = Output();
    const auto header = std::find_if(out.begin(), out.end(), [](const Bytes& r) { return Sig(r) == kSigImageHeader; });
    ASSERT_NE(header, out.end());
    // Width is the word at byte 8 of the header record and height the word at byte 10. The body's
    // own size is 10 by 10, so neither can match by accident.
    EXPECT_EQ(ReadWord(header->data() + 8), k.width);
    EXPECT_EQ(ReadWord(header->data() + 10), k.height);
  }
}

TEST_F(CopyEngine, DesignElementBodiesByTheirPatterns) {
  const CdStream body{Pab(1), testsupport::PabReferenceRecord(1), testsupport::TextRecord("designed")};
  db_.AddDesignNote(testsupport::DesignKind::Form, "Memo", {testsupport::CompositeItem("$Body", body)});
  db_.AddDesignNote(testsupport::DesignKind::Subform, "Footer", {testsupport::CompositeItem("$Body", body)});
  struct Case {
    uint16_t code;
    const char* name;
    bool found;
  };
  // The last two names exist, but as another kind of element: "Footer" is a subform and "Memo" a
  // form. The action code must narrow the search by kind as well as by name.
  for (const Case& k : {Case{kActionAppendFormBody, "Memo", true}, Case{kActionAppendSubformBody, "Footer", true},
                        Case{kActionAppendFormBody, "Footer", false}, Case{kActionAppendPageBody, "Memo", false}}) {
    SCOPED_TRACE(k.name);
    std::string name = k.name;
    rtaction_info* c = NewAction(k.code);
    c->text1 = name.data();
    const plat::STATUS status = CopyForeignRecords(c->chunk, c, 0);
    EXPECT_EQ(status == 0, k.found);
    EXPECT_EQ(Signatures(Output()), k.found ? (std::vector<uint16_t>{129, 0xFF82, 131, 0xFF85}) : std::vector<uint16_t>{});
  }
}

TEST_F(CopyEngine, InASectionTheCopyReturnsToTheActionsParagraph) {
  LendSource(CdStream{testsupport::TextRecord("t")});
  rtaction_info* c = NewAction(kActionAppendRTItem);
  // The chunk type is set by hand, which is enough to make the copy write its close without a real
  // section in the item.
  c->chunk->LastLevelType = CHUNK_SECTION;
  ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
  // The close is a definition followed by a reference to it. The definition has to come first, and
  // its ID of 1 is that of the default definition the copy sets up.
  EXPECT_EQ(Signatures(Output()), (std::vector<uint16_t>{0xFF85, 0xFF82, 131}));
  EXPECT_EQ(ReadWord(Output()[1].data() + kPabId), 1);
  // A copy the writer refuses (a cell outside any table) writes no close.
  LendSource(CdStream{testsupport::TextRecord("t"), testsupport::TableCellRecord({})});
  c = NewAction(kActionAppendRTItem);
  c->chunk->LastLevelType = CHUNK_SECTION;
  EXPECT_NE(CopyForeignRecords(c->chunk, c, 0), 0);
  // The text written before the refusal is still in the output list, so a caller has to go by the
  // status and not by whether there are records.
  EXPECT_EQ(Signatures(Output()), (std::vector<uint16_t>{0xFF85}));
}

// A damaged source stops its load part way: the copy is refused rather
// than the records before the damage passed for the whole source.
TEST_F(CopyEngine, ADamagedSourceIsRefusedNotCopiedInPart) {
  struct Case {
    const char* what;
    Bytes tail;
  };
  // Both tails follow two whole records. The first claims a length of 400 with two characters
  // behind it; the second has a length word of 1, less than the four bytes of its own header.
  const Case cases[] = {
      {"a record running past its value",
       testsupport::RecordWithLength(kSigText, testsupport::HeaderForm::Word, 400, {'a', 'b'})},
      {"a record shorter than its header", Bytes{0x85, 0xFF, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Bytes value = CdStream{testsupport::TextRecord("first"), testsupport::TextRecord("second")}.ItemValue();
    // The leading two bytes are dropped because the item type is passed separately when the
    // document is added.
    value.erase(value.begin(), value.begin() + 2);
    value.insert(value.end(), k.tail.begin(), k.tail.end());
    const plat::NOTEID id = db_.AddDocument({{"Body", plat::TYPE_COMPOSITE, 0, value}});
    plat::NOTEHANDLE note = 0;
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note), "open source");
    opened_.push_back(note);
    session_.Globals->lookup_db = db_.handle();
    session_.Globals->lookup_note = note;
    rtaction_info* c = NewAction(kActionAppendRTItem);
    EXPECT_NE(CopyForeignRecords(c->chunk, c, 0), 0);
    // Even the two undamaged records must not appear: the load has to be known to be whole before
    // the first record is written.
    EXPECT_TRUE(Output().empty());
  }
}

// A copy that fails keeps none of its records, and none of the files and
// OLE objects it carried into the target note for them either.
TEST_F(CopyEngine, AFailedCopyTakesOutWhatItCarried) {
  const Bytes ole = testsupport::OleObjectRecord("EXT5");
  const std::string storage = data_dir().File("storage.bin");
  std::ofstream(storage, std::ios::binary) << "ole";
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failed copy" : "copy");
    // Each pass gets a fresh target, so the file and object carried by the first pass are not
    // counted in the second.
    UseRecords(CdStream{testsupport::TextRecord("own")});
    StoredRecords();
    CdStream source{testsupport::HotspotWithData(4, 0, std::string("a.txt") + '\0'), testsupport::TextRecord("icon"),
                    testsupport::HotspotEndRecord(), ole, testsupport::PlainRecord(kSigOleObjectEnd, 0)};
    // The bad cell comes last, so the file and the OLE object are already in the target when the
    // copy is refused and there is something to take out.
    if (fails) source.Add(testsupport::TableCellRecord({}));  // a cell outside any table: refused
    const plat::NOTEHANDLE from = LendSource(source);
    // The attachment and the object carry the names the records refer to, "a.txt" and "EXT5"; the
    // copy has to match them up to carry them over.
    ASSERT_EQ(plat::AttachBytes(from, "PDF!", 4, "a.txt", 0), 0);
    ASSERT_EQ(plat::OleObjectCreateFromFile(from, storage.c_str(), "EXT5", nullptr, "Body"), 0);
    rtaction_info* c = NewAction(kActionAppendRTItem);
    EXPECT_EQ(CopyForeignRecords(c->chunk, c, 0) != 0, fails);
    int held = 0;
    // A note without attachments answers not-found; the count says it.
    (void)ScanAttachments(note_, [&](const AttachmentEntry&) { return ++held, false; });
    // The two are the file and the OLE object. The callback returns false to let the scan go on,
    // otherwise the count would stop at 1.
    EXPECT_EQ(held, fails ? 0 : 2);
  }
}

// The record writer counts the table level of the tables it writes; the
// engine adding its own count would refuse tables nested five deep.
TEST_F(CopyEngine, TablesNestedFiveDeepAreCopiedWhole) {
  CdStream source;
  for (int depth = 0; depth < 5; ++depth) {
    testsupport::TableBegin begin;
    // Only the outermost table uses the plain records; depths 1 to 4 use the nested ones, for
    // begin, cell and end alike.
    begin.nested = depth > 0;
    source.Add(testsupport::TableBeginRecord(begin));
    testsupport::TableCell cell;
    cell.nested = depth > 0;
    source.Add(testsupport::TableCellRecord(cell));
  }
  source.Add(testsupport::TextRecord("deep"));
  // Tables close from the inside out: four nested ends for depths 4 to 1, then the plain one.
  for (int depth = 4; depth >= 0; --depth) source.Add(testsupport::TableEndRecord(depth > 0));
  LendSource(source);
  rtaction_info* c = NewAction(kActionAppendRTItem);
  ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
  EXPECT_EQ(c->writer.table_level, 0);
  const std::vector<uint16_t> written = Signatures(Output());
  EXPECT_EQ(std::count(written.begin(), written.end(), 0xFF85), 1);
  EXPECT_EQ(std::count(written.begin(), written.end(), 165) + std::count(written.begin(), written.end(), 209), 5);
}

// Each allocation of a copy may fail in turn: the copy then answers a
// failure, never success with part of the source, or none of it, written.
TEST_F(CopyEngine, AShortageNeverPassesForACopiedSource) {
  CdStream source;
  for (int i = 0; i < 30; ++i) source.Add(testsupport::TextRecord("line " + std::to_string(i)));
  LendSource(source);
  rtaction_info* c = NewAction(kActionAppendRTItem);
  // A first run without failures counts the copy's allocations, which sets how many the loop below
  // has to fail. The count is read before Output() makes allocations of its own.
  plat::CountAllocations();
  ASSERT_EQ(CopyForeignRecords(c->chunk, c, 0), 0);
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  ASSERT_EQ(Output().size(), 30u);
  for (uint64_t n = 0; n < count; ++n) {
    // The action is made before the hook is armed, so the failure falls inside the copy and not in
    // the set-up. Disarming before the check keeps the test's own allocations out of it.
    c = NewAction(kActionAppendRTItem);
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const plat::STATUS status = CopyForeignRecords(c->chunk, c, 0);
    plat::DisarmAllocFailure();
    // Success is allowed when the copy could do without the failed allocation, but then all 30
    // lines must be there.
    if (status == 0) {
      EXPECT_EQ(Output().size(), 30u) << "allocation " << n << " of " << count;
    }
  }
}

}  // namespace

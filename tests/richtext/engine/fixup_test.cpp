// Fixup: table structure, check-mark lists and text/hotspot nesting.
#include <string>
#include <vector>

#include "format/statuses.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// A second byte of 0xFF belongs to the signature; with any other value the first byte alone is the
// signature. The bytes 85 FF give 0xFF85, while A4 followed by a length gives 164. The record must
// have at least two bytes.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Reads low byte first. The checked access throws on a record that is too short, so the test fails
// instead of reading past its end.
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

// Keeps the order of the records and leaves out those that are not text runs. Text starts at
// offset 8, so a run without characters gives an empty string.
std::vector<std::string> Runs(const std::vector<Bytes>& records) {
  std::vector<std::string> out;
  for (const Bytes& r : records)
    if (Sig(r) == 0xFF85) out.emplace_back(r.begin() + 8, r.end());
  return out;
}

// The nested flag changes the record's signature: 164 for a plain cell, 208 for a nested one.
Bytes Cell(uint8_t row, uint8_t column, bool nested = false) {
  TableCell cell;
  cell.row = row;
  cell.column = column;
  cell.nested = nested;
  return TableCellRecord(cell);
}

CdStream OneCellTable(const char* text) {
  CdStream t;
  t.Add(TableBeginRecord()).Add(Cell(0, 0)).Add(TextRecord(text)).Add(TableEndRecord());
  return t;
}

size_t CountOf(const std::vector<Bytes>& records, uint16_t signature) {
  size_t n = 0;
  for (const Bytes& r : records) n += Sig(r) == signature;
  return n;
}

using Fixup = EngineTest;

TEST_F(Fixup, TableHeaderBeforeAParagraphIsDroppedOnce) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(BeginRecord(0xFFFB)).Add(PreTableBeginRecord(1, 1)).Add(PlainRecord(0xFF5C, 20)).Add(EndRecord(0xFFFB));
  body.Add(ParagraphRecord()).Add(TextRecord("after"));
  UseRecords(body);
  // The END of the 0xFFFB group is followed by a paragraph and not by a table, so the 0xFF5C
  // record goes and counts as one repair.
  EXPECT_EQ(Chunk("Everything")->Fixup(0, ""), 1);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(CountOf(records, 0xFF5C), 0u);
  EXPECT_EQ(Runs(records), (std::vector<std::string>{"a", "after"}));
}

TEST_F(Fixup, TabLabelsRightAfterTheTableExtensionStay) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(ParagraphRecord()).Add(BeginRecord(0xFFFB)).Add(PreTableBeginRecord(1, 1)).Add(PlainRecord(0xFF5C, 20));
  body.Add(EndRecord(0xFFFB)).Add(TableBeginRecord()).Add(Cell(0, 0)).Add(TextRecord("c")).Add(TableEndRecord());
  UseRecords(body);
  // The same group as in the test above, but with a table right behind it: nothing is removed and
  // the count is 0.
  EXPECT_EQ(Chunk("Everything")->Fixup(0, ""), 0);
  EXPECT_EQ(CountOf(StoredRecords(), 0xFF5C), 1u);
}

TEST_F(Fixup, OnlyCellsOfATableBegunInTheOtherFormAreRemoved) {
  // The first table is sound; the second was begun plain but holds a cell
  // of the nested form. Only that cell goes.
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(ParagraphRecord()).Add(OneCellTable("first"));
  body.Add(ParagraphRecord()).Add(TableBeginRecord()).Add(Cell(0, 0, true)).Add(TextRecord("second"));
  body.Add(TableEndRecord());
  UseRecords(body);
  const uint16_t count = Chunk("Everything")->Fixup(0, "");
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(CountOf(records, 164), 1u) << "the first table keeps its cell";
  EXPECT_EQ(CountOf(records, 208), 0u);
  // The count is only bounded from below. What pins the result is the second call, which must
  // answer 0 and leave the records unchanged.
  EXPECT_GE(count, 1);
  // A second repair finds nothing more to do.
  EXPECT_EQ(Chunk("Everything")->Fixup(0, ""), 0);
  EXPECT_EQ(StoredRecords(), records);
}

// The bit 0x0400 in the flags makes the paragraph a list. In the second flags, 0x2000 gives the
// open mark "[ ] " and 0x0002 the ticked "[x] ".
ParagraphDefinition CheckList(uint16_t id, uint16_t flags2) {
  ParagraphDefinition def;
  def.id = id;
  def.flags = uint16_t(def.flags | 0x0400);
  def.flags2 = flags2;
  return def;
}

TEST_F(Fixup, CheckMarkListsGetTheirMarksAsText) {
  CdStream body;
  body.Add(PabDefinitionRecord(CheckList(2, 0x2000))).Add(PabDefinitionRecord(CheckList(3, 0x0002)));
  body.Add(PabReferenceRecord(2)).Add(TextRecord("open"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(3)).Add(TextRecord("done"));
  UseRecords(body);
  // The answer is 0 although two runs were added, so inserted marks are not counted as repairs.
  EXPECT_EQ(Chunk("Everything")->Fixup(11, ""), 0);
  // A mark is a run of its own, placed ahead of the paragraph's first text and not merged into it.
  EXPECT_EQ(Runs(StoredRecords()), (std::vector<std::string>{"[ ] ", "open", "[x] ", "done"}));
}

TEST_F(Fixup, EliminateCheckmarkListClearsTheListBitsAfterTheMarks) {
  CdStream body;
  // The extra 0x0010 is unrelated to the check mark and is there to show that clearing the list
  // bits touches nothing else.
  body.Add(PabDefinitionRecord(CheckList(2, 0x2000 | 0x0010))).Add(PabReferenceRecord(2)).Add(TextRecord("open"));
  UseRecords(body);
  Chunk("Everything")->Fixup(11, "EliminateCheckmarkList=Yes");
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(Runs(records), (std::vector<std::string>{"[ ] ", "open"}));
  const Bytes& pab = records.at(0);
  ASSERT_EQ(Sig(pab), 0xFF82);
  // The flags stand at offset 62 of the definition and the second flags at 68. The mark is derived
  // from these bits, so it has to be written before they are cleared.
  EXPECT_EQ(Word(pab, 62) & 0x0400, 0);
  EXPECT_EQ(Word(pab, 68) & 0x2002, 0);
  EXPECT_EQ(Word(pab, 68) & 0x0010, 0x0010) << "other bits stay";
}

// A control hotspot without keyword choices becomes its text runs, every
// one of them in its order; one that never ends is left as it stands.
TEST_F(Fixup, ControlHotspotsWithoutChoicesKeepAllTheirText) {
  // Both cases expect the same runs; what differs is whether the hotspot's begin record is still
  // there afterwards.
  const struct {
    const char* name;
    bool ended;
    std::vector<std::string> runs;
  } cases[] = {
      {"ended", true, {"a", "one", "two", "after"}},
      {"never ended", false, {"a", "one", "two", "after"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(HotspotBeginRecord(28)).Add(TextRecord("one")).Add(TextRecord("two"));
    if (k.ended) body.Add(HotspotEndRecord());
    body.Add(TextRecord("after"));
    UseRecords(body);
    const std::vector<Bytes> before = StoredRecords();
    Chunk("Everything")->Fixup(11, "");
    const std::vector<Bytes> records = StoredRecords();
    EXPECT_EQ(Runs(records), k.runs);
    // Comes to 0 for the ended hotspot and 1 for the one that never ends.
    EXPECT_EQ(CountOf(records, 0xFFAD), 0u + !k.ended);
    if (!k.ended) {
      EXPECT_EQ(records, before);
    }
  }
}

TEST_F(Fixup, Kind13DropsAStrayHotspotEndAfterACell) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord()).Add(Cell(0, 0)).Add(HotspotEndRecord()).Add(TextRecord("c"));
  body.Add(TableEndRecord());
  UseRecords(body);
  KavelRTChunk* everything = Chunk("Everything");
  // Goes through the action and not through the chunk's Fixup method, which leaves such a stray
  // end in place for kind 13, as a later test shows.
  ASSERT_EQ(Run(everything, kActionFixup, 13), 0);
  EXPECT_EQ(CountOf(StoredRecords(), 174), 0u);
}

TEST_F(Fixup, Kind13KeepsAnEndItsHotspotOwns) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(HotspotBeginRecord(11)).Add(TextRecord("link")).Add(HotspotEndRecord());
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  // The end follows its own begin, so the records must come back exactly as they were.
  ASSERT_EQ(Run(Chunk("Everything"), kActionFixup, 13), 0);
  EXPECT_EQ(StoredRecords(), before);
}

// A button's END names its hotspot end; event entries may stand between
// the two. Neither kind takes the END for a stray one.
TEST_F(Fixup, AButtonsEndAfterItsEventEntriesStays) {
  for (int32_t kind : {12, 13}) {
    SCOPED_TRACE(kind);
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(BeginRecord(0xFFAD)).Add(HotspotBeginRecord(3)).Add(ButtonRecord("Press")).Add(HotspotEndRecord());
    // The END naming 174 does not directly follow the hotspot end it names: two 0xFF5F entries lie
    // between, and the check has to look past them to find the owner.
    body.Add(PlainRecord(0xFF5F, 12)).Add(PlainRecord(0xFF5F, 12)).Add(EndRecord(174)).Add(TextRecord("b"));
    UseRecords(body);
    const std::vector<Bytes> before = StoredRecords();
    ASSERT_EQ(Run(Chunk("Everything"), kActionFixup, kind), 0);
    EXPECT_EQ(StoredRecords(), before);
  }
}

TEST_F(Fixup, TextBeginRightBeforeAHotspotBeginIsDropped) {
  for (int32_t kind : {12, 13}) {
    SCOPED_TRACE(kind);
    CdStream body = CdStream::TextParagraphs({"a"});
    // No END closes the BEGIN for 0xFF85. The BEGIN for 0xFFAD after it does have one, and both
    // carry signature 221.
    body.Add(BeginRecord(0xFF85)).Add(BeginRecord(0xFFAD)).Add(HotspotBeginRecord(11)).Add(TextRecord("x"));
    body.Add(HotspotEndRecord()).Add(EndRecord(0xFFAD));
    UseRecords(body);
    ASSERT_EQ(Run(Chunk("Everything"), kActionFixup, kind), 0);
    const std::vector<Bytes> records = StoredRecords();
    size_t text_begins = 0;
    // The word at offset 4 tells the two apart, so only a BEGIN that opens text is counted.
    for (const Bytes& r : records) text_begins += Sig(r) == 221 && Word(r, 4) == 0xFF85;
    EXPECT_EQ(text_begins, 0u);
  }
}

TEST_F(Fixup, Kind13SendsNothingAndCountsNothing) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord()).Add(Cell(0, 0)).Add(HotspotEndRecord()).Add(TableEndRecord());
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  // Called directly, kind 13 answers 0 and keeps the stray hotspot end, unlike the same kind run
  // as an action.
  EXPECT_EQ(Chunk("Everything")->Fixup(13, ""), 0);
  EXPECT_EQ(StoredRecords(), before);
}

TEST_F(Fixup, RepairsGiveTheItemsNestingSwitchBack) {
  UseRecords(CdStream::TextParagraphs({"a"}));
  // Both values are tried, because a method that simply left the switch at one fixed value would
  // pass with that value alone.
  for (int32_t saved : {0, 1}) {
    item_->Backend->structure_check_override = saved;
    Chunk("Everything")->Fixup(0, "");
    Chunk("Everything")->FixupGraphics(0, "");
    Chunk("Everything")->VerifyGraphics(0);
    EXPECT_EQ(item_->Backend->structure_check_override, saved);
  }
}

}  // namespace
}  // namespace enginetest

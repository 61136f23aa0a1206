// The removal actions and the link actions on small built items.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/attach.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// The signature comes from the first two bytes. With 0xFF in the second byte it is the whole word,
// so 85 FF gives 0xFF85; otherwise only the low byte counts, so a first byte of 0x81 gives 129
// whatever follows it. Expected values are therefore either 0xFFxx or below 256. The record must
// hold at least two bytes.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Little-endian: bytes 02 00 at the offset give 2. The at() calls throw on a record that is too
// short, so a truncated record fails the test instead of being read past its end.
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

// Returns copies in stored order, so the result outlives a temporary list and at(0) is the first
// such record of the item.
std::vector<Bytes> Only(const std::vector<Bytes>& records, uint16_t signature) {
  std::vector<Bytes> out;
  for (const Bytes& r : records)
    if (Sig(r) == signature) out.push_back(r);
  return out;
}

// Joins what follows the first 8 bytes of each text record, without a separator: paragraphs "one"
// and "two" read "onetwo". Paragraph borders don't show here, so tests that care about them look
// at the records themselves. Each text record must be at least 8 bytes long.
std::string Text(const std::vector<Bytes>& records) {
  std::string out;
  for (const Bytes& r : Only(records, 0xFF85)) out.append(r.begin() + 8, r.end());
  return out;
}

bool Holds(const std::vector<Bytes>& records, uint16_t signature) { return !Only(records, signature).empty(); }

// Puts the given records between the runs "before" and "after". An expected text that still starts
// and ends with these two shows that an action did not reach beyond the records under test.
CdStream Around(std::initializer_list<Bytes> records) {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("before")};
  for (const Bytes& r : records) body.Add(r);
  return body.Add(TextRecord("after"));
}

// Group records carry at offset 4 the signature of what they wrap. A hotspot group is not
// symmetric: its BEGIN names 0xFFAD and its END names 174, so both values serve as record
// signatures and as group names.
constexpr uint16_t kBegin = 221, kEnd = 222, kHotspot = 0xFFAD, kHotspotEnd = 174;

class RemovalActions : public EngineTest {
 protected:
  // Makes a new chunk for every call, so a definition is looked up again in the item as the
  // previous action left it. The tests that remove several paragraphs in a row depend on that.
  [[nodiscard]] plat::STATUS Send(const char* definition, uint16_t code, int32_t n1 = 0) { return Run(Chunk(definition), code, n1); }
};

TEST_F(RemovalActions, RemoveInsideATableKeepsTheTablesRecords) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord());
  // Two columns give two cell records (164) between one table begin (163) and one table end (165),
  // the counts checked below.
  for (uint8_t column = 0; column < 2; ++column) {
    TableCell cell;
    cell.column = column;
    body.Add(TableCellRecord(cell)).Add(PabReferenceRecord(1)).Add(TextRecord("cell"));
  }
  body.Add(TableEndRecord()).Add(ParagraphRecord()).Add(TextRecord("y"));
  UseRecords(body);
  ASSERT_EQ(Send("Inside Table 1", kActionRemove), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(Only(stored, 163).size(), 1u);
  EXPECT_EQ(Only(stored, 164).size(), 2u);
  EXPECT_EQ(Only(stored, 165).size(), 1u);
  // Both cells hold the same word, so one search proves that neither cell kept its text, while "x"
  // from before the table must still be there.
  EXPECT_EQ(Text(stored).find("cell"), std::string::npos);
  EXPECT_NE(Text(stored).find("x"), std::string::npos);
}

TEST_F(RemovalActions, RemoveKeepsDefinitionsThatLaterParagraphsUse) {
  ParagraphDefinition second;
  second.id = 2;
  second.space_before = 7;
  CdStream body = CdStream::TextParagraphs({"x"});
  // Definition 2 is written inside the paragraph that goes, but the paragraph after it refers to
  // it as well. Dropping the definition along with its paragraph would leave that later reference
  // pointing at nothing.
  body.Add(ParagraphRecord()).Add(PabDefinitionRecord(second)).Add(PabReferenceRecord(2)).Add(TextRecord("gone"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(2)).Add(TextRecord("kept"));
  UseRecords(body);
  ASSERT_EQ(Send("Paragraph 2", kActionRemove), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(Text(stored).find("gone"), std::string::npos);
  // One pass in stored order: the flag is set by a definition (0xFF82, id at offset 4) and read at
  // each reference (131, id at offset 2). A definition that is missing fails the check, and so
  // does one that stands after its reference.
  bool defined = false;
  for (const Bytes& r : stored) {
    if (Sig(r) == 0xFF82 && Word(r, 4) == 2) defined = true;
    if (Sig(r) == 131 && Word(r, 2) == 2) {
      EXPECT_TRUE(defined) << "a reference to a definition written before it";
    }
  }
}

// Removing whole paragraphs leaves no reference standing alone before the
// next paragraph start or at the item's end, where the matcher would count it
// as a paragraph: removed twice, "Paragraph 2" takes the next paragraph.
TEST_F(RemovalActions, RemovedParagraphsLeaveNoReferenceOfTheirOwn) {
  // The removals run one after another on the same item, and text is what is left after the last
  // of them.
  struct Case {
    std::vector<const char*> removals;
    const char* text;
  };
  // Paragraphs are counted anew for each removal. Taking "Paragraph 2" twice removes "two", then
  // "three", which has moved up, and leaves "one". Taking 2 and then 1 removes "two" and "one" and
  // leaves "three".
  for (const Case& c : {Case{{"Paragraph 2", "Paragraph 2"}, "one"}, Case{{"Paragraph 3"}, "onetwo"},
                        Case{{"Paragraph 3", "Paragraph 2"}, "one"}, Case{{"Paragraph 2", "Paragraph 1"}, "three"}}) {
    SCOPED_TRACE(c.text);
    UseRecords(CdStream::TextParagraphs({"one", "two", "three"}));
    for (const char* removal : c.removals) ASSERT_EQ(Send(removal, kActionRemove), 0) << removal;
    const std::vector<Bytes> stored = StoredRecords();
    EXPECT_EQ(Text(stored), c.text);
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(stored.empty());
    EXPECT_NE(Sig(stored.back()), 131) << "a reference at the end";
    // Looks at each pair of neighbours; writing the bound as i + 1 keeps the second index inside
    // the vector. A reference (131) directly followed by a paragraph start (129) is the leftover
    // that would count as a paragraph.
    for (size_t i = 0; i + 1 < stored.size(); ++i)
      EXPECT_FALSE(Sig(stored[i]) == 131 && Sig(stored[i + 1]) == 129) << "a reference before a paragraph start at " << i;
  }
}

// A paragraph without a reference of its own keeps the definition that was
// in force before the removed paragraph ended.
TEST_F(RemovalActions, AParagraphWithoutAReferenceKeepsTheDefinitionInForce) {
  ParagraphDefinition second;
  second.id = 2;
  CdStream body = CdStream::TextParagraphs({"one"});
  body.Add(ParagraphRecord()).Add(PabDefinitionRecord(second)).Add(PabReferenceRecord(2)).Add(TextRecord("two"));
  // No reference record here: "three" is shown with definition 2 only because the paragraph before
  // it switched to that definition.
  body.Add(ParagraphRecord()).Add(TextRecord("three"));
  UseRecords(body);
  ASSERT_EQ(Send("Paragraph 2", kActionRemove), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(Text(stored), "onethree");
  // Follows the id of the latest reference, with 0 for none seen yet. When the run "three" comes
  // up the id must be 2, so a reference to 2 has to survive the removal of the paragraph that held
  // it.
  uint16_t in_force = 0;
  for (const Bytes& r : stored) {
    if (Sig(r) == 131) in_force = Word(r, 2);
    if (Sig(r) == 0xFF85 && std::string(r.begin() + 8, r.end()) == "three") {
      EXPECT_EQ(in_force, 2);
    }
  }
}

TEST_F(RemovalActions, PastAThousandRemovedDefinitionsLaterParagraphsStillFindTheirs) {
  // 1,001 definitions in the removed paragraph, each used again after it.
  constexpr uint16_t kCount = 1001;
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord());
  for (uint16_t i = 0; i < kCount; ++i) {
    ParagraphDefinition definition;
    // Ids run from 2 to 1002, which leaves 1 out of the built range.
    definition.id = uint16_t(2 + i);
    body.Add(PabDefinitionRecord(definition));
  }
  body.Add(PabReferenceRecord(2)).Add(TextRecord("gone"));
  // Steps of 200 give i = 0, 200, 400, 600, 800 and 1000, so six paragraphs refer to ids 2, 202,
  // 402, 602, 802 and 1002. The paragraph added after the loop refers to 1002 once more, which
  // makes seven references.
  for (uint16_t i = 0; i < kCount; i += 200)
    body.Add(ParagraphRecord()).Add(PabReferenceRecord(uint16_t(2 + i))).Add(TextRecord("kept"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(uint16_t(1 + kCount))).Add(TextRecord("last"));
  UseRecords(body);
  ASSERT_EQ(Send("Paragraph 2", kActionRemove), 0);
  // Collects definition ids in the order they are read, so a reference finds its id only if the
  // definition stands before it.
  std::vector<uint16_t> defined;
  int references = 0;
  for (const Bytes& r : StoredRecords()) {
    if (Sig(r) == 0xFF82) defined.push_back(Word(r, 4));
    // References to id 1 are left out of the count, as they are not to one of the definitions
    // built above.
    if (Sig(r) != 131 || Word(r, 2) == 1) continue;
    ++references;
    EXPECT_NE(std::find(defined.begin(), defined.end(), Word(r, 2)), defined.end()) << Word(r, 2);
  }
  // Seven is the number of references written after the removed paragraph. Without this bound the
  // loop would also pass if the removal had taken them all.
  EXPECT_GE(references, 7);
}

TEST_F(RemovalActions, RemoveHotspotsKeepsTheText) {
  // Mixes an action hotspot around text, a button and an inline document link in its own group.
  // Only "act" is a text run among them, so the button's label and the link's popup text do not
  // show up in the expected text.
  UseRecords(Around({BeginRecord(kHotspot), HotspotWithData(3, 0x10, CompiledFormula("1")), TextRecord("act"),
                     HotspotEndRecord(), EndRecord(kHotspotEnd), ButtonRecord("b"), BeginRecord(0xFF92),
                     InlineLinkRecord(LinkBytes(), std::string("p\0\0", 3)), EndRecord(0xFF92)}));
  ASSERT_EQ(Send("Everything", kActionRemoveHotspots), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(Text(stored), "beforeactafter");
  for (uint16_t s : {kBegin, kEnd, kHotspot, kHotspotEnd, uint16_t(0xFFAB), uint16_t(0xFF92)})
    EXPECT_FALSE(Holds(stored, s)) << s;
}

CdStream Links() {
  // Three grouped hotspots in a row: a URL link, a document link whose target is in a resource
  // record, and an action hotspot. Each has one BEGIN and one END, so the number of groups left
  // tells how many hotspots survived.
  return Around({
      BeginRecord(kHotspot), HotspotWithData(11, 0x1000, "http://u.example"), TextRecord("url"), HotspotEndRecord(),
      EndRecord(kHotspotEnd),
      BeginRecord(kHotspot), HotspotWithData(11, 0, ""), ResourceRecord(2, 2, 1, "", "", LinkBytes(), ""),
      TextRecord("doc"), HotspotEndRecord(), EndRecord(kHotspotEnd),
      BeginRecord(kHotspot), HotspotWithData(3, 0x10, CompiledFormula("1")), TextRecord("act"), HotspotEndRecord(),
      EndRecord(kHotspotEnd),
  });
}

TEST_F(RemovalActions, RemoveLinksKeepsUrlLinksWhenAskedAndActionHotspotsAlways) {
  UseRecords(Links());
  // The 1 asks for URL links to be kept. Of three hotspots only the document link goes, which
  // leaves two hotspots, two BEGINs and two ENDs, and its resource record (0xFFF6) goes with it.
  ASSERT_EQ(Send("Everything", kActionRemoveLinks, 1), 0);
  std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(Text(stored), "beforeurldocactafter");
  EXPECT_EQ(Only(stored, kHotspot).size(), 2u) << "the URL link and the action hotspot";
  EXPECT_EQ(Only(stored, kBegin).size(), 2u);
  EXPECT_EQ(Only(stored, kEnd).size(), 2u);
  EXPECT_FALSE(Holds(stored, 0xFFF6));
  // The item is built again because the first run has already taken the document link out; with 0
  // the URL link goes too and one hotspot remains.
  UseRecords(Links());
  ASSERT_EQ(Send("Everything", kActionRemoveLinks, 0), 0);
  stored = StoredRecords();
  EXPECT_EQ(Only(stored, kHotspot).size(), 1u) << "only the action hotspot";
  EXPECT_EQ(Text(stored), "beforeurldocactafter");
}

// A section: its bar, then the section's hotspot, content and end.
void AddSection(CdStream& body, const std::string& title, const std::vector<Bytes>& content, bool grouped) {
  // The bar's group is closed before the section's hotspot opens, so the two are neighbours and
  // removing a section has to find both.
  body.Add(BeginRecord(0xFFAC)).Add(SectionBarRecord(title)).Add(EndRecord(0xFFAC));
  // The group around the section's hotspot is optional, and the END further down is written under
  // the same condition, so groups stay balanced.
  if (grouped) body.Add(BeginRecord(kHotspot));
  body.Add(HotspotWithData(12, 0, ""));
  for (const Bytes& r : content) body.Add(r);
  body.Add(HotspotEndRecord());
  if (grouped) body.Add(EndRecord(kHotspotEnd));
}

TEST_F(RemovalActions, RemoveSectionsKeepsTheContentOfNestedSections) {
  for (bool grouped : {false, true}) {
    SCOPED_TRACE(grouped);
    CdStream inner;
    // The inner section gets the opposite setting, so in each round one level has a group around
    // its hotspot and the other has none. An end matched to the wrong level would show as a
    // leftover record or lost text.
    AddSection(inner, "inner", {TextRecord("deep")}, !grouped);
    std::vector<Bytes> content{TextRecord("outer")};
    // Cuts the inner stream back into single records, since AddSection takes its content as a
    // list. A record runs from its own offset to the next one's, and the last runs to the end of
    // the bytes.
    for (size_t i = 0; i < inner.RecordCount(); ++i) {
      const size_t from = inner.OffsetOf(i);
      const size_t to = i + 1 < inner.RecordCount() ? inner.OffsetOf(i + 1) : inner.Records().size();
      Bytes r(inner.Records().begin() + long(from), inner.Records().begin() + long(to));
      if (r.size() > 2 && (r.size() & 1) == 0 && r.back() == 0 && Sig(r) == 221) {}
      content.push_back(r);
    }
    CdStream body = CdStream::TextParagraphs({"top"});
    AddSection(body, "outer", content, grouped);
    body.Add(TextRecord("end"));
    UseRecords(body);
    ASSERT_EQ(Send("Everything", kActionRemoveSections), 0);
    const std::vector<Bytes> stored = StoredRecords();
    // "top", "outer", "deep" and "end" joined; the section titles are not text runs and don't
    // appear.
    EXPECT_EQ(Text(stored), "topouterdeepend");
    for (uint16_t s : {kBegin, kEnd, kHotspot, kHotspotEnd, uint16_t(0xFFAC)}) EXPECT_FALSE(Holds(stored, s)) << s;
  }
}

// A document link's or title bar's group whose END is missing, or closed
// by an END of another group: the structure goes, the text after it stays.
TEST_F(RemovalActions, AGroupWithoutItsEndTakesNoTextWithIt) {
  // The explicit length is needed: a string built from the bare literal would stop at its first
  // zero byte and lose the two empty texts.
  const Bytes link = InlineLinkRecord(LinkBytes(), std::string("p\0\0", 3));
  // The link's BEGIN has no END, and the next END in the stream belongs to the colour group after
  // it. Taking that one as the link's end would swallow "x" and "y".
  const CdStream unclosed_link = Around({BeginRecord(0xFF92), link, TextRecord("x"), BeginRecord(0xFF85),
                                         TextRecord("y"), ColourMarkerRecord(0xFF), EndRecord(0xFF85)});
  // Here the bar's group is open when the section's hotspot ends, so a search for the bar's END
  // finds none and "y" must not be lost on the way.
  const CdStream section = Around({HotspotWithData(12, 0, ""), TextRecord("x"), BeginRecord(0xFFAC), SectionBarRecord("t"),
                             TextRecord("y"), HotspotEndRecord()});
  const struct {
    const char* what;
    CdStream body;
    uint16_t code;
    const char* text;
  } cases[] = {
      {"document link, hotspots", unclosed_link, kActionRemoveHotspots, "beforexyafter"},
      {"document link, links", unclosed_link, kActionRemoveLinks, "beforexyafter"},
      {"title bar, hotspots", Around({BeginRecord(0xFFAC), SectionBarRecord("t"), TextRecord("x")}),
       kActionRemoveHotspots, "beforexafter"},
      {"title bar, sections", Around({BeginRecord(0xFFAC), SectionBarRecord("t"), TextRecord("x")}),
       kActionRemoveSections, "beforexafter"},
      {"title bar inside a section", section, kActionRemoveSections, "beforexyafter"},
      {"document link inside a link",
       Around({BeginRecord(kHotspot), HotspotWithData(11, 0x1000, "http://u.example"), BeginRecord(0xFF92), link,
               TextRecord("x"), HotspotEndRecord(), EndRecord(kHotspotEnd)}),
       kActionRemoveLinks, "beforexafter"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    UseRecords(k.body);
    ASSERT_EQ(Send("Everything", k.code), 0);
    const std::vector<Bytes> stored = StoredRecords();
    EXPECT_EQ(Text(stored), k.text);
    for (uint16_t s : {uint16_t(0xFF92), uint16_t(0xFFAC), kHotspot, kHotspotEnd}) EXPECT_FALSE(Holds(stored, s)) << s;
    // The colour group is not what these actions remove, so a BEGIN may stay only if it names
    // 0xFF85; the other bodies should have none left.
    for (const Bytes& r : Only(stored, kBegin)) EXPECT_EQ(Word(r, 4), 0xFF85);
  }
}

TEST_F(RemovalActions, MarksOfAFailedRemovalDoNotReachTheNextAction) {
  UseRecords(Links());
  // The marks below are set on the loaded records, so these have to stay in memory from the locate
  // run to the removal.
  item_->CacheRecords = 1;
  KavelRTChunk* chunk = Chunk("Everything");
  ASSERT_EQ(Run(chunk, kActionLocate), 0);
  // A mark left on a loaded record by a walk that did not finish.
  for (cdrecord_info* n = item_->Backend->records->first_record; n; n = n->next) n->flags |= kNodeMarked;
  // The body has no sections, so this action has nothing of its own to remove. Every record
  // carries the mark, though, so trusting old marks would empty the item.
  ASSERT_EQ(Run(chunk, kActionRemoveSections), 0);
  EXPECT_EQ(Text(LoadedRecords()), "beforeurldocactafter");
}

// Remove takes away the files its window's hotspots name; a later part of
// the stored item that cannot be walked as rich text does not undo the
// removal of the records.
TEST_F(RemovalActions, RemoveGoesOnWhenTheWalkOverTheStoredItemFails) {
  // The file name is stored with its terminating zero, which the appended character supplies.
  const CdStream body = Around({HotspotWithData(4, 0, std::string("a.txt") + '\0'), TextRecord("in"),
                                HotspotEndRecord()});
  // Has the same item name as the first part, so both belong to one stored rich text item and a
  // walk over it meets this part after the hotspot.
  testsupport::ItemSpec tail = testsupport::CompositeItem("Body", CdStream{TextRecord("tail")});
  tail.type = plat::TYPE_TEXT;  // loads as records, cannot be walked as rich text
  UseItems({testsupport::CompositeItem("Body", body), tail});
  ASSERT_EQ(plat::AttachBytes(note_, "x", 1, "a.txt", 0), 0);
  const Located everything = Locate("Everything");
  ASSERT_EQ(everything.status, 0);
  ASSERT_GT(everything.first, 0u);
  KavelRTChunk* chunk = Chunk("Everything");
  // Remove reads its window from the session globals, so the located record range has to be put
  // there before the run.
  session_.Globals->TargetFirstRecord = everything.first;
  session_.Globals->TargetLastRecord = everything.last;
  ASSERT_EQ(Run(chunk, kActionRemove), 0);
  plat::AttachmentInfo info;
  // A status other than 0 means that the attachment was not found.
  EXPECT_NE(plat::AttachmentFind(note_, "a.txt", &info), 0) << "the file went";
  EXPECT_FALSE(Holds(StoredRecords(), kHotspot)) << "and so did its hotspot";
}

// A Remove that fails leaves the item as it was, hotspots and all: their
// files stay too, whichever allocation ran short.
TEST_F(RemovalActions, AFailedRemoveKeepsTheFilesOfTheHotspotsItKept) {
  const CdStream body = Around({HotspotWithData(4, 0, std::string("a.txt") + '\0'), TextRecord("in"),
                                HotspotEndRecord()});
  // Each round needs a new body and a new attachment, because a run that succeeds takes both away.
  // Returning the chunk keeps this setup outside the counted and failing part.
  const auto remove = [&]() {
    UseRecords(body);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this lambda returns a
    // chunk.
    EXPECT_EQ(plat::AttachBytes(note_, "x", 1, "a.txt", 0), 0);
    const Located everything = Locate("Everything");
    session_.Globals->TargetFirstRecord = everything.first;
    session_.Globals->TargetLastRecord = everything.last;
    return Chunk("Everything");
  };
  KavelRTChunk* chunk = remove();
  // A first run without failures counts the allocations of Remove alone; that count is the bound
  // of the loop, so each of them fails once.
  plat::CountAllocations();
  ASSERT_EQ(Run(chunk, kActionRemove), 0);
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  for (uint64_t n = 0; n < count; ++n) {
    chunk = remove();
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const plat::STATUS status = Run(chunk, kActionRemove);
    // Has to come before the checks, which call into the platform themselves and must not hit the
    // armed failure.
    plat::DisarmAllocFailure();
    plat::AttachmentInfo info;
    const bool file_stays = plat::AttachmentFind(note_, "a.txt", &info) == 0;
    // Accepts both outcomes: file and hotspot are either both there or both gone. Only a mismatch
    // is an error, so the status is printed but not tested.
    EXPECT_EQ(file_stays, Holds(StoredRecords(), kHotspot)) << "allocation " << n << ", status " << status;
  }
}

// Remove takes away only the files and objects that nothing left behind
// names: not one that another hotspot of the item or another rich text item
// of the note still shows, nor one whose name a removed pop-up merely holds;
// the window is counted in the loaded records, also while they hold an edit
// the note does not yet hold.
TEST_F(RemovalActions, RemoveKeepsTheFilesThatSomethingStillNames) {
  const std::string file = std::string("a.txt") + '\0';
  const CdStream shown = Around({HotspotWithData(4, 0, file), TextRecord("in"), HotspotEndRecord()});
  CdStream twice = shown;
  // The second hotspot stands in a paragraph of its own, outside the "Paragraph 1" that is
  // removed, and goes on showing the file.
  twice.Add(ParagraphRecord()).Add(HotspotWithData(4, 0, file)).Add(TextRecord("again")).Add(HotspotEndRecord());
  // The same bytes as in the file hotspot, but under type 1 they are the pop-up's text and not a
  // reference to the attachment.
  const CdStream popup = Around({HotspotWithData(1, 0, file), TextRecord("in"), HotspotEndRecord()});
  const struct {
    const char* name;
    CdStream body;
    bool other_item;         // a second rich text item shows the same file
    bool cached_insert;      // a run inserted before "Text 1", not yet stored
    const char* definition;  // what Remove takes
    bool file_stays;
  } cases[] = {
      {"the only hotspot that shows it", shown, false, false, "Paragraph 1", false},
      {"another hotspot of the item shows it", twice, false, false, "Paragraph 1", true},
      {"another item of the note shows it", shown, true, false, "Paragraph 1", true},
      {"a pop-up holds its name", popup, false, false, "Paragraph 1", true},
      {"the loaded records hold a run the note does not", shown, false, true, "Text 2", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<ItemSpec> items = {CompositeItem("Body", k.body)};
    if (k.other_item) items.push_back(CompositeItem("Copy", k.body));
    UseItems(items);
    ASSERT_EQ(plat::AttachBytes(note_, "x", 1, "a.txt", 0), 0);
    // Inserting "new" first makes "before" the second text and pushes it one record on, to the
    // place where the stored item has its hotspot. A window counted in the stored records would
    // hit that hotspot and take the file.
    if (k.cached_insert) {
      item_->CacheRecords = 1;
      KavelRTChunk* first = Chunk("Text 1");
      first->AppendFlag = 0;
      ASSERT_EQ(RunNumbers(first, kActionAppendText, 0, 3, const_cast<char*>("new")), 0);
    }
    const Located target = Locate(k.definition);
    ASSERT_GT(target.first, 0u);
    session_.Globals->TargetFirstRecord = target.first;
    session_.Globals->TargetLastRecord = target.last;
    ASSERT_EQ(Send(k.definition, kActionRemove), 0);
    plat::AttachmentInfo info;
    EXPECT_EQ(plat::AttachmentFind(note_, "a.txt", &info) == 0, k.file_stays);
  }
}

class LinkActions : public EngineTest {
 protected:
  // The number carries two things: below 10 it is a slot for a new value, and with 10 added the
  // same slot for a value to match. So 10 + kDoclinkComment sets the comment to look for. The text
  // pointers are stored as they are, so the strings must live until the run is over.
  void Request(std::initializer_list<std::pair<int, const char*>> texts) {
    DoclinkChange& r = session_.Globals->doclink_change;
    // Clears the texts of an earlier request; the marks then all start as 'N', and only the slots
    // passed in become 'Y'.
    r = DoclinkChange{};
    std::memset(r.new_marks, 'N', 6);
    std::memset(r.match_marks, 'N', 6);
    for (const auto& [which, text] : texts) {
      const bool match = which >= 10;
      const int slot = which % 10;
      (match ? r.match_marks : r.new_marks)[slot] = 'Y';
      // Slots other than comment and server hint end up at the anchor, so view and note ids cannot
      // be set through here; the test for them writes to the request directly.
      const char** target = slot == kDoclinkComment  ? (match ? &r.match_comment : &r.new_comment)
                            : slot == kDoclinkServerHint ? (match ? &r.match_server_hint : &r.new_server_hint)
                                                         : (match ? &r.match_anchor : &r.new_anchor);
      *target = text;
    }
  }
};

TEST_F(LinkActions, ChangeDoclinksWithoutMarksConvertsToTheInlineForm) {
  // The link record holds index 0 and its texts, and the target comes from the first entry of the
  // link table, LinkBytes(3).
  UseItems({CompositeItem("Body", Around({BeginRecord(0xFF91), IndexedLinkRecord(0, std::string("pop\0hint\0anc\0", 13)),
                                          EndRecord(0xFF91), ResourceRecord(0, 2, 1, "srv", "tip", {0, 0}, "main")})),
            LinkTableItem({LinkBytes(3)})});
  Request({});
  ASSERT_EQ(Run(Chunk("Everything"), kActionChangeDoclinks), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_FALSE(Holds(stored, 0xFF91));
  for (const Bytes& r : Only(stored, kBegin)) EXPECT_NE(Word(r, 4), 0xFF91);
  const Bytes link = Only(stored, 0xFF92).at(0);
  // The converted record has a 4-byte head, the 40 bytes of the link at 4 to 43, and the 13 bytes
  // of texts from 44 on, unchanged.
  EXPECT_EQ(Bytes(link.begin() + 4, link.begin() + 44), LinkBytes(3));
  EXPECT_EQ(std::string(link.begin() + 44, link.begin() + 57), std::string("pop\0hint\0anc\0", 13));
  const Bytes resource = Only(stored, 0xFFF6).at(0);
  EXPECT_EQ(resource[4] & 2, 2) << "the link is in the record now";
  EXPECT_EQ(std::string(resource.begin() + 26, resource.begin() + 32), "srvtip");
  // The 40 bytes of the link go in between the hint and the anchor: "srvtip" ends at 32, the link
  // fills 32 to 71, and "main" follows at 72.
  EXPECT_EQ(Bytes(resource.begin() + 32, resource.begin() + 72), LinkBytes(3));
  EXPECT_EQ(std::string(resource.begin() + 72, resource.begin() + 76), "main");
}

// A document link's BEGIN and END name the form their link ends in: an
// indexed link that stays (no match, an index the table lacks) keeps its
// wrappers as they are, while the group of a link that changes is renamed.
TEST_F(LinkActions, ChangeDoclinksRenamesOnlyTheGroupsOfLinksItConverts) {
  const auto group = [](uint16_t index, const char* popup) {
    return std::vector<Bytes>{BeginRecord(0xFF91), IndexedLinkRecord(index, std::string(popup) + std::string("\0h\0a\0", 5)),
                              EndRecord(0xFF91)};
  };
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1)};
  // Only the first group converts. The second has the popup "two" and does not match; the third
  // matches, but its index 7 is beyond the table's single entry.
  for (const auto& g : {group(0, "one"), group(0, "two"), group(7, "one")})
    for (const Bytes& r : g) body.Add(r);
  UseItems({CompositeItem("Body", body), LinkTableItem({LinkBytes(3)})});
  Request({{10 + kDoclinkComment, "one"}});
  ASSERT_EQ(Run(Chunk("Everything"), kActionChangeDoclinks), 0);
  // Three values per group, in stored order, so a wrapper renamed without its link, or a link
  // without its wrapper, shows up as a mixed triple.
  std::vector<uint16_t> forms;  // every group's BEGIN, link and END
  for (const Bytes& r : StoredRecords())
    if (Sig(r) == kBegin || Sig(r) == kEnd) forms.push_back(Word(r, 4));
    else if (Sig(r) == 0xFF91 || Sig(r) == 0xFF92) forms.push_back(Sig(r));
  EXPECT_EQ(forms, (std::vector<uint16_t>{0xFF92, 0xFF92, 0xFF92, 0xFF91, 0xFF91, 0xFF91, 0xFF91, 0xFF91, 0xFF91}));
}

TEST_F(LinkActions, MatchesAndChanges) {
  const std::string texts("Pop\0Hint\0Anc\0", 13);
  // The comment is compared with case ("pop" does not match "Pop"), while server hint and anchor
  // ignore it. The whole text has to match: "an" is not enough for "Anc".
  const struct {
    int which;
    const char* value;
    bool changes;
  } matches[] = {
      {10 + kDoclinkComment, "Pop", true},   {10 + kDoclinkComment, "pop", false},
      {10 + kDoclinkServerHint, "HINT", true}, {10 + kDoclinkAnchor, "anc", true},
      {10 + kDoclinkAnchor, "an", false},
  };
  for (const auto& m : matches) {
    SCOPED_TRACE(m.value);
    UseRecords(Around({InlineLinkRecord(LinkBytes(), texts)}));
    // A single space as the new comment serves as a marker: the texts start at byte 44, which then
    // holds a space if the link matched and still 'P' if not.
    Request({{m.which, m.value}, {kDoclinkComment, " "}});
    ASSERT_EQ(Run(Chunk("Everything"), kActionChangeDoclinks), 0);
    const Bytes link = Only(StoredRecords(), 0xFF92).at(0);
    EXPECT_EQ(link[44] == ' ', m.changes);
  }
}

TEST_F(LinkActions, ViewAndNoteIdsSetTheLinkClass) {
  const struct {
    uint16_t before;
    int mark;
    bool zero;
    // The class depends on which id is set and whether it is zero: a view id turns 5 into 2 and a
    // zero one turns 2 back into 5; a note id turns 2 into 1 and a zero one turns 1 into 2.
    uint16_t after;
  } cases[] = {{5, kDoclinkView, false, 2}, {1, kDoclinkNote, true, 2}, {2, kDoclinkNote, false, 1},
               {2, kDoclinkView, true, 5}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.before);
    UseItems({CompositeItem("Body", Around({ResourceRecord(0, 2, k.before, "", "", {0, 0}, "")})),
              LinkTableItem({LinkBytes()})});
    Request({});
    DoclinkChange& r = session_.Globals->doclink_change;
    r.new_marks[k.mark] = 'Y';
    plat::UNIVERSALNOTEID id{};
    // One non-zero field is enough to make the id count as set.
    if (!k.zero) id.File.Innards[0] = 7;
    (k.mark == kDoclinkView ? r.new_view : r.new_note) = id;
    ASSERT_EQ(Run(Chunk("Everything"), kActionChangeDoclinks), 0);
    EXPECT_EQ(Word(Only(StoredRecords(), 0xFFF6).at(0), 10), k.after);
  }
}

TEST_F(LinkActions, TheItemRepairAppliesNoStaleRequest) {
  UseItems({CompositeItem("Body", Around({IndexedLinkRecord(0, std::string("pop\0\0", 5)),
                                          InlineLinkRecord(LinkBytes(2), std::string("old\0\0", 5))})),
            LinkTableItem({LinkBytes()})});
  // A new comment without a match condition would apply to every link, so if the request were
  // used, both links would show it.
  Request({{kDoclinkComment, "stale"}});
  // With 2828 as the number the action still converts the indexed link to the inline form, which
  // is why two inline links are expected, but it leaves the request alone.
  ASSERT_EQ(Run(Chunk("Everything"), kActionChangeDoclinks, 2828), 0);
  const std::vector<Bytes> links = Only(StoredRecords(), 0xFF92);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(std::string(links[0].begin() + 44, links[0].begin() + 47), "pop");
  EXPECT_EQ(std::string(links[1].begin() + 44, links[1].begin() + 47), "old");
}

TEST_F(LinkActions, LinkByDataMakesEveryMatchALink) {
  UseRecords(CdStream::TextParagraphs({"pat pat"}));
  KavelRTChunk* chunk = Chunk("Everything");
  chunk->EventRetString[0] = strdup("0123456789ABCDEF");
  // Kind 3 keeps the matched text inside the link, so the item's text reads the same afterwards.
  chunk->LinkKind = 3;
  ASSERT_EQ(ProcessRichTextAction(chunk, note_, name_.c_str(), kActionLinkByData, 0, 3, 0, 0, nullptr,
                                  const_cast<char*>("pat"), nullptr, nullptr, nullptr),
            0);
  std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(Only(stored, 0xFF92).size(), 2u);
  EXPECT_EQ(Text(stored), "pat pat");
  std::vector<std::string> runs;
  for (const Bytes& r : Only(stored, 0xFF85)) runs.emplace_back(r.begin() + 8, r.end());
  // The single run is split at the borders of each match, so that each link wraps exactly "pat"
  // and the space between stays outside.
  EXPECT_EQ(runs, (std::vector<std::string>{"pat", " ", "pat"}));
  // Text inside a link stays as it is.
  const size_t count = stored.size();
  chunk = Chunk("Everything");
  chunk->EventRetString[0] = strdup("0123456789ABCDEF");
  chunk->LinkKind = 3;
  ASSERT_EQ(ProcessRichTextAction(chunk, note_, name_.c_str(), kActionLinkByData, 0, 3, 0, 0, nullptr,
                                  const_cast<char*>("pat"), nullptr, nullptr, nullptr),
            0);
  // Both matches are already inside links, so the second run must add no record.
  EXPECT_EQ(StoredRecords().size(), count);
  // Without a link target the walk stops and the item stays.
  chunk = Chunk("Everything");
  UseRecords(CdStream::TextParagraphs({"pat"}));
  chunk = Chunk("Everything");
  // Compares whole records and not just text, so a run split before the walk stopped would be
  // noticed too.
  const std::vector<Bytes> before = StoredRecords();
  EXPECT_NE(ProcessRichTextAction(chunk, note_, name_.c_str(), kActionLinkByData, 0, 3, 0, 0, nullptr,
                                  const_cast<char*>("pat"), nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(StoredRecords(), before);
}

// A document link target with a link kind that names neither a link with
// its text nor a link alone is refused: the matched text is not dropped for
// a link whose hotspot would have an end and no begin.
TEST_F(LinkActions, LinkByDataRefusesAKindThatNamesNoLink) {
  for (uint16_t kind : {0, 2, 5}) {
    SCOPED_TRACE(kind);
    UseRecords(CdStream::TextParagraphs({"a pat b"}));
    KavelRTChunk* chunk = Chunk("Everything");
    chunk->EventRetString[0] = strdup("0123456789ABCDEF");
    chunk->LinkKind = kind;
    const std::vector<Bytes> before = StoredRecords();
    EXPECT_EQ(ProcessRichTextAction(chunk, note_, name_.c_str(), kActionLinkByData, 0, 3, 0, 0, nullptr,
                                    const_cast<char*>("pat"), nullptr, nullptr, nullptr),
              kStatusBadArgument);
    EXPECT_EQ(StoredRecords(), before);
  }
}

TEST_F(LinkActions, MakeLinkDropsTheColourWrappersOfTheText) {
  // The text sits in a colour group, whose BEGIN, marker and END have to go when the link takes
  // the text over.
  UseRecords(Around({BeginRecord(0xFF85), TextRecord("red"), ColourMarkerRecord(0xFF), EndRecord(0xFF85)}));
  KavelRTChunk* chunk = Chunk("Everything");
  chunk->EventRetString[0] = strdup("0123456789ABCDEF");
  chunk->LinkKind = 3;
  ASSERT_EQ(Run(chunk, kActionMakeLink), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_FALSE(Holds(stored, 210));
  // The group has to be recognised by the word in its BEGIN: text runs themselves carry the
  // signature 0xFF85, so looking for that signature would find the kept text.
  for (const Bytes& r : Only(stored, kBegin)) EXPECT_NE(Word(r, 4), 0xFF85);
  EXPECT_TRUE(Holds(stored, 0xFF92));
  EXPECT_EQ(Text(stored), "beforeredafter");
}

}  // namespace
}  // namespace enginetest

// The editing actions of fonts, paragraphs and replacement on small built
// items: which records they change, how, and that a failed edit leaves the
// stored item as it was.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "format/statuses.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Takes the low byte alone unless the second byte is 0xFF, so short records compare equal whatever
// their second byte holds: bytes 85 FF give 0xFF85, while a first byte of 131 gives 131. Needs a
// record of at least two bytes.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Low byte first, and the shift binds tighter than the "or": bytes 5A 00 give 90. Going through
// at() makes a record that is too short throw instead of being read past its end.
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }
// Low word first. The high word is widened before the shift, so a top bit set there can't run into
// a sign bit. Bytes 01 01 00 0A give 0x0A000101.
uint32_t Dword(const Bytes& r, size_t at) { return Word(r, at) | uint32_t(Word(r, at + 2)) << 16; }

std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

// Keeps the stored order, which the tests rely on when they take at(0) as the first such record
// and back() as the last one written.
std::vector<Bytes> Only(const std::vector<Bytes>& records, uint16_t signature) {
  std::vector<Bytes> out;
  for (const Bytes& r : records)
    if (Sig(r) == signature) out.push_back(r);
  return out;
}

std::vector<std::string> Texts(const std::vector<Bytes>& records) {
  std::vector<std::string> out;
  // A text record's characters start at byte 8 and run to the record's end.
  for (const Bytes& r : Only(records, 0xFF85)) out.emplace_back(r.begin() + 8, r.end());
  return out;
}

// Puts the records inside a paragraph that already has a definition and a reference, with text on
// both sides, so the records under test are neither first nor last in the item.
CdStream Around(std::initializer_list<Bytes> records) {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("before")};
  for (const Bytes& r : records) body.Add(r);
  return body.Add(TextRecord("after"));
}

class EditActions : public EngineTest {
 protected:
  // What n1 to n3 and the two texts mean depends on the action: a font change reads n1 as "include
  // buttons and bars" and t2 as the font to match, while a replacement uses them for lengths,
  // scope and texts.
  [[nodiscard]] plat::STATUS Send(const char* definition, uint16_t code, int32_t n1, int32_t n2, int32_t n3, const char* t1,
                    const char* t2) {
    return ProcessRichTextAction(Chunk(definition), note_, name_.c_str(), code, n1, n2, n3, 0, const_cast<char*>(t1),
                                 const_cast<char*>(t2), nullptr, nullptr, nullptr);
  }
  // The new text and its length go before the target and its length, the reverse of this helper's
  // own parameters. Replacing "a" with "xyz" sends n1 = 3, n2 = 1, t1 = "xyz", t2 = "a".
  [[nodiscard]] plat::STATUS Replace(const char* definition, const char* target, const char* with, uint32_t scope) {
    return Send(definition, kActionReplaceText, int32_t(std::strlen(with)), int32_t(std::strlen(target)),
                int32_t(scope), with, target);
  }
};

TEST_F(EditActions, ChangeFontLeavesButtonsAndSectionBarsAloneUnlessAskedAndMatching) {
  const uint32_t plain = 0x0A000001;  // face 1, 10 points
  // The plain font with 0x100 added, the one bit "+BOLD" is expected to change.
  const uint32_t bold = 0x0A000101;
  const struct {
    int32_t include;
    // Null matches any font. The stored font is not bold, so "+BOLD" as a filter rejects it and
    // "-BOLD" accepts it.
    const char* match;
    bool button_changes;
  } cases[] = {{0, nullptr, false}, {1, nullptr, true}, {1, "+BOLD", false}, {1, "-BOLD", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.include) + (k.match ? k.match : ""));
    UseRecords(Around({ButtonRecord("Go", plain), SectionBarRecord("Title", plain)}));
    ASSERT_EQ(Send("Everything", kActionChangeFont, k.include, 0, 0, "+BOLD", k.match), 0);
    const std::vector<Bytes> stored = StoredRecords();
    // The font sits at byte 12 of a button record but at byte 8 of a section bar, hence the
    // different offsets in the two checks.
    EXPECT_EQ(Dword(Only(stored, 0xFFAB).at(0), 12), k.button_changes ? bold : plain);
    EXPECT_EQ(Dword(Only(stored, 0xFFAC).at(0), 8), k.button_changes ? bold : plain);
    EXPECT_EQ(Only(stored, 210).size(), 0u) << "no colour, no marker";
  }
}

TEST_F(EditActions, AColouredButtonFontGoesIntoAColourMarkerGroup) {
  UseRecords(Around({ButtonRecord("Go")}));
  ASSERT_EQ(Send("Everything", kActionChangeFont, 1, 0, 0, "#FF8000", nullptr), 0);
  std::vector<Bytes> stored = StoredRecords();
  std::vector<uint16_t> sigs = Signatures(stored);
  auto at = std::find(sigs.begin(), sigs.end(), uint16_t(0xFFAB)) - sigs.begin();
  ASSERT_GE(at, 1);
  // Also covers a button that was not found: the index is then the size of the list, and size + 2
  // can't be below the size. The checks on the neighbours below would otherwise read outside the
  // list.
  ASSERT_LT(size_t(at + 2), sigs.size());
  EXPECT_EQ(sigs[at - 1], 221);
  // The begin record names the signature of the record it encloses, here the button's.
  EXPECT_EQ(Word(stored[at - 1], 4), 0xFFAB);
  EXPECT_EQ(sigs[at + 1], 210);
  // Red FF, green 80 and blue 00 are stored in that order, so a low-byte-first read gives
  // 0x0080FF. The mask drops the fourth byte, which is not part of the colour.
  EXPECT_EQ(Dword(stored[at + 1], 4) & 0xFFFFFF, 0x0080FFu) << "red in the low byte";
  EXPECT_EQ(sigs[at + 2], 222);
  const size_t count = stored.size();
  // Already in a group: changed in place, no second group, and the group's
  // colour marker takes the new colour.
  ASSERT_EQ(Send("Everything", kActionChangeFont, 1, 0, 0, "#0000FF", nullptr), 0);
  stored = StoredRecords();
  EXPECT_EQ(stored.size(), count);
  // The same signatures in the same order also mean that the index of the button found before the
  // second change still holds for the check below.
  EXPECT_EQ(Signatures(stored), sigs);
  EXPECT_EQ(Dword(stored[at + 1], 4) & 0xFFFFFF, 0xFF0000u) << "blue in the high byte";
}

// A button standing in a group of its own without a colour marker gets one
// inside that group.
TEST_F(EditActions, AColouredButtonInAGroupWithoutAMarkerGetsOneInThatGroup) {
  UseRecords(Around({BeginRecord(0xFFAB), ButtonRecord("Go"), EndRecord(0xFFAB)}));
  ASSERT_EQ(Send("Everything", kActionChangeFont, 1, 0, 0, "#FF8000", nullptr), 0);
  const std::vector<Bytes> stored = StoredRecords();
  const std::vector<uint16_t> sigs = Signatures(stored);
  const auto at = std::find(sigs.begin(), sigs.end(), uint16_t(0xFFAB)) - sigs.begin();
  ASSERT_GE(at, 1);
  ASSERT_LT(size_t(at + 2), sigs.size());
  EXPECT_EQ(sigs[at - 1], 221);
  ASSERT_EQ(sigs[at + 1], 210);
  EXPECT_EQ(Dword(stored[at + 1], 4) & 0xFFFFFF, 0x0080FFu);
  EXPECT_EQ(sigs[at + 2], 222);
  // Begin and end records must still pair up over the whole item. The checks above look only next
  // to the button and would miss a begin or end left over elsewhere.
  EXPECT_EQ(std::count(sigs.begin(), sigs.end(), uint16_t(221)), std::count(sigs.begin(), sigs.end(), uint16_t(222)));
}

TEST_F(EditActions, ChangeParagraphOnEverythingChangesDefinitionsInPlace) {
  UseRecords(CdStream::TextParagraphs({"one", "two"}));
  ASSERT_EQ(Send("Everything", kActionChangeParagraph, 0, 0, 0, "Justify=Center", nullptr), 0);
  const std::vector<Bytes> stored = StoredRecords();
  const std::vector<Bytes> definitions = Only(stored, 0xFF82);
  // Every paragraph using the definition is in the target, so no old form has to be kept and there
  // is still just one definition.
  ASSERT_EQ(definitions.size(), 1u);
  EXPECT_EQ(Word(definitions[0], 4), 1) << "its own ID";
  EXPECT_EQ(Word(definitions[0], 2), 90);
  // The references stay as they were; both paragraphs become centred through the one definition
  // they share.
  for (const Bytes& r : Only(stored, 131)) EXPECT_EQ(Word(r, 2), 1);
  EXPECT_EQ(Word(definitions[0], 6), 3) << "centred";
}

TEST_F(EditActions, ChangeParagraphOnAPartGivesNewIdsAndKeepsTheOldDefinitionForLaterParagraphs) {
  CdStream body;
  // All three paragraphs share definition 1 and only the second is the target, so changing that
  // definition in place would alter the first or third as well.
  body.Add(PabDefinitionRecord({})).Add(PabReferenceRecord(1)).Add(TextRecord("one"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("two"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("three"));
  UseRecords(body);
  ASSERT_EQ(Send("Paragraph 2", kActionChangeParagraph, 0, 0, 0, "Justify=Center", nullptr), 0);
  const std::vector<Bytes> stored = StoredRecords();
  // Every paragraph's reference points at a definition written before it,
  // and paragraph 3 at one equal to the original.
  std::vector<std::pair<uint16_t, Bytes>> in_force;
  std::vector<uint16_t> references;
  Bytes third_definition;
  for (const Bytes& r : stored) {
    // Definitions are collected as they are met, so a reference is only checked against those
    // written before it. One ID may appear more than once.
    if (Sig(r) == 0xFF82) in_force.emplace_back(Word(r, 4), r);
    if (Sig(r) == 131) {
      const uint16_t id = Word(r, 2);
      references.push_back(id);
      bool found = false;
      // Searched from the back because a later definition replaces an earlier one with the same
      // ID.
      for (auto it = in_force.rbegin(); it != in_force.rend(); ++it)
        if (it->first == id) {
          found = true;
          // Overwritten at each reference, so after the loop it holds the definition of the last
          // one. The count of three asserted below makes that paragraph 3.
          third_definition = it->second;
          break;
        }
      EXPECT_TRUE(found) << id;
    }
  }
  ASSERT_EQ(references.size(), 3u);
  EXPECT_EQ(references[0], 1);
  EXPECT_NE(references[1], 1) << "the changed paragraph has an ID of its own";
  EXPECT_EQ(references[2], 1);
  Bytes original = PabDefinitionRecord({});
  // Guards the comparison below, which walks the whole length of the original and would run past
  // the end of a shorter record.
  ASSERT_GE(third_definition.size(), original.size());
  // Starts at byte 6, after the signature, the word at 2 and the ID at 4, so only the formatting
  // is compared.
  EXPECT_TRUE(std::equal(original.begin() + 6, original.end(), third_definition.begin() + 6))
      << "paragraph 3 keeps its look";
}

// Each paragraph's justification, from the definition its reference names:
// the last one of that ID before it.
std::vector<uint16_t> JustificationInForce(const std::vector<Bytes>& records) {
  // Kept in the order written, with repeated IDs. Definition 1 left aligned (0), a reference to 1,
  // definition 1 centred (3) and another reference to 1 give {0, 3}.
  std::vector<std::pair<uint16_t, uint16_t>> in_force;  // ID, justification
  std::vector<uint16_t> out;
  for (const Bytes& r : records) {
    if (Sig(r) == 0xFF82) in_force.emplace_back(Word(r, 4), Word(r, 6));
    if (Sig(r) != 131) continue;
    const uint16_t id = Word(r, 2);
    auto it = std::find_if(in_force.rbegin(), in_force.rend(), [id](const auto& d) { return d.first == id; });
    // A reference without an earlier definition yields 0xFFFF, which differs from the 0 and 3 the
    // caller expects, so a dangling reference shows up as a mismatch.
    out.push_back(it == in_force.rend() ? uint16_t(0xFFFF) : it->second);
  }
  return out;
}

// Paragraphs that each name a definition of their own: every one after the
// first gets a new ID and its old form is kept, however many there are; when
// the new IDs would pass the largest paragraph ID the change fails and the
// item stays as it was.
TEST_F(EditActions, ChangeParagraphAfterTheFirstChangesEveryParagraphOrNone) {
  struct Case {
    // The first four counts lie on both sides of 1000, so a change that stopped after about a
    // thousand definitions would leave later paragraphs uncentred and fail the comparison.
    uint16_t paragraphs;
    uint16_t first_id;
    plat::STATUS status;
  } cases[] = {{999, 1, 0}, {1000, 1, 0}, {1001, 1, 0}, {1005, 1, 0}, {600, 65000, kStatusListFull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraphs);
    CdStream body;
    for (uint16_t i = 0; i < c.paragraphs; ++i) {
      if (i) body.Add(ParagraphRecord());
      // In the last case the sum passes 65535 and wraps: i = 535 gives 65535, i = 536 gives 0, and
      // the last paragraph gets 63. The 600 IDs are still all different.
      const uint16_t id = uint16_t(c.first_id + i);
      body.Add(PabDefinitionRecord({.id = id})).Add(PabReferenceRecord(id)).Add(TextRecord("p" + std::to_string(i)));
    }
    UseItems(CompositeItems("Body", body, 40000));
    const std::vector<Bytes> before = StoredRecords();
    ASSERT_EQ(Send("After Paragraph 1", kActionChangeParagraph, 0, 0, 0, "Justify=Center", nullptr), c.status);
    const std::vector<Bytes> stored = StoredRecords();
    if (c.status) {
      EXPECT_EQ(stored, before) << "a failed change leaves the item as it was";
      continue;
    }
    std::vector<uint16_t> expected(c.paragraphs, 3);
    // Paragraph 1 lies outside "After Paragraph 1" and keeps justification 0. For 999 paragraphs
    // the list is one 0 followed by 998 threes.
    expected[0] = 0;
    EXPECT_EQ(JustificationInForce(stored), expected);
    // No run of text may be lost or doubled while definitions are written between the paragraphs.
    EXPECT_EQ(Texts(stored).size(), size_t(c.paragraphs));
  }
}

// An item whose paragraph definitions already reach the last ID: every
// action that writes a definition under a new ID fails and leaves the item
// as it was, rather than give the new definition an ID running round to 0
// or onto one in use.
TEST_F(EditActions, ANewParagraphDefinitionPastTheLastIdFailsAndLeavesTheItem) {
  constexpr uint16_t kLast = 65535;
  // The merged cell's own ID (the last definition's ID, plus its column
  // counted from 1, plus 1000) runs round to 0, which sends it to the ID
  // after the largest.
  constexpr uint16_t kCellId = 64535;
  CdStream body;
  body.Add(PabDefinitionRecord({.id = kLast})).Add(PabReferenceRecord(kLast)).Add(TextRecord("one"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(kLast)).Add(TextRecord("two"));
  // The lower ID is defined last on purpose: the last definition is 64535 while the highest ID in
  // use is already 65535. For column 1 the sum is 64535 + 1 + 1000 = 65536, which is 0 in 16 bits.
  body.Add(PabDefinitionRecord({.id = kCellId})).Add(ParagraphRecord()).Add(TableBeginRecord());
  for (uint8_t row = 0; row < 2; ++row)
    for (uint8_t column = 0; column < 2; ++column) {
      TableCell cell;
      cell.row = row;
      cell.column = column;
      body.Add(TableCellRecord(cell)).Add(PabReferenceRecord(kCellId)).Add(TextRecord("c"));
    }
  body.Add(TableEndRecord()).Add(ParagraphRecord()).Add(PabReferenceRecord(kLast)).Add(TextRecord("three"));
  const struct {
    const char* action;
    // The actions report failure in different ways, some by a false result with the reason in the
    // chunk's Status, others by returning the status. Each lambda turns its own way into one
    // status.
    std::function<plat::STATUS()> run;
  } cases[] = {
      {"AppendParagraph", [&] {
         KavelRTChunk* chunk = Chunk("Text 2");
         return chunk->AppendParagraph("", nullptr, nullptr, 0) ? plat::STATUS(0) : chunk->Status;
       }},
      {"AppendPageBreak", [&] { return plat::STATUS(Chunk("Text 2")->AppendPageBreak()); }},
      {"MergeCells", [&] {
         KavelRTChunk* chunk = Chunk("Table 1");
         return chunk->MergeCells(1, 1, 2, 2) ? plat::STATUS(0) : chunk->Status;
       }},
      {"hide formula at a text", [&] { return Run(Chunk("Text 2"), kActionParagraphHideFormula); }},
      {"hide formula on a paragraph", [&] { return Run(Chunk("Paragraph 2"), kActionParagraphHideFormula); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.action);
    // Stored afresh for each action, so that none starts from what the one before it left.
    UseRecords(body);
    const std::vector<Bytes> before = StoredRecords();
    EXPECT_EQ(k.run(), kStatusBadStructure);
    EXPECT_EQ(StoredRecords(), before) << "a failed edit leaves the item as it was";
  }
}

// A paragraph of the target whose reference names a definition made before
// the target, but not the last one made: its new definition is the one it
// names, changed, not the last one.
TEST_F(EditActions, ChangeParagraphStartsFromTheDefinitionTheReferenceNames) {
  // Keeps the default ID, which the references below name as 1. The margins 1000 and 2000 tell
  // which definition the new one was copied from.
  ParagraphDefinition named;
  named.left_margin = 1000;
  ParagraphDefinition last;
  last.id = 2;
  last.left_margin = 2000;
  CdStream body;
  body.Add(PabDefinitionRecord(named)).Add(PabDefinitionRecord(last)).Add(PabReferenceRecord(1)).Add(TextRecord("one"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(2)).Add(TextRecord("two"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("three"));
  UseRecords(body);
  ASSERT_EQ(Send("Paragraph 3", kActionChangeParagraph, 0, 0, 0, "Justify=Center", nullptr), 0);
  const std::vector<Bytes> stored = StoredRecords();
  const std::vector<Bytes> definitions = Only(stored, 0xFF82);
  // The two original definitions and one new one, which must come last because paragraph 3 is the
  // last to need one.
  ASSERT_EQ(definitions.size(), 3u);
  const Bytes& written = definitions.back();
  EXPECT_EQ(Word(Only(stored, 131).back(), 2), Word(written, 4));
  EXPECT_EQ(Word(written, 6), 3) << "centred";
  EXPECT_EQ(Word(written, 14), 1000) << "the named definition's margin";
  EXPECT_EQ(Texts(stored), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(EditActions, ChangeParagraphInACellUsesTheColumnsDefinition) {
  CdStream body = CdStream::TextParagraphs({"x"});
  ParagraphDefinition cell_pab;
  cell_pab.id = 2;
  // A mark to recognise this definition by: it is read back as the word at 10 of the new one.
  cell_pab.space_before = 2;
  body.Add(ParagraphRecord()).Add(TableBeginRecord());
  body.Add(TableCellRecord({})).Add(PabDefinitionRecord(cell_pab)).Add(PabReferenceRecord(2)).Add(TextRecord("a"));
  TableCell second_row;
  // Rows are counted from 0 in the record but from 1 in the target text, so this is "Row 2". Its
  // cell has no definition of its own and only names ID 2, defined in the cell above.
  second_row.row = 1;
  body.Add(TableCellRecord(second_row)).Add(PabReferenceRecord(2)).Add(TextRecord("b"));
  body.Add(TableEndRecord());
  UseRecords(body);
  ASSERT_EQ(Send("Table 1; Row 2; Column 1", kActionChangeParagraph, 0, 0, 0, "Justify=Right", nullptr), 0);
  const std::vector<Bytes> stored = StoredRecords();
  // The definition written for the second cell is the column's (its
  // spacing), changed, under a new ID.
  const std::vector<Bytes> definitions = Only(stored, 0xFF82);
  ASSERT_GE(definitions.size(), 3u);
  EXPECT_EQ(Word(definitions.back(), 10), 2);
  EXPECT_EQ(Word(definitions.back(), 6), 1) << "right aligned";
  // The first row's cell still uses ID 2, so the changed definition can't take that ID.
  EXPECT_NE(Word(definitions.back(), 4), 2);
  EXPECT_EQ(Word(Only(stored, 131).back(), 2), Word(definitions.back(), 4));
  EXPECT_EQ(Texts(stored), (std::vector<std::string>{"x", "a", "b"}));
}

TEST_F(EditActions, ReplaceSplitsRunsAtEveryMatch) {
  UseRecords(CdStream::TextParagraphs({"Acme and Acme Corp"}));
  ASSERT_EQ(Replace("Everything", "Acme", "Apex", 1), 0);
  // One run becomes four, each match standing in a run of its own. The first match is at the very
  // start, and no empty run is left before it.
  EXPECT_EQ(Texts(StoredRecords()), (std::vector<std::string>{"Apex", " and ", "Apex", " Corp"}));
}

// A body with one place of every kind that the include filter names.
CdStream EveryPlace() {
  const std::string url_formula = CompiledFormula("\"http://acme.example\"");
  // Each place holds "acme" once. The runs inside the hotspots are single letters without it, so
  // only the first run counts as the text place.
  return Around({TextRecord("acme text"), ButtonRecord("acme button"),
                 HotspotWithData(1, 0, "acme popup"), TextRecord("p"), HotspotEndRecord(),
                 HotspotWithData(11, 0x1000, "http://acme.example"), TextRecord("u"), HotspotEndRecord(),
                 HotspotWithData(22, 0, "acme named"), TextRecord("n"), HotspotEndRecord(),
                 HotspotWithData(3, 0x10, CompiledFormula("@Prompt([Ok]; \"acme\"; \"x\")")), TextRecord("f"),
                 HotspotEndRecord(), SectionBarRecord("acme title"), HideWhenRecord(1, CompiledFormula("Acme = 1")),
                 ResourceRecord(0, 1, 0, "", "", {}, "http://acme.example/page"), NameRecord("acme name")});
}

std::string All(const std::vector<Bytes>& records) {
  std::string out;
  for (const Bytes& r : records) out.append(r.begin(), r.end());
  return out;
}

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  // Moves on by one character after each hit, so overlapping matches count too: "aa" is found
  // twice in "aaa".
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

std::string Decompiled(const Bytes& r, size_t from, size_t length) {
  plat::DHANDLE handle = 0;
  uint32_t text_length = 0;
  if (plat::FormulaDecompile(r.data() + from, uint32_t(length), &handle, &text_length)) return "?";
  // The text is copied by its returned length while the handle is locked. The handle belongs to
  // this function, which must unlock and free it before returning.
  std::string text(static_cast<const char*>(plat::MemLock(handle)), text_length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return text;
}

// Which places of EveryPlace() still hold "acme" in any case, by name.
std::string PlacesWithAcme(const std::vector<Bytes>& records) {
  std::string places;
  auto add = [&places](const char* name, std::string text) {
    // Lower case on both sides of the search, because the hide-when formula has "Acme" with a
    // capital.
    for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (text.find("acme") != std::string::npos) places += std::string(places.empty() ? "" : " ") + name;
  };
  std::string runs;
  // Runs are joined before the search, since a replacement splits them and a word could lie across
  // two. It also means "text" is listed once at most.
  for (const std::string& t : Texts(records)) runs += t;
  add("text", runs);
  for (const Bytes& r : records) {
    switch (Sig(r)) {
      case 0xFFAB: add("button", std::string(r.begin() + 16, r.end())); break;
      case 0xFFAD: {
        const size_t n = Word(r, 10);
        if (Word(r, 4) == 3) add("formula", Decompiled(r, 12, n));
        else add(Word(r, 4) == 11 ? "url" : Word(r, 4) == 1 ? "popup" : "named", std::string(r.begin() + 12, r.begin() + 12 + n));
        break;
      }
      case 0xFFAC: add("title", std::string(r.begin() + 12, r.end())); break;
      case 0xFFBB: add("hidewhen", Decompiled(r, 14, r.size() - 14)); break;
      case 0xFFF6: add("resource", std::string(r.begin() + 26, r.begin() + 26 + Word(r, 12))); break;
      case 0xFFE3: add("name", std::string(r.begin() + 4, r.end())); break;
      default: break;
    }
  }
  return places;
}

TEST_F(EditActions, TheIncludeFilterChoosesThePlaces) {
  const struct {
    uint32_t scope;
    // The places that still hold "acme" afterwards. "text" is in no row because runs of text are
    // changed whatever bits are set, so 0x01 changes nothing else, while 0x04 also changes the
    // formula hotspot. 0x1F is all five bits together.
    const char* left;
  } cases[] = {
      {0x01, "button popup url named formula title hidewhen resource name"},
      {0x02, "url formula hidewhen"},  // a URL link is no text-bearing hotspot
      {0x04, "button popup url named title hidewhen resource name"},
      {0x08, "button popup url named formula title resource name"},
      {0x10, "button popup named formula title hidewhen name"},
      {0x1F, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.scope);
    UseRecords(EveryPlace());
    // Shows that every place starts out with "acme", so a name missing from the later list means a
    // replacement.
    ASSERT_EQ(PlacesWithAcme(StoredRecords()), "text button popup url named formula title hidewhen resource name");
    ASSERT_EQ(Replace("Everything", "acme", "zeta", k.scope), 0);
    EXPECT_EQ(PlacesWithAcme(StoredRecords()), k.left);
  }
}

TEST_F(EditActions, FormulasAreReplacedAsFormulasAndAForeignFormulaLeavesTheItem) {
  // Bit 0x10 in the flags marks the data as a compiled formula, as in the formula hotspot of
  // EveryPlace(); the plain URL link there has 0x1000 alone.
  UseRecords(Around({HotspotWithData(11, 0x1010, CompiledFormula("\"http://acme.example\"")), TextRecord("u"),
                     HotspotEndRecord()}));
  ASSERT_EQ(Replace("Everything", "acme", "zeta", 0x10), 0);
  EXPECT_EQ(Count(All(StoredRecords()), "zeta"), 0u) << "a formula is no URL";
  ASSERT_EQ(Replace("Everything", "acme", "zeta", 0x04), 0);
  const Bytes hotspot = Only(StoredRecords(), 0xFFAD).at(0);
  // Both sides are cut to the data length stored at byte 10, so anything in the record after the
  // data is not compared.
  EXPECT_EQ(std::string(hotspot.begin() + 12, hotspot.end()).substr(0, Word(hotspot, 10)),
            CompiledFormula("\"http://zeta.example\"").substr(0, Word(hotspot, 10)));

  // The length is 4 + 17 = 21 bytes. The word "here" does occur among them, so a plain replacement
  // of bytes would succeed; only treating the data as a formula makes this fail.
  UseRecords(Around({HideWhenRecord(1, std::string("\x01\x02\x03\x04not compiled here", 21))}));
  const std::vector<Bytes> before = StoredRecords();
  EXPECT_NE(Replace("Everything", "here", "there", 0x08), 0);
  EXPECT_EQ(StoredRecords(), before);
}

TEST_F(EditActions, EqualLengthsChangeNoRecordLength) {
  UseRecords(EveryPlace());
  const std::vector<Bytes> before = StoredRecords();
  ASSERT_EQ(Replace("Everything", "acme", "ACME", 0x1F), 0);
  // Text runs are split at the matches; every other record keeps its length.
  auto others = [](const std::vector<Bytes>& records) {
    std::vector<Bytes> out;
    for (const Bytes& r : records)
      if (Sig(r) != 0xFF85) out.push_back(r);
    return out;
  };
  const std::vector<Bytes> after = others(StoredRecords());
  const std::vector<Bytes> was = others(before);
  // Must hold before the loop below, which uses one index for both lists.
  ASSERT_EQ(Signatures(after), Signatures(was));
  for (size_t i = 0; i < was.size(); ++i) EXPECT_EQ(after[i].size(), was[i].size()) << i;
  // Without this the equal sizes would also be met by a replacement that did nothing.
  EXPECT_NE(after, was);
}

TEST_F(EditActions, LongerDataRebuildsTheRecord) {
  UseRecords(Around({HotspotWithData(1, 0x10000, "ab"), TextRecord("p"), HotspotEndRecord(), ButtonRecord("ab"),
                     NameRecord(std::string(120, 'a'))}));
  ASSERT_EQ(Replace("Everything", "a", "xyz", 0x02), 0);
  const std::vector<Bytes> stored = StoredRecords();
  const Bytes hotspot = Only(stored, 0xFFAD).at(0);
  // "ab" becomes "xyzb", so the stored data length goes from 2 to 4.
  EXPECT_EQ(Word(hotspot, 10), 4);
  EXPECT_EQ(std::string(hotspot.begin() + 12, hotspot.begin() + 16), "xyzb");
  // The flag 0x10000 set on the hotspot above must be gone once its data has changed.
  EXPECT_EQ(Dword(hotspot, 6) & 0x10000, 0u);
  const Bytes button = Only(stored, 0xFFAB).at(0);
  EXPECT_EQ(std::string(button.begin() + 16, button.end()), "xyzb");
  const Bytes name = Only(stored, 0xFFE3).at(0);
  EXPECT_EQ(name.size(), 140u);
  // 120 letters would grow to 360 bytes. The string is read up to its zero byte, so this also
  // needs the terminator to be kept within the slot.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data()) + 4).size(), 127u) << "cut to 127";
}

// A name's slot holds 127 bytes: a longer new name keeps whole characters.
TEST_F(EditActions, ANameCutToItsSlotKeepsWholeCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  // The expected result rests on three bytes a character: 127 = 42 * 3 + 1, so a cut made by bytes
  // alone would leave one stray byte of the 43rd.
  ASSERT_EQ(wide.size(), 3u);
  UseRecords(Around({NameRecord(std::string(120, 'a'))}));
  ASSERT_EQ(Replace("Everything", "a", wide.c_str(), 0x02), 0);
  const Bytes name = Only(StoredRecords(), 0xFFE3).at(0);
  std::string expected;
  for (int i = 0; i < 42; ++i) expected += wide;  // 126 bytes: a 43rd character would pass 127
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data()) + 4), expected);
}

TEST_F(EditActions, UserActOnTextFindsAndChangesNothing) {
  UseRecords(CdStream::TextParagraphs({"one cat, two cats", "a dog"}));
  const std::vector<Bytes> before = StoredRecords();
  KavelRTChunk* chunk = Chunk("Everything");
  chunk->TextWildcards = 1;
  // Emptied first, so the match read from it below can only come from this call.
  session_.ScratchText1[0] = 0;
  // Called on the chunk itself because the wildcard setting above belongs to that chunk. The 3 is
  // the length of "ca?", whose question mark stands for the "t".
  chunk->AlterRichText(kActionUserActOnText, 0, 3, 0, 0, nullptr, const_cast<char*>("ca?"), nullptr, nullptr);
  EXPECT_EQ(chunk->Status, 0);
  EXPECT_STREQ(session_.ScratchText1, "cat");
  EXPECT_EQ(StoredRecords(), before);
}

TEST_F(EditActions, ContainsTextCountsTheFirstRunWithCharacters) {
  UseRecords(Around({}));
  // The answer comes back in PropertyTruth and not in the status, which is 0 either way, so the
  // value is reset before each call.
  session_.Globals->PropertyTruth = 0;
  ASSERT_EQ(Send("Everything", kActionContainsText, 0, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(session_.Globals->PropertyTruth, 1);
  // The item does have a text record, but one without characters, which must not count as text.
  CdStream empty{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("")};
  UseRecords(empty);
  session_.Globals->PropertyTruth = 0;
  ASSERT_EQ(Send("Everything", kActionContainsText, 0, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(session_.Globals->PropertyTruth, 0);
}

}  // namespace
}  // namespace enginetest

// Text and paragraph values of a chunk's targets, sent through the chunk's
// gateway with the arguments its property getters and setters pass: the
// text, setting it, statistics, direction, the font description,
// ContainsSomething, margins, hide formulas and extended definitions.
#include <cstring>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "richtext/engine/action_values.h"
#include "format/statuses.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Texts written by RtlTextRecord carry another signature, so comparisons with kText skip them.
constexpr uint16_t kText = 0xFF85;

// The second byte decides the form: 0xFF there makes a two-byte signature, so 0x85 0xFF reads as
// 0xFF85. Any other value leaves the first byte alone as the signature, as in 131. The record must
// hold at least two bytes, since the index is not checked.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Reads low byte first: 0x5A 0x00 gives 90. The at() calls throw when the record ends before the
// word, so a record that came out too short fails the test instead of being read past its end.
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

// The characters start at byte 8 and run to the end of the record. An empty record adds an empty
// string rather than being dropped, so expected lists have to name those too.
std::vector<std::string> Texts(const std::vector<Bytes>& records) {
  std::vector<std::string> out;
  for (const Bytes& r : records)
    if (Sig(r) == kText) out.emplace_back(r.begin() + 8, r.end());
  return out;
}

// Changes the low signature byte alone, which turns 0xFF85 into 0xFFE4. Length, font and
// characters stay where TextRecord puts them, so whole records can be compared.
Bytes RtlTextRecord(const std::string& text) {
  Bytes r = TextRecord(text);
  r[0] = 0xE4;
  return r;
}

// A test first stores records, then sends a request, then reads the answer from the place that
// request uses: the return area, ScratchText3 or a field of Globals. Ask and SetHide hand back the
// status alone. Answers must be read or copied before the next Ask, which clears most of these
// places.
class TextValues : public EngineTest {
 protected:
  // Sends the request through the chunk's gateway; the chunk's status.
  uint16_t Ask(const char* definition, uint16_t code, int32_t n1 = 0, int32_t n2 = 0, const char* t1 = nullptr,
               const char* t2 = nullptr) {
    KavelRTChunk* chunk = Chunk(definition);
    // Wipes what an earlier request left, so one that writes no answer shows up as empty or 0 and
    // cannot pass on the previous result.
    session_.ReturnArea[0] = 0;
    session_.ReturnLength = 0;
    session_.ScratchText1[0] = session_.ScratchText3[0] = 0;
    session_.Globals->TargetFirstRecord = 0;
    session_.Globals->PropertyTruth = 0;
    // The gateway takes plain char pointers, hence the casts. The tests pass string literals here,
    // so the call may read these texts but must not write to them.
    chunk->AlterRichText(code, uint32_t(n1), uint32_t(n2), 0, 0, const_cast<char*>(t1), const_cast<char*>(t2),
                         nullptr, nullptr);
    return chunk->Status;
  }
  // Built from the stored length, not up to the first zero byte, so a wrong length or a stray zero
  // inside the text makes the comparison fail.
  std::string Returned() const { return std::string(session_.ReturnArea, session_.ReturnLength); }

  // Leaves the compiled formula in the return area, as the HideFormula
  // setter does before its request.
  void Compile(const char* formula) {
    // The compiler hands back a memory handle that belongs to this helper: it is locked for the
    // copy, then unlocked and freed. The helper returns void because ASSERT_EQ needs that, and a
    // failed compile leaves before anything is copied.
    plat::DHANDLE compiled = 0;
    uint32_t length = 0;
    ASSERT_EQ(plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &compiled, &length), 0);
    std::memcpy(session_.ReturnArea, plat::MemLock(compiled), length);
    // The length has to go along with the bytes, because a compiled formula is binary and may
    // contain zeros.
    session_.ReturnLength = uint16_t(length);
    plat::MemUnlock(compiled);
    plat::MemFree(compiled);
  }
  // Does not go through Ask, because Ask empties the return area, and here that area is the input
  // of the request.
  uint16_t SetHide(const char* definition, const char* formula) {
    KavelRTChunk* chunk = Chunk(definition);
    if (*formula) {
      Compile(formula);
    } else {
      // A length of 0 is how the request is told to remove the formula; the bytes still in the
      // area do not matter then.
      session_.ReturnLength = 0;
    }
    chunk->AlterRichText(kActionParagraphHideFormula, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return chunk->Status;
  }
};

TEST_F(TextValues, TextReadsTheFirstRunOrAllOfThem) {
  // The empty run counts when targets are numbered: "Text 1" is the empty one, "Text 2" is "one"
  // and "Text 3" is "two".
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord(""), TextRecord("one"),
                      ParagraphRecord(), TextRecord("two"), ParagraphRecord()});
  // The second number chooses between the first run with text and all runs. The separator goes in
  // as the first text and appears between runs, so the single run of "Text 3" comes back without
  // its "x".
  const struct {
    const char* definition;
    int32_t all;
    const char* separator;
    const char* text;
  } cases[] = {
      {"Everything", 0, nullptr, "one"},     // an empty record holds no text
      {"Everything", 1, nullptr, "onetwo"},
      {"Everything", 1, " | ", "one | two"},
      {"Table 1", 0, nullptr, ""},           // no such target
      {"Text 3", 1, "x", "two"},
  };
  // A target that does not exist is no error for this request: the status is 0 and the text is
  // empty.
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.definition) + " " + std::to_string(k.all));
    EXPECT_EQ(Ask(k.definition, kActionTextRead, 2320, k.all, k.separator), 0);
    EXPECT_EQ(Returned(), k.text);
  }
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), ParagraphRecord()});
  EXPECT_EQ(Ask("Everything", kActionTextRead, 2320, 0), 0);
  EXPECT_EQ(Returned(), "") << "a target without text records";
}

TEST_F(TextValues, AllTextStopsAtItsLimit) {
  // 65,340 bytes at most; a separator that would pass them stops the
  // collection without being added.
  const struct {
    // With runs of 1,000, 65 of them leave room for 340 bytes of the 66th; with "--" they take
    // 65,130 and leave 210. Runs of 13,059 stop earlier: five runs and four separators make
    // 65,335, and ten more bytes would pass 65,340.
    uint32_t run;
    const char* separator;
    uint32_t length;
    char last;
  } cases[] = {
      {1000, nullptr, 65340, 'b'},  // the last run is cut
      {1000, "--", 65340, 'b'},
      {13059, "----------", 65335, 'a'},  // the sixth separator would pass the limit
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.run);
    CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1)};
    // Letters alternate from run to run, so the last byte kept tells which run it came from: i =
    // 65 gives 'b', i = 4 gives 'a'. The loop makes 70 runs of 1,000 or 6 of 13,059, in both cases
    // more than the limit holds.
    for (int i = 0; i < 70 && i * k.run < 70000; ++i) body.Add(TextRecord(std::string(k.run, i % 2 ? 'b' : 'a')));
    UseItems(CompositeItems("Body", body, 30000));
    ASSERT_EQ(Ask("Everything", kActionTextRead, 2320, 1, k.separator), 0);
    EXPECT_EQ(session_.ReturnLength, k.length);
    EXPECT_LE(session_.ReturnLength, 65340u);
    // The zero stands behind the text and is not part of the length, so the area needs one byte
    // more than the limit.
    EXPECT_EQ(session_.ReturnArea[session_.ReturnLength], 0);
    EXPECT_EQ(session_.ReturnArea[session_.ReturnLength - 1], k.last);
  }
}

// The limit falls inside a character of the platform's set: the text is
// cut before that character, never inside it.
TEST_F(TextValues, AllTextIsCutBetweenWholeCharacters) {
  // The arithmetic below rests on three bytes per character, so the size is asserted before
  // anything is built with it.
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(wide.size(), 3u);
  std::string run = "ab";
  for (int i = 0; i < 300; ++i) run += wide;  // 902 bytes
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1)};
  std::string whole;
  // 75 runs of 902 bytes are 67,650, enough to pass the limit. The uncut text is collected
  // alongside, since the expected answer is its beginning.
  for (int i = 0; i < 75; ++i) {
    body.Add(TextRecord(run));
    whole += run;
  }
  UseItems(CompositeItems("Body", body, 30000));
  ASSERT_EQ(Ask("Everything", kActionTextRead, 2320, 1, nullptr), 0);
  // 72 runs are 64,944 bytes; the limit is 396 bytes into the 73rd, inside
  // its 132nd character: two letters and 131 characters stay.
  const size_t kept = 72 * 902 + 2 + 131 * 3;
  // 64,944 bytes and 395 of the next run make 65,339, one below the limit: the last byte stays
  // unused because a whole character needs three.
  EXPECT_EQ(std::string(session_.ReturnArea, session_.ReturnLength), whole.substr(0, kept));
}

TEST_F(TextValues, SettingTheTextReplacesTheTargetsRuns) {
  // In the first case the runs of both paragraphs give way to a single new one. In the last, the
  // target is one run, and the text outside it has to stay.
  const struct {
    CdStream body;
    const char* definition;
    std::vector<std::string> texts;
  } cases[] = {
      {CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("a"), TextRecord("b"),
                ParagraphRecord(), TextRecord("c")},
       "Everything", {"new"}},
      // The first record empty: an empty record, then the text; later empty
      // records stay.
      {CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord(""), TextRecord("b"), TextRecord("")},
       "Everything", {"", "new", ""}},
      {CdStream::TextParagraphs({"one", "two"}), "Text 2", {"one", "new"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.definition);
    UseRecords(k.body);
    ASSERT_EQ(Ask(k.definition, kActionSetText, 2320, 3, "new"), 0);
    std::vector<std::string> texts = Texts(StoredRecords());
    EXPECT_EQ(texts, k.texts);
    // Reading back with the same definition shows that it still finds the new text. In the case
    // with empty records, the read passes over the first of them to reach "new".
    EXPECT_EQ(Ask(k.definition, kActionTextRead, 2320, 0), 0);
    EXPECT_EQ(Returned(), "new");
  }
}

TEST_F(TextValues, SettingTheTextKeepsItsFontOrAppliesTheActionFont) {
  // The font description travels as the second text of the request. Without it, an active pen
  // wraps the new run in a group (221 to 222) with its own font. With it, the pen is left out: the
  // last case has no group and is not bold.
  const struct {
    bool pen;
    const char* spec;
    std::vector<uint16_t> records;
    bool bold;
  } cases[] = {
      {false, nullptr, {0xFF82, 131, kText}, false},
      {false, "+Bold", {0xFF82, 131, kText}, true},
      {true, nullptr, {0xFF82, 131, 221, kText, 210, 222}, true},  // the pen's font: BLUE +BOLD
      {true, "+Italic", {0xFF82, 131, kText}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.pen) + (k.spec ? k.spec : ""));
    // The old run gets an explicit size, so the check below can tell a font taken over from the
    // old run from a newly made one.
    UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("old", {.size = 12})});
    item_->PermanentPen = k.pen;
    ASSERT_EQ(Ask("Everything", kActionSetText, 2320, 3, "new", k.spec), 0);
    const std::vector<Bytes> records = StoredRecords();
    EXPECT_EQ(Signatures(records), k.records);
    for (const Bytes& r : records) {
      if (Sig(r) != kText) continue;
      // Bold is the lowest bit of byte 5 and the point size is byte 7. All cases keep the size,
      // also those that take the pen's font or a description.
      EXPECT_EQ((r[5] & 1) != 0, k.bold);
      EXPECT_EQ(r[7], 12) << "the first record's size stays";
    }
  }
}

TEST_F(TextValues, SettingTheTextKeepsTheRunsDirection) {
  // The runs differ in direction, which shows that the first one decides for the replacement.
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), RtlTextRecord("abc"), TextRecord("de")});
  ASSERT_EQ(Ask("Everything", kActionSetText, 2320, 3, "xyz"), 0);
  const std::vector<Bytes> records = StoredRecords();
  ASSERT_EQ(records.size(), 3u);
  // Comparing the whole record checks the font bytes and the length together with the direction.
  EXPECT_EQ(records[2], RtlTextRecord("xyz"));
  EXPECT_EQ(Ask("Everything", kActionTextDirection), 0);
  EXPECT_STREQ(session_.ScratchText3, "rtl");
}

TEST_F(TextValues, ContainsSomethingLooksPastStructureAndEmptyText) {
  const struct {
    // The first body holds an empty text, a paragraph, an empty group and the two record kinds
    // that go with hide formulas, and none of it counts as content. A single space does.
    CdStream body;
    uint16_t count;
  } cases[] = {
      {CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord(""), ParagraphRecord(),
                BeginRecord(kText), EndRecord(kText), PlainRecord(188, 4), PlainRecord(0xFFBB, 10)},
       0},
      {CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord(" ")}, 1},
      {CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), GraphicRecord()}, 1},
  };
  for (const auto& k : cases) {
    UseRecords(k.body);
    EXPECT_EQ(Ask("Everything", 2304), 0);
    EXPECT_EQ(session_.Globals->PropertyTruth, k.count);
  }
}

TEST_F(TextValues, StatisticsCountBytesCharactersAndWords) {
  // The last run is one character of three bytes, which makes the byte count and the character
  // count differ.
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("two words"), TextRecord("a-b"),
                      TextRecord("spl"), TextRecord("it"), TextRecord(std::string("\x10\x93\xFA", 3))});
  // The hyphen in "a-b" separates words, hence 2. Words are counted record by record, so "spl" and
  // "it" are not joined.
  const struct {
    const char* definition;
    int32_t statistic;
    uint32_t value;
  } cases[] = {
      {"Text 1", kStatisticWords, 2},
      {"Text 2", kStatisticWords, 2},
      {"Text 3-4", kStatisticWords, 2},  // a word split over two records counts twice
      {"Everything", kStatisticBytes, 9 + 3 + 3 + 2 + 3},
      {"Text 5", kStatisticCharacters, 1},
      {"Text 5", kStatisticBytes, 3},
      {"Everything", kStatisticForbiddenContent, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.definition) + " " + std::to_string(k.statistic));
    EXPECT_EQ(Ask(k.definition, kActionTextStatistics, k.statistic), 0);
    // The number comes back in TargetFirstRecord, whatever that field's name suggests.
    EXPECT_EQ(session_.Globals->TargetFirstRecord, k.value);
  }
}

TEST_F(TextValues, LengthsDirectionAndFont) {
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), RtlTextRecord("abc"),
                      TextRecord("de", {.attributes = 1, .size = 14}), TextRecord("")});
  EXPECT_EQ(Ask("Everything", kActionTextLength), 0);
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 5u);
  EXPECT_EQ(Ask("Everything", kActionRichTextLength, 2606, 0), 0);
  // The terms are the definition (70), the reference (4) and three text records of 8 bytes plus
  // their characters: 8 + 3, 8 + 2 and 8 + 0. Odd sizes such as 11 are added as they are, without
  // padding.
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 70u + 4 + 11 + 10 + 8);
  EXPECT_EQ(Ask("Everything", kActionRichTextLength, 2606, 1), 0);
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 4u + 11 + 10 + 8) << "definitions left out";
  // The first run decides, although a left-to-right run follows in the same target.
  EXPECT_EQ(Ask("Everything", kActionTextDirection), 0);
  EXPECT_STREQ(session_.ScratchText3, "rtl");
  EXPECT_EQ(Ask("Text 2", kActionTextDirection), 0);
  EXPECT_STREQ(session_.ScratchText3, "ltr");
  // The property number picks the part of the font to describe: 2328 gives the size, 2333 the
  // style, and 2317 below the whole description.
  const struct {
    int32_t property;
    const char* text;
  } fonts[] = {{2328, "14pt"}, {2333, "Bold"}};
  for (const auto& k : fonts) {
    EXPECT_EQ(Ask("Text 2", kActionTextFont, k.property), 0);
    EXPECT_STREQ(session_.ScratchText3, k.text);
  }
  EXPECT_EQ(Ask("Everything", kActionTextFont, 2333), 0);
  EXPECT_STREQ(session_.ScratchText3, "Bold") << "the first left-to-right run's font";
  EXPECT_EQ(Ask("Text 2", kActionTextFont, 2317), 0);
  EXPECT_STREQ(session_.ScratchText3, "Bold #000000 14pt Default Sans Serif");
}

TEST_F(TextValues, ParagraphStyleDescribesTheDefinitionInForce) {
  ParagraphDefinition centred;
  centred.justification = 3;
  centred.left_margin = 2880;
  // Both paragraphs refer to the one definition at the start, so the second holds a reference but
  // no definition of its own.
  UseRecords(CdStream{PabDefinitionRecord(centred), PabReferenceRecord(1), TextRecord("one"), ParagraphRecord(),
                      PabReferenceRecord(1), TextRecord("two")});
  ASSERT_EQ(Ask("Everything", kActionParagraphStyle, 2330, 0), 0);
  // Copied, because the next Ask clears ScratchText3.
  const std::string full = session_.ScratchText3;
  EXPECT_FALSE(full.empty());
  // A target that starts with a reference to a definition before it.
  ASSERT_EQ(Ask("Paragraph 2", kActionParagraphStyle, 2330, 0), 0);
  EXPECT_EQ(std::string(session_.ScratchText3), full);
  // The last number picks the form: 0 the full description, 1 the simple one.
  ASSERT_EQ(Ask("Paragraph 2", kActionParagraphStyle, 2330, 1), 0);
  EXPECT_NE(std::string(session_.ScratchText3), full) << "the simple form";
  ASSERT_EQ(Ask("Everything", kActionParagraphId), 0);
  EXPECT_EQ(session_.Globals->PABID, 1);
}

TEST_F(TextValues, MaxRightMarginAndMinLeftMargin) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord());
  // The widest right margin is in the second cell and the smallest left margin in the first, so
  // both cells must be looked at. Margins are stored at 1,440 to the inch: 4320 gives 3.000 and
  // 360 gives 0.250.
  body.Add(TableCellRecord({.column = 0, .left = 360, .right = 2880})).Add(TextRecord("a"));
  body.Add(TableCellRecord({.column = 1, .left = 720, .right = 4320})).Add(TextRecord("b"));
  body.Add(TableEndRecord());
  UseRecords(body);
  EXPECT_EQ(Ask("Table 1", kActionMarginsRead, 2604), 0);
  EXPECT_STREQ(session_.ScratchText3, "3.000");
  EXPECT_EQ(Ask("Table 1", kActionMarginsRead, 2605), 0);
  EXPECT_STREQ(session_.ScratchText3, "0.250");
}

TEST_F(TextValues, ExpandPabDefsExtendsShortDefinitionsOnly) {
  UseRecords(CdStream{PabDefinitionRecord({.id = 1, .length = 82}), PabReferenceRecord(1), TextRecord("a"),
                      PabDefinitionRecord({.id = 2, .length = 90}), PabReferenceRecord(2), TextRecord("b")});
  // Kept from before the request for the comparison at the end. Index 3 still fits afterwards,
  // since extending lengthens a record in place and adds none.
  const Bytes full = StoredRecords()[3];
  ASSERT_EQ(Ask("Everything", kActionExpandPabDefs), 0);
  const std::vector<Bytes> records = StoredRecords();
  ASSERT_EQ(records[0].size(), 90u);
  EXPECT_EQ(Word(records[0], 2), 90);
  // The eight added bytes start at 82. The length word at 2 and the flag bit at 68 have to change
  // with them, or the record would not describe its own new size.
  EXPECT_TRUE(Word(records[0], 68) & 0x8000);
  EXPECT_EQ(Word(records[0], 82), 1);
  EXPECT_EQ(Word(records[0], 86), 4);
  EXPECT_EQ(records[3], full) << "a full definition stays";
}

TEST_F(TextValues, AnEmptyHideFormulaClearsTheFlagAndItsRecords) {
  ParagraphDefinition hidden;
  // The 0x0800 bit, in the word at 62 of the stored definition, says that a formula hides the
  // paragraph.
  hidden.flags = 0x0100 | 0x0800;
  Bytes formula = PlainRecord(0xFFBB, 12);
  // Byte 4 of a formula record names its definition, here 1, which ties the two together.
  formula[4] = 1;
  UseRecords(CdStream{PabDefinitionRecord(hidden), formula, PabReferenceRecord(1), TextRecord("a"),
                      PlainRecord(188, 4), TextRecord("b")});
  ASSERT_EQ(SetHide("Everything", ""), 0);
  const std::vector<Bytes> records = StoredRecords();
  // Both the formula record behind the definition and the 188 record between the runs are gone.
  // Clearing the bit alone would leave records that belong to no formula.
  EXPECT_EQ(Signatures(records), (std::vector<uint16_t>{0xFF82, 131, kText, kText}));
  EXPECT_EQ(Word(records[0], 62) & 0x0800, 0);
}

TEST_F(TextValues, AHideFormulaOnEarlierDefinitionsRenumbersTheReferences) {
  UseRecords(CdStream::TextParagraphs({"one", "two", "three"}));
  // The paragraphs share one definition that stands before the target. Changing it in place would
  // hide all three, so the target needs a copy with an ID of its own.
  ASSERT_EQ(SetHide("Paragraph 2", "@True"), 0);
  const std::vector<Bytes> records = StoredRecords();
  size_t definitions = 0, formulas = 0;
  for (const Bytes& r : records) {
    definitions += Sig(r) == 0xFF82;
    formulas += Sig(r) == 0xFFBB;
  }
  EXPECT_EQ(definitions, 2u) << "one new definition";
  EXPECT_EQ(formulas, 1u);
  // 0 means that no hiding definition was found, which the assertion below rejects.
  uint16_t hidden_id = 0;
  for (const Bytes& r : records)
    if (Sig(r) == 0xFF82 && (Word(r, 62) & 0x0800)) hidden_id = Word(r, 4);
  ASSERT_NE(hidden_id, 0);
  std::vector<uint16_t> references;
  for (const Bytes& r : records)
    if (Sig(r) == 131) references.push_back(Word(r, 2));
  // The third paragraph must refer to 1 again; without that it would go on under the hidden
  // definition of the second.
  EXPECT_EQ(references, (std::vector<uint16_t>{1, hidden_id, 1})) << "only the target's paragraph changes";
  EXPECT_EQ(Texts(records), (std::vector<std::string>{"one", "two", "three"}));
}

// On a part of the item the target's paragraphs take definitions of their
// own; a paragraph outside it that used the same hidden definition keeps
// that definition's formula.
TEST_F(TextValues, AHideFormulaOnAPartLeavesTheFormulaOfParagraphsOutsideIt) {
  ParagraphDefinition hidden;
  hidden.flags = 0x0100 | 0x0800;
  // Compiled once and kept, so the bytes put into the item can be compared with those found after
  // the request.
  const std::string kept = CompiledFormula("@True");
  UseRecords(CdStream{PabDefinitionRecord(hidden), HideWhenRecord(1, kept), PabReferenceRecord(1), TextRecord("one"),
                      ParagraphRecord(), PabReferenceRecord(1), TextRecord("two")});
  ASSERT_EQ(SetHide("Paragraph 1", "@False"), 0);
  const std::vector<Bytes> records = StoredRecords();
  // The request leaves an empty text record ahead of "one"; the visible text is unchanged.
  EXPECT_EQ(Texts(records), (std::vector<std::string>{"", "one", "two"}));
  // The definition in force for "two" is the one named by the last reference before it. The loop
  // follows the references and stops at that run, so the test does not depend on which ID the
  // paragraph ends up with.
  uint16_t id = 0;
  for (const Bytes& r : records) {
    if (Sig(r) == 131) id = Word(r, 2);
    if (Sig(r) == kText && std::string(r.begin() + 8, r.end()) == "two") break;
  }
  bool defined_hidden = false;
  std::vector<std::string> formulas;
  for (const Bytes& r : records) {
    if (Sig(r) == 0xFF82 && Word(r, 4) == id) defined_hidden = (Word(r, 62) & 0x0800) != 0;
    // The formula starts at byte 14. As many bytes are taken as the original formula has, so
    // anything behind them does not affect the comparison.
    if (Sig(r) == 0xFFBB && Word(r, 4) == id) formulas.emplace_back(r.begin() + 14, r.begin() + 14 + kept.size());
  }
  EXPECT_TRUE(defined_hidden) << "the definition of \"two\" still hides by formula";
  // A list of exactly one also rules out that the target's new formula was stored under the same
  // ID.
  EXPECT_EQ(formulas, std::vector<std::string>{kept}) << "and its formula is still there";
}

// The message handler gets no pointer of the test's own, so the list to fill is passed through
// this global. While it is null, messages are dropped.
std::vector<std::string>* g_messages = nullptr;
[[nodiscard]] plat::STATUS KeepMessage(const char* text, uint16_t) {
  if (g_messages) g_messages->push_back(text);
  return 0;
}

TEST_F(TextValues, AFullSavedListShowsItsMessageAndTheActionCompletes) {
  // 1,003 definitions inside one target: the last five find the list full
  // (it stops short of the IDs of the hidden copies).
  CdStream body = CdStream::TextParagraphs({"before"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord()).Add(TableCellRecord({}));
  // The IDs run from 2 to 1004. The first 998, up to 999, fit the list, which leaves 1000 to 1004
  // for the five messages.
  for (uint16_t i = 0; i < 1003; ++i) body.Add(PabDefinitionRecord({.id = uint16_t(2 + i)}));
  body.Add(PabReferenceRecord(1004)).Add(TextRecord("cell")).Add(TableEndRecord());
  UseItems(CompositeItems("Body", body, 40000));
  std::vector<std::string> messages;
  g_messages = &messages;
  plat::SetHostMessageHandler(KeepMessage);
  // Messages must be switched on for the item, or the handler would have nothing to collect.
  item_->SuppressMessages = 0;
  const uint16_t status = SetHide("Table 1", "@True");
  // Handler and list are removed before the first assertion. A failing ASSERT leaves the test at
  // once, and the global would then point to a vector that no longer exists.
  plat::SetHostMessageHandler(nullptr);
  g_messages = nullptr;
  ASSERT_EQ(status, 0);
  EXPECT_EQ(messages, std::vector<std::string>(5, "TARNO: Unable to save additional obsoleted PAB definitions."));
  const std::vector<Bytes> records = StoredRecords();
  size_t hidden = 0;
  for (const Bytes& r : records) hidden += Sig(r) == 0xFF82 && (Word(r, 62) & 0x0800);
  // A lower bound, because hidden copies made for the other five definitions may come on top of
  // the 998.
  EXPECT_GE(hidden, 998u);
  // The definitions the list could not keep stay as they were, under their
  // own IDs: paragraphs outside the target may use them too.
  for (const Bytes& r : records) {
    // Equality with a freshly built record means that even the hide bit is not set on these five.
    if (Sig(r) == 0xFF82 && Word(r, 4) >= 1000 && Word(r, 4) <= 1004) {
      EXPECT_EQ(r, PabDefinitionRecord({.id = Word(r, 4)}));
    }
  }
  // Setting a formula can add empty text records, so these are left out before the visible text is
  // compared.
  std::vector<std::string> texts;
  for (const std::string& text : Texts(records))
    if (!text.empty()) texts.push_back(text);
  EXPECT_EQ(texts, (std::vector<std::string>{"before", "cell"}));
}

}  // namespace
}  // namespace enginetest

// The text actions' step over one text run, on action contexts prepared as
// the driver prepares them: replace, user replace, highlight, change font,
// font in use, the font description and the change of language; and the
// replacement of every match in a plain text.
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "richtext/construct/text_search.h"
#include "richtext/engine/action_prepare.h"
#include "richtext/records/records.h"
#include "platform/charset.h"
#include "session/session.h"
#include "format/statuses.h"
#include "tests/richtext/construct/construct_test_util.h"
#include "richtext/model/action_context.h"

namespace constructtest {
namespace {

using namespace testsupport;

// Stored low byte first, this signature opens a record as 0x85 0xFF. The BEGIN and END records of
// a text group carry signatures of their own, 221 and 222, so filtering on this value finds the
// text records themselves.
constexpr uint16_t kText = 0xFF85;

// The colour companion of a text group: signature 210, its length 8 in the second byte, and the
// red component at offset 4, where the highlight test reads it back.
Bytes ColourRecord(uint8_t red) { return Bytes{210, 8, 0x01, 0x00, red, 0, 0, 0}; }

// The characters begin at offset 8, after four header bytes and four font bytes. A shorter record
// would put the start past the end, so callers check the signature first.
std::string TextOf(const Bytes& r) { return std::string(r.begin() + 8, r.end()); }

// Groups are flattened here: BEGIN, colour and END records leave no entry. A test that cares about
// the grouping has to compare Signatures as well.
std::vector<std::string> Texts(const std::vector<Bytes>& records) {
  std::vector<std::string> out;
  for (const Bytes& r : records)
    if (Sig(r) == kText) out.push_back(TextOf(r));
  return out;
}

// Takes the step on one record without the driver's walk: Prepare builds the context, Apply takes
// the step and Output reads what it wrote. Nothing is committed to the note, so the written
// records stay in OutputRecords until the test or the destructor releases them.
class TextAction : public enginetest::EngineTest {
 protected:
  ~TextAction() override {
    if (item_ && item_->Backend) ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  }

  // A context for the action over the item's loaded records, prepared as the
  // driver prepares it, standing at the record numbered `at`.
  rtaction_info* Prepare(uint16_t code, const char* text1, const char* text2, uint32_t at, int32_t number1 = 0) {
    // A chunk the test has set beforehand is kept, which lets it turn on switches before the
    // preparation reads them.
    KavelRTChunk* chunk = chunk_ ? chunk_ : Chunk("Everything");
    chunk_ = chunk;
    // The search for the starting node below reads the backend's list, so this read-only run has
    // to come first.
    EXPECT_EQ(Run(chunk, kActionLocate), 0);  // loads the records
    // The previous context is destroyed here; a pointer returned by an earlier Prepare must not be
    // used after this.
    context_ = std::make_unique<rtaction_info>();
    rtaction_info* c = context_.get();
    c->session = &session_;
    c->chunk = chunk;
    c->action_code = code;
    c->number1 = number1;
    // The context stores the bare pointers, so the caller's strings must live until Apply has
    // returned.
    c->text1 = const_cast<char*>(text1);
    c->text2 = const_cast<char*>(text2);
    c->modifies = ActionModifies(code, number1);
    // Both conditions are needed: with the chunk's switch off the flag stays clear even for a
    // pattern such as "-*-".
    c->wildcards = chunk->TextWildcards && text2 && std::strpbrk(text2, "*?");
    EXPECT_EQ(PrepareAction(c), 0);
    EXPECT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
    // Record numbers count from 1, so 3 is the text in Plain and the BEGIN in Grouped. A number
    // beyond the list leaves the node null, which the check below reports.
    for (c->node = item_->Backend->records->first_record; c->node && c->node->record_number != at;)
      c->node = c->node->next;
    EXPECT_NE(c->node, nullptr);
    c->answer = &answer_;
    return c;
  }

  // Does not move the node: the step reports in skip_through the number of the last record it
  // consumed, and going on from there would be the walk's work.
  [[nodiscard]] plat::STATUS Apply(rtaction_info* c) {
    return ApplyTextActionToRecord(c->node->data, c->node->record_type, c->node->record_length, c);
  }

  std::vector<Bytes> Output() const { return enginetest::RecordBytes(item_->Backend->OutputRecords); }

  // Has to be set to null after another UseRecords, or Prepare goes on with the chunk made over
  // the records before.
  KavelRTChunk* chunk_ = nullptr;
  std::unique_ptr<rtaction_info> context_;
};

// Record 3 is the text. It stands without a BEGIN, so a step over it consumes that one record.
CdStream Plain(const std::string& text, FontId font = {}) {
  return CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord(text, font), ParagraphRecord()};
}

// Records 3 to 6 form the group: BEGIN, text, colour and END. The step starts at the BEGIN and has
// to find the text from there.
CdStream Grouped(const std::string& text) {
  return CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), BeginRecord(kText), TextRecord(text),
                  ColourRecord(0x80),      EndRecord(kText),      ParagraphRecord()};
}

// The matches lie at offsets 0 and 9, so the text falls into pieces starting at 0, 4, 9 and 13,
// each written as a record of its own.
TEST_F(TextAction, ReplaceWritesThePiecesAroundEachMatch) {
  UseRecords(Plain("Acme and Acme Corp"));
  rtaction_info* c = Prepare(kActionReplaceText, "Apex", "Acme", 3);
  ASSERT_EQ(Apply(c), 0);
  EXPECT_EQ(Texts(Output()), (std::vector<std::string>{"Apex", " and ", "Apex", " Corp"}))
      << "nothing before a match at offset 0";
  EXPECT_EQ(Signatures(Output()), (std::vector<uint16_t>{kText, kText, kText, kText}));
  EXPECT_EQ(answer_.first.text, "Acme");
  EXPECT_EQ(c->skip_through, 3u);
  EXPECT_TRUE(item_->Modified);
}

// The lower-case pattern finds "Acme", so case does not count. The text splits into two pieces,
// and with BEGIN, colour and END repeated around each, one group of four records becomes two.
TEST_F(TextAction, ReplaceKeepsTheGroupAroundEveryPiece) {
  UseRecords(Grouped("xx Acme"));
  rtaction_info* c = Prepare(kActionReplaceText, "Apex", "acme", 3);
  ASSERT_EQ(Apply(c), 0);
  const std::vector<Bytes> out = Output();
  EXPECT_EQ(Signatures(out), (std::vector<uint16_t>{221, kText, 210, 222, 221, kText, 210, 222}));
  EXPECT_EQ(Texts(out), (std::vector<std::string>{"xx ", "Apex"}));
  EXPECT_EQ(out[2], ColourRecord(0x80));
  EXPECT_EQ(c->skip_through, 6u) << "the run's records through its END are consumed";
}

// A group may hold more than one text record: each is searched, and every
// piece keeps the group's records around it.
CdStream GroupOfTwo(const std::string& first, const std::string& second) {
  // Records 3 to 7 are the group, with the texts at 4 and 5, so a step that consumes it ends at 7.
  return CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), BeginRecord(kText), TextRecord(first),
                  TextRecord(second),      ColourRecord(0x80),    EndRecord(kText),   ParagraphRecord()};
}

TEST_F(TextAction, EveryTextOfAGroupIsSearched) {
  const struct {
    const char* first;
    const char* second;
    std::vector<std::string> texts;
  } cases[] = {
      {"Acme one", "Acme two", {"Apex", " one", "Apex", " two"}},
      {"one", "Acme two", {"one", "Apex", " two"}},
      {"Acme one", "two", {"Apex", " one", "two"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.first);
    chunk_ = nullptr;
    UseRecords(GroupOfTwo(k.first, k.second));
    rtaction_info* c = Prepare(kActionReplaceText, "Apex", "Acme", 3);
    ASSERT_EQ(Apply(c), 0);
    const std::vector<Bytes> out = Output();
    EXPECT_EQ(Texts(out), k.texts);
    std::vector<uint16_t> expected;
    // One group of four records for each piece: the four pieces of the first case make sixteen
    // records.
    for (size_t i = 0; i < k.texts.size(); ++i) expected.insert(expected.end(), {221, kText, 210, 222});
    EXPECT_EQ(Signatures(out), expected);
    EXPECT_EQ(c->skip_through, 7u) << "the whole group is consumed";
    EXPECT_TRUE(item_->Modified);
    // Emptied before the next round, whose comparison would otherwise see these records too.
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  }
  // With no match in either text the five records of the group come out once, not split into one
  // group for each text.
  chunk_ = nullptr;
  UseRecords(GroupOfTwo("one", "two"));
  rtaction_info* c = Prepare(kActionReplaceText, "Apex", "Acme", 3);
  ASSERT_EQ(Apply(c), 0);
  EXPECT_EQ(Output(), (std::vector<Bytes>{BeginRecord(kText), TextRecord("one"), TextRecord("two"),
                                          ColourRecord(0x80), EndRecord(kText)}))
      << "a group without a match is written as it was";
  EXPECT_FALSE(item_->Modified);
}

// Neither code gets a search text here, so the font specification in text 1 applies to whole texts
// and none is cut into pieces.
TEST_F(TextAction, HighlightAndChangeFontReachEveryTextOfAGroup) {
  for (const uint16_t code : {kActionChangeFont, kActionHighlight}) {
    SCOPED_TRACE(code);
    chunk_ = nullptr;
    UseRecords(GroupOfTwo("one", "two"));
    rtaction_info* c = Prepare(code, "+Bold", nullptr, 3);
    ASSERT_EQ(Apply(c), 0);
    const std::vector<Bytes> out = Output();
    // Has to stop the test on a mismatch: the loop below would pass on an output without text
    // records.
    ASSERT_EQ(Texts(out), (std::vector<std::string>{"one", "two"}));
    for (const Bytes& r : out)
      if (Sig(r) == kText) {
        // Offset 5 is the font's attribute byte, after the four header bytes and the font's first
        // byte; bit 0x01 is bold and bit 0x02 italic.
        EXPECT_EQ(r[5] & 0x01, 1) << TextOf(r) << " in bold";
      }
    EXPECT_EQ(c->skip_through, 7u);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  }
}

TEST_F(TextAction, RunsWithoutAMatchAreWrittenUnchanged) {
  UseRecords(Grouped("nothing here"));
  rtaction_info* c = Prepare(kActionReplaceText, "Apex", "Acme", 3);
  ASSERT_EQ(Apply(c), 0);
  EXPECT_EQ(Output(), (std::vector<Bytes>{BeginRecord(kText), TextRecord("nothing here"), ColourRecord(0x80),
                                          EndRecord(kText)}));
  EXPECT_FALSE(item_->Modified);
}

// The match "Acme" gives four bytes of room. "Apexxxx" is cut to "Apex", and "Ap" is written as it
// is, without padding. In the last case the room ends inside the three-byte character that starts
// at offset 2, so the cut falls back to "Ax".
TEST_F(TextAction, UserReplaceWritesNoMoreThanTheMatchNorThanTheReplacement) {
  const std::string wide = plat::Utf8ToLmbcs("\xE6\x97\xA5");  // one character of three bytes
  const struct {
    std::string replacement;
    uint16_t link_state;
    std::vector<std::string> texts;
  } cases[] = {
      {"Apexxxx", 0, {"a ", "Apex", " b"}},  // cut to the match's length
      {"Ap", 0, {"a ", "Ap", " b"}},         // never read past a shorter one
      {"Apex", 1, {"a Acme b"}},             // a link state stops the replacement
      {"Ax" + wide, 0, {"a ", "Ax", " b"}},  // the cut ends between characters
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.replacement);
    chunk_ = nullptr;
    UseRecords(Plain("a Acme b"));
    chunk_ = Chunk("Everything");
    rtaction_info* c = Prepare(kActionUserReplaceText, k.replacement.c_str(), "Acme", 3);
    // Set after Prepare, so the step sees the link state but the loading run and the preparation
    // do not.
    chunk_->LinkState = k.link_state;
    ASSERT_EQ(Apply(c), 0);
    EXPECT_EQ(Texts(Output()), k.texts);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  }
}

// The pattern matches "-xyz-" from offset 2, hyphens included, which leaves "ab" and "cd" around
// the replacement.
TEST_F(TextAction, WildcardsFollowTheChunkSwitch) {
  UseRecords(Plain("ab-xyz-cd"));
  chunk_ = Chunk("Everything");
  // Must come before Prepare, which reads the switch when it works out the context's wildcard
  // flag.
  chunk_->TextWildcards = 1;
  rtaction_info* c = Prepare(kActionReplaceText, "#", "-*-", 3);
  ASSERT_EQ(Apply(c), 0);
  EXPECT_EQ(Texts(Output()), (std::vector<std::string>{"ab", "#", "cd"}));
}

// No font is handed in text 1. The output is nine records: a group of four for each match and, at
// index 4, the bare text between them.
TEST_F(TextAction, HighlightWritesMatchesInTheHighlightFont) {
  UseRecords(Plain("Acme and Acme"));
  rtaction_info* c = Prepare(kActionHighlightText, nullptr, "Acme", 3);
  ASSERT_EQ(Apply(c), 0);
  const std::vector<Bytes> out = Output();
  // RED +BOLD: the matches in bold, coloured, inside a text group.
  EXPECT_EQ(Signatures(out), (std::vector<uint16_t>{221, kText, 210, 222, kText, 221, kText, 210, 222}));
  EXPECT_EQ(Texts(out), (std::vector<std::string>{"Acme", " and ", "Acme"}));
  EXPECT_EQ(out[1][5] & 0x01, 1) << "bold";
  EXPECT_EQ(out[4][5] & 0x01, 0) << "the rest in the run's own font";
  EXPECT_EQ(out[2][4], 0xFF) << "red";
  EXPECT_FALSE(answer_.first.set) << "highlighting keeps no match";
}

// Text 2 is a font specification here, not a search text. Null selects the run whatever its font;
// "Italic" selects it if its attributes hold 0x02. A run that is not selected is still written,
// but leaves Modified clear.
TEST_F(TextAction, ChangeFontAppliesToRunsTheMatchSpecificationSelects) {
  const struct {
    const char* match;
    FontId font;
    bool changed;
  } cases[] = {
      {nullptr, {}, true},
      {"Italic", {.attributes = 0x02}, true},
      {"Italic", {}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.match ? k.match : "(none)");
    chunk_ = nullptr;
    UseRecords(Plain("words", k.font));
    rtaction_info* c = Prepare(kActionChangeFont, "+Bold", k.match, 3);
    ASSERT_EQ(Apply(c), 0);
    const std::vector<Bytes> out = Output();
    ASSERT_EQ(Texts(out), (std::vector<std::string>{"words"}));
    EXPECT_EQ((out.at(Find(out, kText))[5] & 0x01) != 0, k.changed);
    EXPECT_EQ(item_->Modified != 0, k.changed);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  }
}

// The bold round comes first, so an answer left over from it would show in the italic round, which
// must have none. A hit also sets done, as one matching run settles the question.
TEST_F(TextAction, FontInUseAnswersOnlyForAMatchingRun) {
  for (const char* spec : {"Bold", "Italic"}) {
    SCOPED_TRACE(spec);
    chunk_ = nullptr;
    UseRecords(Plain("words", {.attributes = 0x01}));
    rtaction_info* c = Prepare(kActionFontInUse, spec, nullptr, 3);
    ASSERT_EQ(Apply(c), 0);
    const bool used = std::strcmp(spec, "Bold") == 0;
    EXPECT_EQ(answer_.first.set, used);
    EXPECT_EQ(answer_.first.text, used ? "1" : "");
    EXPECT_EQ(c->done != 0, used);
    EXPECT_TRUE(Output().empty()) << "a read writes nothing";
  }
}

// Number 1 picks the property: 2328 gives the size and 2333 the style, from the bytes 14 and 0x02
// of the font record, while 2317 gives a description holding both. One chunk serves all the
// rounds, since the action leaves the records alone.
TEST_F(TextAction, TheFontDescriptionTakesTheFontRecordAndDropsTheLastBlank) {
  // A text-effect font record overrides the text record's own font.
  const Bytes font_record{0xC3, 0xFF, 8, 0, 4, 0x02, 0, 14};
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), BeginRecord(kText), font_record,
                      TextRecord("x"), EndRecord(kText)});
  const struct {
    int32_t property;
    const char* text;
  } cases[] = {{2328, "14pt"}, {2333, "Italic"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.property);
    rtaction_info* c = Prepare(13, nullptr, nullptr, 3, k.property);
    ASSERT_EQ(Apply(c), 0);
    EXPECT_EQ(answer_.third.text, k.text);
    EXPECT_TRUE(c->done);
  }
  rtaction_info* c = Prepare(13, nullptr, nullptr, 3, 2317);
  ASSERT_EQ(Apply(c), 0);
  const std::string all = answer_.third.text;
  EXPECT_NE(all.find("Italic"), std::string::npos) << all;
  EXPECT_NE(all.find("14pt"), std::string::npos) << all;
  EXPECT_NE(all.back(), ' ') << all;
}

TEST_F(TextAction, ChangeLanguageDropsBothLanguageRecords) {
  const Bytes language110 = PlainRecord(110, 4), language111 = PlainRecord(111, 4);
  const CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), BeginRecord(kText), language110,
                      language111,            TextRecord("x"),       EndRecord(kText)};
  const struct {
    const char* text1;
    std::vector<uint16_t> out;
  } cases[] = {
      {nullptr, {221, kText, 222}},
      {"en", {221, 110, 111, kText, 222}},  // a language given: not this branch's work
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text1 ? k.text1 : "(none)");
    chunk_ = nullptr;
    UseRecords(body);
    rtaction_info* c = Prepare(2824, k.text1, nullptr, 3);
    ASSERT_EQ(Apply(c), 0);
    EXPECT_EQ(Signatures(Output()), k.out);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  }
}

// Record 2 is no text, and the step answers with an error instead of writing the record through.
TEST_F(TextAction, ARunWithoutTextIsRefused) {
  UseRecords(Plain("x"));
  rtaction_info* c = Prepare(kActionReplaceText, "a", "x", 2);  // the paragraph reference
  EXPECT_EQ(Apply(c), kStatusBadInput);
  EXPECT_TRUE(Output().empty());
}

// ReplaceTextMatches over plain texts: the new text as its result, the last
// match as the operation's first short answer.
class ReplaceMatches : public ::testing::Test {
 protected:
  int32_t Replace(const std::string& text, const char* replacement, const char* search, int32_t n1 = 0,
                  int32_t n2 = 0) {
    // The members not set below stay zero: no chunk, item or writer stands behind this context, so
    // the replacement has to work from the texts and numbers alone.
    rtaction_info c{};
    c.session = &session_;
    c.text1 = const_cast<char*>(replacement);
    c.text2 = const_cast<char*>(search);
    c.number1 = n1;
    c.number2 = n2;
    // No chunk switch is asked here; a * or ? in the pattern is enough.
    c.wildcards = search && std::strpbrk(search, "*?");
    // Cleared for each call, so that the last match of the call before cannot pass for this one's.
    answer_ = ActionAnswer{};
    c.answer = &answer_;
    return ReplaceTextMatches(text.data(), uint32_t(text.size()), &c, &result_);
  }
  RAZAviZiredod session_;
  ActionAnswer answer_;
  // Not empty at the start and not cleared between calls, so a replacement that only appended, or
  // left the old text behind on a refusal, would show.
  std::string result_ = "left over";
};

// Zero in number 1 or 2 takes the whole string. With number 2 at 2, "-bxx" searches for "-b", so
// "a-b-c" becomes "a+-c". The * takes the shortest stretch: "<1>" and "<22>" are two matches, not
// one from the first < to the last >. The last match keeps the text's own spelling, "acme" for the
// pattern "ACME".
TEST_F(ReplaceMatches, EveryMatchIsReplaced) {
  const struct {
    std::string text;
    const char* replacement;
    const char* search;
    int32_t n1, n2;
    const char* result;
    const char* last_match;
  } cases[] = {
      {"Acme and Acme Corp", "Apex", "Acme", 0, 0, "Apex and Apex Corp", "Acme"},
      {"Acme and acme", "", "ACME", 0, 0, " and ", "acme"},
      {"Acme", nullptr, "Acme", 0, 0, "", "Acme"},          // an absent replacement is empty
      {"a-b-c", "+-", "-", 1, 0, "a+b+c", "-"},             // number 1 measures the replacement
      {"a-b-c", "+", "-bxx", 0, 2, "a+-c", "-b"},          // number 2 measures the pattern
      {"x <1> y <22>", "N", "<*>", 0, 0, "x N y N", "<22>"},
      {"no match", "N", "zz", 0, 0, "no match", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const int32_t length = Replace(k.text, k.replacement, k.search, k.n1, k.n2);
    EXPECT_EQ(length, int32_t(std::strlen(k.result)));
    EXPECT_EQ(result_, k.result);
    EXPECT_EQ(answer_.first.text, k.last_match);
    // The session's working texts are the chunk's to write, not the search's.
    EXPECT_STREQ(session_.ScratchText1, "");
    EXPECT_STREQ(session_.ScratchText2, "");
  }
}

TEST_F(ReplaceMatches, ANewTextThatWouldNotFitIsRefused) {
  const std::string text(1000, 'a');
  EXPECT_EQ(Replace(text, "bbbbbbbbbb", "a"), -1) << "ten thousand bytes do not fit";
  EXPECT_EQ(result_, "");
  const std::string fits(kScratchTextSize - 1, 'a');
  EXPECT_EQ(Replace(fits, "b", "a"), int32_t(kScratchTextSize - 1));
  // The pattern takes all 5000 bytes as one match, which leaves a single "d". A source text longer
  // than the scratch text is therefore accepted as long as the result fits.
  const std::string match(5000, 'c');
  EXPECT_EQ(Replace(match, "d", "c*"), 1) << "a long match is kept cut to the scratch text";
  EXPECT_EQ(answer_.first.text.size(), kScratchTextSize - 1);
}

// The fixed seed makes a failing round repeatable. Texts stay below 40 bytes and replacements
// below 6, so a result refused for its size would be an error.
TEST_F(ReplaceMatches, SeededFuzzOfPatternsAndTexts) {
  std::mt19937 random(25);
  const char alphabet[] = "ab*?- \x10\x93\x82";
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, ' '), search(1 + random() % 5, ' '), replacement(random() % 6, ' ');
    // The draw leaves out the array's closing zero byte, which would end a pattern or a
    // replacement early.
    for (char& ch : text) ch = alphabet[random() % (sizeof alphabet - 1)];
    for (char& ch : search) ch = alphabet[random() % (sizeof alphabet - 1)];
    for (char& ch : replacement) ch = alphabet[random() % (sizeof alphabet - 1)];
    const int32_t length = Replace(text, replacement.c_str(), search.c_str());
    ASSERT_GE(length, 0) << round;
    ASSERT_EQ(result_.size(), size_t(length)) << round;
  }
}

}  // namespace
}  // namespace constructtest

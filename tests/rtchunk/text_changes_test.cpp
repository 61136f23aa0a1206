// The chunk's text, font, paragraph, highlight and doclink methods, and its
// named and text searches: the requests they send and what comes back.
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "rtchunk/rtchunk.h"
#include "format/statuses.h"
#include "platform/charset.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Loads small bodies into the fixture's item, calls chunk methods and checks both the answers and
// the records stored afterwards. The helpers take stored records apart: a signature is the low
// byte alone unless the second byte is 0xFF, so bytes 85 FF give 0xFF85. Text is compared run by
// run where the splitting matters and joined where just the wording does. Some methods answer the
// same value whether or not they did the work, so their tests also look at Status or at the
// records. After loading a new body, a test takes a new chunk before it calls again.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Reads a little-endian word: bytes 34 12 give 0x1234. A record too short for it throws from at()
// instead of reading past its end.
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

std::vector<Bytes> Only(const std::vector<Bytes>& records, uint16_t signature) {
  std::vector<Bytes> out;
  for (const Bytes& r : records)
    if (Sig(r) == signature) out.push_back(r);
  return out;
}

// Gives one string per 0xFF85 record, so a split run shows up as two entries. The text starts at
// byte 8 and fills the rest, hence a record passed in must have at least 8 bytes.
std::vector<std::string> Runs(const std::vector<Bytes>& records) {
  std::vector<std::string> out;
  for (const Bytes& r : Only(records, 0xFF85)) out.emplace_back(r.begin() + 8, r.end());
  return out;
}

using TextChanges = EngineTest;

// The flags add up: EVERYTHING is 31, the five bits 1, 2, 4, 8 and 16 together. No filter counts
// as TEXT. Words are found inside longer ones, so CONTEXT gives TEXT's bit, yet NONTEXT gives 2
// and not 3.
TEST_F(TextChanges, ScopeWordsAreCaseSensitive) {
  const struct {
    const char* filter;
    uint32_t flags;
  } cases[] = {{nullptr, 1},          {"", 1},           {"text", 0},        {"TEXT", 1},
               {"NONTEXT", 2},        {"NONTEXT TEXT", 3}, {"TEXT,NONTEXT", 3}, {"EVERYTHING", 31},
               {"FORMULA URL", 0x14}, {"HIDEWHEN", 8},   {"CONTEXT", 1}};
  for (const auto& k : cases) EXPECT_EQ(ScopeFlagsOf(k.filter), k.flags) << (k.filter ? k.filter : "null");
}

TEST_F(TextChanges, ReplaceTextWChecksItsArgumentsAndItsScope) {
  UseRecords(CdStream::TextParagraphs({"Acme and Acme Corp"}));
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->ReplaceTextW(nullptr, 0, "x", 1, nullptr), kStatusMissingArgument);
  EXPECT_EQ(chunk->ReplaceTextW("Acme", 4, nullptr, 0, nullptr), kStatusMissingArgument);
  // The lower case word sets no scope flag, so the call succeeds with nothing to search and the
  // text stays.
  EXPECT_EQ(chunk->ReplaceTextW("Acme", 4, "Apex", 4, "text"), 0);
  EXPECT_EQ(Runs(StoredRecords()), (std::vector<std::string>{"Acme and Acme Corp"})) << "lower case scope";
  // A stated length longer than the text is held to the text.
  EXPECT_EQ(chunk->ReplaceTextW("Acme", 400, "Apex", 0, nullptr), 0);
  // A replacement length of 0 takes the whole replacement text. Both matches end up in runs of
  // their own, which turns one run into four.
  EXPECT_EQ(Runs(StoredRecords()), (std::vector<std::string>{"Apex", " and ", "Apex", " Corp"}));
}

// A stated length that ends inside a character is held to the whole
// characters before it: no half character is searched for or written.
TEST_F(TextChanges, ReplaceTextWLengthsTakeWholeCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  // With a one-byte form no length could end inside the character, and the cases below would test
  // nothing.
  ASSERT_GT(wide.size(), 1u);
  // In the first case, 2 bytes of the replacement cover "x" and the first byte of the wide
  // character, so "x" alone is written. In the second, 3 bytes of the target cover "Ac" and one
  // such byte, so "Ac" is searched for and "Yme here" remains.
  const struct {
    std::string target;
    uint16_t target_length;
    std::string with;
    uint16_t with_length;
    const char* text;  // the body's text afterwards, before the wide character's bytes
  } cases[] = {
      {"Acme", 4, "x" + wide, 2, "x here"},
      {"Ac" + wide, 3, "Y", 1, "Yme here"},
  };
  for (const auto& k : cases) {
    UseRecords(CdStream::TextParagraphs({"Acme here"}));
    KavelRTChunk* chunk = Chunk("Everything");
    ASSERT_EQ(chunk->ReplaceTextW(k.target.c_str(), k.target_length, k.with.c_str(), k.with_length, nullptr), 0);
    std::string text;
    for (const std::string& run : Runs(StoredRecords())) text += run;
    EXPECT_EQ(text, k.text) << k.target_length << " " << k.with_length;
  }
}

TEST_F(TextChanges, ReplacingAWordByItselfKeepsTheText) {
  UseRecords(CdStream::TextParagraphs({"the cat sat on the mat", "the end"}));
  KavelRTChunk* chunk = Chunk("Everything");
  // The digest comes back in the session's return area, which the next call uses again; copying it
  // into a string keeps the first digest for the comparison.
  auto digest = [&]() {
    chunk->AlterRichText(kActionTextMD5, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(chunk->Status, 0);
    return std::string(session_.ReturnArea);
  };
  const std::string before = digest();
  ASSERT_EQ(chunk->ReplaceTextW("the", 3, "the", 3, nullptr), 0);
  // Shows that the replacement really took place: the body starts with two runs, and "the" occurs
  // three times. Without this check, equal digests would also pass if nothing had been touched.
  EXPECT_GT(Runs(StoredRecords()).size(), 2u) << "the runs are split";
  EXPECT_EQ(digest(), before);
}

// The second argument limits how much of the search text counts, with 0 for the whole of it. With
// 0, "abc" is found once in "xx abc ab"; with 2 the search is for "ab", which is found twice and
// leaves "c " as a run between the two.
TEST_F(TextChanges, HighlightTextLengthCountsCharacters) {
  const struct {
    uint16_t characters;
    std::vector<std::string> runs;
  } cases[] = {{0, {"xx ", "abc", " ab"}}, {2, {"xx ", "ab", "c ", "ab"}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.characters);
    UseRecords(CdStream::TextParagraphs({"xx abc ab"}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(chunk->HighlightText(nullptr, 0), kStatusMissingArgument);
    ASSERT_EQ(chunk->HighlightText("abc", k.characters), 0);
    const std::vector<Bytes> stored = StoredRecords();
    EXPECT_EQ(Runs(stored), k.runs);
    // The highlighted pieces are in the highlight font (red, bold).
    for (const Bytes& r : Only(stored, 0xFF85)) {
      // rfind from position 0 matches at the start of the run and nowhere else. This picks "abc"
      // or "ab" but passes over " ab", which begins with a blank and was not highlighted.
      if (std::string(r.begin() + 8, r.end()).rfind("ab", 0) == 0) {
        EXPECT_TRUE(r[5] & 1) << "bold";
      }
    }
  }
}

TEST_F(TextChanges, FontAndParagraphMethods) {
  UseRecords(CdStream::TextParagraphs({"plain"}));
  KavelRTChunk* chunk = Chunk("Everything");
  // A missing font specification answers 0, the same as a font that is not used. The changing
  // methods below likewise take a null specification as nothing to do and not as an error.
  EXPECT_EQ(chunk->FontInUse(nullptr), 0);
  EXPECT_EQ(chunk->FontInUse("+BOLD"), 0);
  EXPECT_EQ(chunk->ChangeFont(nullptr, nullptr, 0), 0);
  ASSERT_EQ(chunk->ChangeFont("+BOLD", nullptr, 0), 0);
  EXPECT_EQ(chunk->FontInUse("+BOLD"), 1);
  EXPECT_EQ(chunk->ChangeParagraph(nullptr, nullptr, 0), 0);
  ASSERT_EQ(chunk->ChangeParagraph("Justify=Right", nullptr, 0), 0);
  // The word at byte 6 of the first paragraph definition follows the 4-byte header and the 2-byte
  // id; it reads 1 once Justify=Right is applied.
  EXPECT_EQ(Word(Only(StoredRecords(), 0xFF82).at(0), 6), 1);
  ASSERT_EQ(chunk->Highlight(0), 0);
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("")});
  EXPECT_EQ(Chunk("Everything")->FontInUse(""), 0) << "no text";
}

// A long name replaces its own placeholder, never one that holds only the
// name's beginning.
TEST_F(TextChanges, ReplaceTextWithJsonKeepsLongNamesWhole) {
  // The names differ in their last character alone: 99 against 100 times "n". A name cut to 99
  // characters on the way would match the shorter placeholder, which has to stay as it is.
  const std::string value(100, 'v'), name(100, 'n');
  const std::string start = "{{" + name.substr(0, 99) + "}}";
  UseRecords(CdStream::TextParagraphs({"<{{v}}>" + start + "|{{" + name + "}}"}));
  KavelRTChunk* chunk = Chunk("Everything");
  const std::string json = "{\"v\": \"" + value + "\", \"" + name + "\": \"R\"}";
  ASSERT_EQ(chunk->ReplaceTextWithJSON(json.c_str(), nullptr, nullptr), 0);
  std::string text;
  for (const std::string& run : Runs(StoredRecords())) text += run;
  EXPECT_EQ(text, "<" + value + ">" + start + "|R");
}

TEST_F(TextChanges, ReplaceTextWithJsonChecksItsArguments) {
  UseRecords(CdStream::TextParagraphs({"{{name}}"}));
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->ReplaceTextWithJSON(nullptr, nullptr, nullptr), kStatusMissingArgument);
  EXPECT_EQ(chunk->ReplaceTextWithJSON("", nullptr, nullptr), kStatusMissingArgument);
  // Broken JSON gets another status than a missing or empty text, so a caller can tell the two
  // apart.
  EXPECT_EQ(chunk->ReplaceTextWithJSON("{\"name\": ", nullptr, nullptr), kStatusBadInput);
  EXPECT_EQ(chunk->ReplaceTextWithJSON("{\"name\": \"x\"}", nullptr, nullptr), 0);
  EXPECT_EQ(Runs(StoredRecords()), (std::vector<std::string>{"x"}));
  // These texts parse, but none yields an object with a member to replace by; they get the same
  // status as JSON that does not parse.
  for (const char* nothing : {"[]", "{}", "3", "[1, 2]"})
    EXPECT_EQ(chunk->ReplaceTextWithJSON(nothing, nullptr, nullptr), kStatusBadInput) << nothing;
  // Text after the object: the whole text does not parse and nothing is replaced.
  UseRecords(CdStream::TextParagraphs({"{{name}}"}));
  chunk = Chunk("Everything");
  EXPECT_EQ(chunk->ReplaceTextWithJSON("{\"name\": \"x\"} tail", nullptr, nullptr), kStatusBadInput);
  EXPECT_EQ(Runs(StoredRecords()), (std::vector<std::string>{"{{name}}"}));
  // The chunk has no item at all, and the call still has to come back with a status.
  KavelRTChunk unconnected(&session_, nullptr);
  EXPECT_EQ(unconnected.ReplaceTextWithJSON("{}", nullptr, nullptr), kStatusBadInput);
  // An item that is not connected has nothing to replace in.
  KavelRTItem loose(&session_);
  KavelRTChunk on_loose(&session_, &loose);
  EXPECT_EQ(on_loose.ReplaceTextWithJSON("{\"name\": \"x\"}", nullptr, nullptr), kStatusBadInput);
}

// Puts the runs together again, for tests where a replacement may be spread over several runs and
// the boundaries do not matter.
std::string Joined(const std::vector<Bytes>& records) {
  std::string text;
  for (const std::string& run : Runs(records)) text += run;
  return text;
}

// A long text value replaces its placeholder whole (a character of several
// bytes among it too); a value that cannot be placed (longer than one text
// record) is answered as a failure, which a later replacement that succeeds
// does not hide.
TEST_F(TextChanges, ReplaceTextWithJsonPlacesLongValuesWholeOrFails) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_GE(wide.size(), 2u);
  // The wide character stands after 129 or 300 single bytes, so it would show if a long value were
  // cut up in the middle of a character. The values are UTF-8 going in, and the expected texts
  // hold the character's LMBCS bytes.
  struct { std::string value, kept; } cases[] = {
      {std::string(129, 'a') + "\xE4\xB8\xAD", std::string(129, 'a') + wide},
      {std::string(300, 'b') + "\xE4\xB8\xAD" + std::string(300, 'c'), std::string(300, 'b') + wide + std::string(300, 'c')}};
  for (const auto& c : cases) {
    UseRecords(CdStream::TextParagraphs({"{{name}}"}));
    KavelRTChunk* chunk = Chunk("Everything");
    const std::string json = "{\"name\":\"" + c.value + "\"}";
    ASSERT_EQ(chunk->ReplaceTextWithJSON(json.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(Joined(StoredRecords()), c.kept) << c.value.size();
  }
  UseRecords(CdStream::TextParagraphs({"{{long}}|{{short}}"}));
  KavelRTChunk* chunk = Chunk("Everything");
  // 70000 bytes are more than a 16-bit length can state (65535). The short value comes second, so
  // its success must not reset the failure already noted.
  const std::string json = "{\"long\":\"" + std::string(70000, 'x') + "\",\"short\":\"s\"}";
  EXPECT_NE(chunk->ReplaceTextWithJSON(json.c_str(), nullptr, nullptr), 0);
  EXPECT_NE(chunk->Status, 0);
  // Looks for 1000 characters of the value and not for all 70000, so that a shortened copy is
  // noticed as well.
  EXPECT_EQ(Joined(StoredRecords()).find(std::string(1000, 'x')), std::string::npos) << "never placed cut";
}

TEST_F(TextChanges, ReplaceTextWithJsonFillsPlaceholdersByType) {
  // A placeholder without a member stays as it is, and so does one whose value is an array. A null
  // empties its placeholder, which leaves the two blanks after 2.5. Booleans are written as
  // "false" or as the TrueString option says, and "@Name" does not fill "{{Name}}". From an array
  // the first object is used, and ChildOf names the member under which to look for it. Other
  // delimiters replace the default ones, so "{{Name}}" then stays.
  const struct {
    const char* json;
    const char* options;
    const char* after;
  } cases[] = {
      {R"({"Name":"Smith"})", "", "Smith and Smith; [[Name]] {{flag}} {{n}} {{gone}} {{list}}"},
      {R"({"Name":"Smith"})", "StartDelim=[[ EndDelim=]]", "{{Name}} and {{Name}}; Smith {{flag}} {{n}} {{gone}} {{list}}"},
      {R"({"flag":true,"n":2.5,"gone":null,"list":[1],"@Name":"x"})", "TrueString=Yes",
       "{{Name}} and {{Name}}; [[Name]] Yes 2.5  {{list}}"},
      {R"({"flag":false,"n":3})", "", "{{Name}} and {{Name}}; [[Name]] false 3 {{gone}} {{list}}"},
      {R"([{"Name":"First"},{"Name":"Second"}])", "", "First and First; [[Name]] {{flag}} {{n}} {{gone}} {{list}}"},
      {R"({"data":[{"Name":"Deep"}]})", "ChildOf=data", "Deep and Deep; [[Name]] {{flag}} {{n}} {{gone}} {{list}}"},
  };
  for (const auto& c : cases) {
    UseRecords(CdStream::TextParagraphs({"{{Name}} and {{Name}}; [[Name]] {{flag}} {{n}} {{gone}} {{list}}"}));
    EXPECT_EQ(Chunk("Everything")->ReplaceTextWithJSON(c.json, c.options, nullptr), 0) << c.json;
    EXPECT_EQ(Joined(StoredRecords()), c.after) << c.json << " " << c.options;
  }
  // Option words and delimiters are read whole, however long.
  const std::string yes(200, 'Y'), start(20, '<'), end(20, '>');
  UseRecords(CdStream::TextParagraphs({start + "flag" + end}));
  // The delimiters are quoted here, whereas the table above passes them bare; both forms are read.
  // The result must be the 200 letters alone, since a delimiter cut short would leave some of its
  // 20 characters behind.
  const std::string options = "TrueString=" + yes + " StartDelim='" + start + "' EndDelim='" + end + "'";
  EXPECT_EQ(Chunk("Everything")->ReplaceTextWithJSON(R"({"flag":true})", options.c_str(), nullptr), 0);
  EXPECT_EQ(Joined(StoredRecords()), yes);
}

// A placeholder's name is matched in the text's own character set: a name
// with characters beyond ASCII finds its placeholder.
TEST_F(TextChanges, ReplaceTextWithJsonFindsNamesBeyondAscii) {
  // The literal is split before "e" because a hex escape takes in every hex digit that follows;
  // unsplit, 9F and "e" would be read as one number.
  const char* name = "Gr\xC3\xB6\xC3\x9F" "e";  // "Groesse" with o-umlaut and sharp s
  // The body is stored in LMBCS while the JSON below stays UTF-8, so comparing the bytes of the
  // two names directly would find nothing.
  UseRecords(CdStream::TextParagraphs({plat::Utf8ToLmbcs((std::string("{{") + name + "}} cm").c_str())}));
  const std::string json = std::string("{\"") + name + "\":\"12\"}";
  ASSERT_EQ(Chunk("Everything")->ReplaceTextWithJSON(json.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(Joined(StoredRecords()), "12 cm");
}

CdStream TwoLinks() {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("a")};
  // The length 5 keeps both zeros after "one"; a string made from the bare literal would stop at
  // the first.
  body.Add(InlineLinkRecord(LinkBytes(1), std::string("one\0\0", 5)));
  body.Add(InlineLinkRecord(LinkBytes(5), std::string("two\0\0", 5)));
  return body;
}

// Reads the popup text of a 0xFF92 record from byte 44 up to its first zero, so the record must
// hold a terminated text there.
std::vector<std::string> Popups(const std::vector<Bytes>& records) {
  std::vector<std::string> out;
  for (const Bytes& r : Only(records, 0xFF92)) out.emplace_back(reinterpret_cast<const char*>(r.data()) + 44);
  return out;
}

TEST_F(TextChanges, ChangeDoclinksMatchesByIdAndStoresNoneAsABlank) {
  UseRecords(TwoLinks());
  KavelRTChunk* chunk = Chunk("Everything");
  // Replica ID of the second link: words 0x55555555, 0x66666666 -> digits high part first.
  EXPECT_EQ(chunk->ChangeDoclinks(nullptr, nullptr, nullptr, "*none*", 0, nullptr, "6666666655555555", nullptr,
                                  nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0),
            0);
  // The method answers 0 here and also for the malformed ID further down; Status is what tells
  // them apart.
  EXPECT_EQ(chunk->Status, 0);
  // The ID matched the second link alone, so "one" is untouched and "*none*" has become a single
  // blank.
  EXPECT_EQ(Popups(StoredRecords()), (std::vector<std::string>{"one", " "}));
  // "*NONE*" as a match text finds the blank it was stored as.
  EXPECT_EQ(chunk->ChangeDoclinks(nullptr, nullptr, nullptr, "back", 0, nullptr, nullptr, nullptr, nullptr, "*NONE*",
                                  0, nullptr, nullptr, 0, nullptr, 0),
            0);
  EXPECT_EQ(Popups(StoredRecords()), (std::vector<std::string>{"one", "back"}));
  // Puts the blank back by matching the plain text, so that the next call, which must change
  // nothing, would show if it wrote "new".
  EXPECT_EQ(chunk->ChangeDoclinks(nullptr, nullptr, nullptr, "*none*", 0, nullptr, nullptr, nullptr, nullptr, "back",
                                  0, nullptr, nullptr, 0, nullptr, 0),
            0);
  EXPECT_EQ(Popups(StoredRecords()), (std::vector<std::string>{"one", " "}));
  // A malformed match ID changes nothing (it would match every link).
  EXPECT_EQ(chunk->ChangeDoclinks(nullptr, nullptr, nullptr, "new", 0, nullptr, "666666665555555", nullptr, nullptr,
                                  nullptr, 0, nullptr, nullptr, 0, nullptr, 0),
            0);
  EXPECT_EQ(chunk->Status, kStatusMissingArgument);
  EXPECT_EQ(Popups(StoredRecords()), (std::vector<std::string>{"one", " "}));
  // Without match values every link changes; the request does not outlive the call.
  EXPECT_EQ(chunk->ChangeDoclinks(nullptr, nullptr, nullptr, "all", 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                  nullptr, nullptr, 0, nullptr, 0),
            0);
  EXPECT_EQ(Popups(StoredRecords()), (std::vector<std::string>{"all", "all"}));
  // The request lies in the session's globals and not in the chunk, so a mark left at 'Y' would
  // still be there for the session's next call.
  EXPECT_NE(session_.Globals->doclink_change.new_marks[kDoclinkComment], 'Y');
}

// A link value set as a property changes that value of every link of the
// chunk and nothing else; the request is gone afterwards.
TEST_F(TextChanges, LinkPropertiesRetargetEveryLink) {
  UseRecords(TwoLinks());
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->SetPropertyText("LinkPopupText", "new", 0), 1);
  EXPECT_EQ(Popups(StoredRecords()), (std::vector<std::string>{"new", "new"}));
  // PopupText reaches the same value as LinkPopupText. An empty text is stored as one blank, just
  // as "*none*" is.
  EXPECT_EQ(chunk->SetPropertyText("PopupText", "", 0), 1);
  EXPECT_EQ(Popups(StoredRecords()), (std::vector<std::string>{" ", " "}));
  // A replica ID of 15 digits stores nothing: the links keep their values.
  const std::vector<Bytes> before = StoredRecords();
  // The answer is 1 although nothing is stored, so the test compares the records to see that the
  // links kept their values.
  EXPECT_EQ(chunk->SetPropertyText("LinkReplicaID", "0123456789ABCDE", 0), 1);
  EXPECT_EQ(StoredRecords(), before);
  for (char mark : session_.Globals->doclink_change.new_marks) EXPECT_NE(mark, 'Y');
}

TEST_F(TextChanges, ReplicaIdTexts) {
  // Both words start as 1, so the zeros checked below must have been written by the call.
  plat::TIMEDATE id{{1, 1}};
  EXPECT_EQ(ParseReplicaIDText(&id, "*none*", 0, 1), 1);
  EXPECT_EQ(id.Innards[0], 0u);
  EXPECT_EQ(id.Innards[1], 0u);
  // The last argument decides whether "*none*" is accepted, and the one before it does the same
  // for an empty text.
  EXPECT_EQ(ParseReplicaIDText(&id, "*none*", 0, 0), 0);
  EXPECT_EQ(ParseReplicaIDText(&id, "0123456789ABCDEF", 0, 0), 1);
  // The digits are written high part first: the last eight go to Innards[0] and the first eight to
  // Innards[1].
  EXPECT_EQ(id.Innards[0], 0x89ABCDEFu);
  EXPECT_EQ(id.Innards[1], 0x01234567u);
  EXPECT_EQ(ParseReplicaIDText(&id, "0123456789ABCDE", 0, 0), 0);
  // Sixteen characters, but "G" is no hex digit; the right length is not enough.
  EXPECT_EQ(ParseReplicaIDText(&id, "0123456789ABCDEG", 0, 0), 0);
  EXPECT_EQ(ParseReplicaIDText(&id, "", 1, 0), 1);
  EXPECT_EQ(ParseReplicaIDText(&id, nullptr, 0, 0), 0);
  EXPECT_EQ(ParseReplicaIDText(nullptr, "0123456789ABCDEF", 0, 0), 0);
}

// Case does not matter, and a word need not be matched to its end: "ENTIRx" still counts as
// ENTIRE. "start" gives 0, though, because STARTS needs its final S. ENTIRE and EXACT are the same
// kind.
TEST_F(TextChanges, SearchKinds) {
  const struct {
    const char* word;
    uint16_t kind;
  } cases[] = {{"entire", 1}, {"ENTIRx", 1}, {"exact", 1}, {"STARTS", 2}, {"start", 0}, {"ends", 3},
               {"substring", 4}, {"event", 5}, {"font", 8}, {"notfont", 9}, {"other", 0}, {nullptr, 0}};
  for (const auto& k : cases) EXPECT_EQ(SearchKindOf(k.word), k.kind) << (k.word ? k.word : "null");
}

// Lays out the id's length in 16 bits, then 20 zero bytes, then the id without a terminator.
Bytes IdAttributes(const std::string& id) {
  ByteWriter w;
  w.U16(uint16_t(id.size())).Zeros(20).Text(id);
  return Record(0xFF7A, w.Take());
}

// A table in a BEGIN group with its HTML ID.
void AddTable(CdStream& body, const std::string& id, const char* text) {
  // The group with the id is closed before the table itself begins, so a search has to tie the
  // name to the table that follows it.
  body.Add(ParagraphRecord()).Add(BeginRecord(0xFFFB)).Add(PreTableBeginRecord(1, 1));
  // An empty id adds no attribute record. Such a table has no name to find but still takes up an
  // ordinal.
  if (!id.empty()) body.Add(IdAttributes(id));
  body.Add(EndRecord(0xFFFB)).Add(TableBeginRecord()).Add(TableCellRecord({})).Add(TextRecord(text));
  body.Add(TableEndRecord());
}

// Properties longer than the return area: the answer says so, and the text
// it holds ends after a whole pair.
TEST_F(TextChanges, PropertiesWithoutRoomAreAFailure) {
  // head is the size of the fixed part including the 4-byte header, hence head - 4 zero bytes
  // before the text. The length goes into the first two of them, low byte first: 33000 is 0x80E8
  // and is stored as E8 80.
  const auto text_record = [](uint16_t signature, size_t head, const std::string& text) {
    Bytes body(head - 4, 0);
    body[0] = uint8_t(text.size());
    body[1] = uint8_t(text.size() >> 8);
    body.insert(body.end(), text.begin(), text.end());
    return Record(signature, body);
  };
  // One text of 33000 characters fits the return area, but two of them, 66000 together, do not.
  const std::string alt(33000, 'l'), caption(33000, 'c');
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(GraphicRecord()).Add(text_record(0xFFCA, 12, alt)).Add(text_record(0xFF76, 28, caption));
  body.Add(ParagraphRecord()).Add(TextRecord("b"));
  UseRecords(body);
  KavelRTChunk* graphic = Chunk("Graphic 1");
  const std::string text = graphic->GetTargetProperties("Graphic 1", "");
  EXPECT_EQ(graphic->Status, kStatusValueTooLarge) << text.size();
  EXPECT_NE(text.find(alt), std::string::npos);
  EXPECT_EQ(text.find(std::string(10, 'c')), std::string::npos) << "the caption's pair is left out whole";
  ASSERT_GE(text.size(), 2u);
  // A pair ends with a quote and a blank, so this ending shows that the text was not cut within
  // one.
  EXPECT_EQ(text.substr(text.size() - 2), "' ");
}

TEST_F(TextChanges, FindNamedChunkGivesTheOrdinalInTheWholeItem) {
  CdStream body = CdStream::TextParagraphs({"top"});
  AddTable(body, "Totals", "t1");
  AddTable(body, "", "t2");
  AddTable(body, "Other", "t3");
  AddTable(body, "Totals", "t4");
  body.Add(ParagraphRecord()).Add(ButtonRecord("Save")).Add(ButtonRecord("Save as")).Add(ButtonRecord("Print"));
  UseRecords(body);
  KavelRTChunk* second = Chunk("Table 2");
  // With 0 the search goes on from the chunk: table 1 has the same id, but it lies before table 2,
  // so the answer is 4. With 1 it stays inside the chunk. Either way the ordinal counts from the
  // start of the item.
  EXPECT_EQ(second->FindNamedChunk(0, "Table", "Totals", 6, "ENTIRE", nullptr), 4u);
  EXPECT_EQ(second->FindNamedChunk(0, "Table", "Tot", 3, "STARTS", nullptr), 4u);
  EXPECT_EQ(second->FindNamedChunk(0, "Table", "Other", 5, "EXACT", nullptr), 3u);
  EXPECT_EQ(second->FindNamedChunk(1, "Table", "Totals", 6, "EXACT", nullptr), 0u) << "not inside table 2";
  KavelRTChunk* everything = Chunk("Everything");
  EXPECT_EQ(everything->FindNamedChunk(1, "Table", "Totals", 6, "EXACT", nullptr), 1u);
  // "Save as" starts with "Save" too; the first match in record order is the one given.
  EXPECT_EQ(everything->FindNamedChunk(1, "Button", "Save", 4, "STARTS", nullptr), 1u);
  EXPECT_EQ(everything->FindNamedChunk(1, "Button", "Save as", 7, "EXACT", nullptr), 2u);
  EXPECT_EQ(everything->FindNamedChunk(1, "Button", "int", 3, "ENDS", nullptr), 3u);
  EXPECT_EQ(everything->FindNamedChunk(1, "Section", "x", 1, "EXACT", nullptr), 0u);
  // A chunk that names several tables gives no single place to go on from; the answer is 0 and
  // Status says why.
  KavelRTChunk* ranged = Chunk("Table 1,3");
  EXPECT_EQ(ranged->FindNamedChunk(0, "Table", "Totals", 6, "EXACT", nullptr), 0u);
  EXPECT_EQ(ranged->Status, kStatusMissingArgument);
}

// A button as it is stored: inside the group of its hotspot. It counts, and
// its label is its name.
TEST_F(TextChanges, FindNamedChunkFindsStoredButtons) {
  CdStream body = CdStream::TextParagraphs({"top"});
  for (const char* label : {"Save", "Print"})
    body.Add(BeginRecord(0xFFAD)).Add(ButtonRecord(label)).Add(EndRecord(0xFFAD));
  // The third button stands in a group with another signature and is still counted along with the
  // first two.
  body.Add(ParagraphRecord()).Add(BeginRecord(0xFFAB)).Add(ButtonRecord("Grouped")).Add(EndRecord(0xFFAB));
  UseRecords(body);
  KavelRTChunk* everything = Chunk("Everything");
  EXPECT_EQ(everything->FindNamedChunk(1, "Button", "Save", 4, "EXACT", nullptr), 1u);
  EXPECT_EQ(everything->FindNamedChunk(1, "Button", "Print", 5, "EXACT", nullptr), 2u);
  EXPECT_EQ(everything->FindNamedChunk(1, "Button", "Grouped", 7, "EXACT", nullptr), 3u);
}

// Every button of the real bodies is found by its label.
TEST_F(TextChanges, FindNamedChunkFindsTheButtonsOfRealBodies) {
  TARNO_REQUIRE_FIXTURES();
  int buttons = 0;
  for (const FixtureComposite& composite : FixtureComposites(FixtureNotes())) {
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    UseRecords(StreamOf(SplitRecords(composite.records)), composite.item_name);
    KavelRTChunk* everything = Chunk("Everything");
    std::vector<std::string> labels;
    (void)everything->FindNamedChunk(1, "Button", "", 0, "EXACT", nullptr);  // loads the records
    // Collects the labels from the loaded records in item order, so that labels[i] belongs to
    // button i + 1.
    for (const cdrecord_info* n = item_->Backend->records->first_record; n; n = n->next)
      if (n->record_type == kSigButton && n->record_length > 16) {
        const char* label = reinterpret_cast<const char*>(n->data) + 16;
        // The label is read up to a zero or to the end of the record, whichever comes first, so a
        // label without a terminator does not run into the next record.
        labels.emplace_back(label, strnlen(label, n->record_length - 16));
      }
    for (size_t i = 0; i < labels.size(); ++i) {
      // An empty label gives nothing to search for, and one with "*" or "?" could be taken as a
      // pattern and match another button.
      if (labels[i].empty() || labels[i].find_first_of("*?") != std::string::npos) continue;
      ++buttons;
      const uint32_t found = everything->FindNamedChunk(1, "Button", labels[i].c_str(), uint16_t(labels[i].size()),
                                                        "EXACT", nullptr);
      ASSERT_GT(found, 0u) << labels[i];
      // Labels may repeat: if buttons 2 and 5 share one, the search for the fifth answers 2. An
      // earlier ordinal is therefore fine and a later one is not.
      ASSERT_LE(found, i + 1) << labels[i];
      // The comparison ignores case, so a button whose label differs in case alone is accepted as
      // the match.
      EXPECT_EQ(strcasecmp(labels[found - 1].c_str(), labels[i].c_str()), 0) << labels[i];
    }
  }
  // Without this, fixtures that hold no usable button would pass as if the search had been tested.
  if (!buttons) GTEST_SKIP() << "no fixture buttons";
}

// An element is tested at the records of its group before its END: a
// window that holds its END alone does not find it.
TEST_F(TextChanges, FindNamedChunkLeavesAGroupsEndOut) {
  CdStream body = CdStream::TextParagraphs({"top"});
  AddTable(body, "Totals", "t1");
  UseRecords(body);
  KavelRTChunk* everything = Chunk("Everything");
  ASSERT_EQ(everything->FindNamedChunk(1, "Table", "Totals", 6, "EXACT", nullptr), 1u);  // loads the records
  uint32_t id_record = 0, end_record = 0;
  for (const cdrecord_info* n = item_->Backend->records->first_record; n; n = n->next) {
    if (n->record_type == 0xFF7A) id_record = n->record_number;
    // Takes the first END after the id record, which closes the table's group. Waiting for the id
    // record keeps out an END that might come earlier.
    if (id_record && !end_record && n->record_type == kSigEnd) end_record = n->record_number;
  }
  ASSERT_NE(end_record, 0u);
  EXPECT_EQ(FindNamedChunkRecords(everything, 1, id_record, id_record, "Totals", 6, 1, 1), 1u);
  EXPECT_EQ(FindNamedChunkRecords(everything, 1, end_record, end_record, "Totals", 6, 1, 1), 0u);
  // The same window that answers 1 above answers 0 when the first argument is 0, since the search
  // then does not look inside it.
  EXPECT_EQ(FindNamedChunkRecords(everything, 0, id_record, id_record, "Totals", 6, 1, 1), 0u);
}

TEST_F(TextChanges, FindTextChunkCountsRuns) {
  UseRecords(CdStream::TextParagraphs({"alpha", "beta", "gamma beta"}));
  KavelRTChunk* everything = Chunk("Everything");
  EXPECT_EQ(everything->FindTextChunk(1, "", 0, "", ""), 1u) << "kind 0: the first run";
  // Run 3, "gamma beta", ends with "beta" as well, but run 2 comes first.
  EXPECT_EQ(everything->FindTextChunk(1, "beta", 4, "ENDS", ""), 2u);
  EXPECT_EQ(everything->FindTextChunk(1, "gam", 3, "STARTS", ""), 3u);
  EXPECT_EQ(everything->FindTextChunk(1, "beta", 4, "EXACT", "+BOLD"), 0u);
  // A null font specification finds nothing, whereas the empty one in the calls above puts no
  // limit on the font.
  EXPECT_EQ(everything->FindTextChunk(1, "beta", 4, "EXACT", nullptr), 0u) << "no font specification";
  // From "Text 1" the search goes forward, and the answer 2 is again counted from the start of the
  // item, not from the chunk.
  EXPECT_EQ(Chunk("Text 1")->FindTextChunk(0, "beta", 4, "SUBSTR", ""), 2u);
}

}  // namespace
}  // namespace enginetest

// Named properties of a chunk through the chunk property table: every row
// is found, the chunk's own answers, the requests of the others, and what
// setting is refused.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "richtext/engine/property_tables.h"
#include "format/statuses.h"
#include "tests/rtchunk/request_log.h"

namespace {

using chunktest::RequestTest;
using chunktest::SentRequest;
using testsupport::CdStream;

class ChunkProperties : public RequestTest {
 protected:
  ChunkProperties() { UseRecords(CdStream::TextParagraphs({"one", "two"})); }
};

std::string Cased(const char* name, bool upper) {
  std::string out = name;
  for (char& c : out) c = char(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TEST_F(ChunkProperties, EveryRowIsFoundInAnyCase) {
  KavelRTChunk* chunk = Chunk("Table 1");
  int rows = 0;
  for (const property_info& row : ChunkPropertyTable()) {
    if (!row.name) break;
    ++rows;
    for (bool upper : {true, false}) {
      const std::string name = Cased(row.name, upper);
      SCOPED_TRACE(name);
      sent_.clear();
      char buffer[64];
      const uint16_t length = chunk->GetPropertyText(name.c_str(), buffer, sizeof buffer);
      EXPECT_EQ(length, std::strlen(buffer));
      // A row either asks the engine or is answered by the chunk itself.
      EXPECT_TRUE(!sent_.empty() || length > 0);
      sent_.clear();
      chunk->GetPropertyNumber(name.c_str());
      const bool flag = row.kind == 17;
      const bool own_text = row.id == 2306 || row.id == 2335 || row.id == 2348;
      const bool zero = row.id == 2602 || row.id == 2603 || row.id == 2623;
      EXPECT_TRUE(!sent_.empty() || flag || own_text || zero);
    }
  }
  EXPECT_EQ(rows, 98);
  sent_.clear();
  char buffer[8] = "x";
  EXPECT_EQ(chunk->GetPropertyText("NoSuchProperty", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(chunk->GetPropertyNumber("NoSuchProperty"), 0);
  EXPECT_EQ(chunk->GetPropertyNumber(nullptr), 0);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(ChunkProperties, ChunkAnswersItsOwnRows) {
  KavelRTChunk* chunk = Chunk("Table 1");
  char buffer[64];
  EXPECT_EQ(chunk->GetPropertyNumber("AccentSensitive"), 1);
  chunk->GetPropertyText("AccentSensitive", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "1.000000");
  EXPECT_EQ(chunk->GetPropertyNumber("casesensitive"), 0);

  chunk->GetPropertyText("TargetType", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Table");
  Chunk("Inside Table 1")->GetPropertyText("TargetType", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");

  EXPECT_EQ(chunk->GetPropertyText("Definition", buffer, 5), 4);
  EXPECT_STREQ(buffer, "Tabl");
  chunk->GetPropertyText("UnzoomedDefinition", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Table 1");
  chunk->GetPropertyText("TargetRow", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "0.000000");
  EXPECT_TRUE(sent_.empty());

  // Exists locates the chunk.
  EXPECT_EQ(Chunk("Text 2")->GetPropertyNumber("Exists"), 1);
  EXPECT_EQ(Chunk("Text 9")->GetPropertyNumber("Exists"), 0);
}

TEST_F(ChunkProperties, EngineRowsAskWithTheirIdAndSubDefinition) {
  KavelRTChunk* chunk = Chunk("Everything");
  char buffer[64];
  chunk->GetPropertyText("FileName", buffer, sizeof buffer, "Text 1");
  SentRequest r = One(12);
  EXPECT_EQ(r.n[0], 2337u);
  EXPECT_EQ(r.sub, "Text 1");

  // Rows the engine answers by their ID rather than a get code.
  sent_.clear();
  EXPECT_EQ(chunk->GetPropertyNumber("RecordType", "Text 2"), 0xFF85);  // a text record
  EXPECT_EQ(One(kActionRecordType).n[0], 2330u);
  chunk->GetPropertyText("RecordType", buffer, sizeof buffer, "Text 2");
  EXPECT_STREQ(buffer, "65413");
  sent_.clear();
  EXPECT_EQ(chunk->GetPropertyNumber("InsideHotspot"), 0);
  EXPECT_EQ(One(kActionInsideHotspot).n[0], 2615u);

  // The table properties ask GetTableProperties with the row's get code.
  sent_.clear();
  chunk->GetPropertyText("TableColor", buffer, sizeof buffer);
  EXPECT_EQ(One(kActionGetTableProperties).n[0], 7u);

  sent_.clear();
  chunk->GetPropertyText("UnformattedText", buffer, sizeof buffer);
  r = One(kActionTextRead);
  EXPECT_EQ(r.n[0], 2610u);
  EXPECT_EQ(r.n[1], 1u);
  EXPECT_STREQ(buffer, "onetwo");

  sent_.clear();
  Chunk("Text 1")->GetPropertyText("CellColor", buffer, sizeof buffer);
  EXPECT_EQ(One(38).n[0], 2606u);
  EXPECT_STREQ(buffer, "");  // text, not a cell: no colour found
}

TEST_F(ChunkProperties, PabIdAsTextAndNumberAgree) {
  KavelRTChunk* chunk = Chunk("Text 2");
  const double number = chunk->GetPropertyNumber("PABID");
  char buffer[32];
  chunk->GetPropertyText("pabid", buffer, sizeof buffer);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%ld", long(number));
  EXPECT_STREQ(buffer, expected);
}

TEST_F(ChunkProperties, SettingIsRefusedForReadOnlyAndUnhandledRows) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->SetPropertyNumber("Definition", 1), 0);
  EXPECT_TRUE(WasShown("Tarno: Unable to set read-only property 'Definition'"));
  Shown().clear();
  EXPECT_EQ(chunk->SetPropertyNumber("ImageInPixels", 1), 0);
  EXPECT_TRUE(WasShown("Tarno: No handler enabled to set property 'ImageInPixels'"));
  Shown().clear();
  EXPECT_EQ(chunk->SetPropertyNumber("NoSuchProperty", 1), 0);
  EXPECT_EQ(chunk->SetPropertyText("NoSuchProperty", "1", 0), 0);
  EXPECT_EQ(chunk->SetPropertyText("Text", nullptr, 0), 0);
  EXPECT_TRUE(Shown().empty());
  // A list cannot set a read-only row either.
  EXPECT_EQ(chunk->SetPropertyText("LinkURL=http://x", nullptr, 0), 0);
  EXPECT_TRUE(WasShown("Tarno: Unable to set read-only property 'LinkURL'"));
  EXPECT_TRUE(sent_.empty());
}

TEST_F(ChunkProperties, NumbersSetFlagsAndSendTheValue) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->SetPropertyNumber("CaseSensitive", 1), 1);
  EXPECT_EQ(chunk->CaseSensitive, 1);
  EXPECT_EQ(chunk->SetPropertyNumber("Exists", 1), 0);
  EXPECT_TRUE(sent_.empty());

  EXPECT_EQ(chunk->SetPropertyNumber("PassthruHTML", 1, "Text 1"), 1);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].action, kActionPassthruSet);
  EXPECT_EQ(sent_[0].n[0], 1u);
  EXPECT_EQ(sent_[0].sub, "Text 1");
  EXPECT_EQ(sent_[1].action, kActionPassthruHTML);

  // A text place says whether the value is set.
  for (double value : {0.0, 2.0}) {
    sent_.clear();
    EXPECT_EQ(chunk->SetPropertyNumber("SectionTitle", value), 1);
    const SentRequest r = One(kActionSectionTitleSet);
    EXPECT_EQ(r.n[0], 2331u);
    EXPECT_EQ(r.n[1], uint32_t(value));
    EXPECT_EQ(r.scratch1, value ? "TRUE" : "FALSE");
  }
}

// A value of any size is taken as a whole number: a flag and a set request
// take its low 16 bits, passthru the number kept in 32 bits; a value that is
// no number is 0.
TEST_F(ChunkProperties, ValuesOfAnySizeAreTakenAsWholeNumbers) {
  KavelRTChunk* chunk = Chunk("Everything");
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    uint16_t low16;
    uint32_t whole;
  } cases[] = {
      {2.9, 2, 2},
      {-1.5, 0xFFFF, 0xFFFFFFFFu},
      {65536.0 * 3 + 1, 1, 196609},
      {4294967296.0 + 7, 7, 7},
      {18446744073709555712.0, 4096, 4096},  // 2^64 + 4096
      {1e300, 0, 0},                         // a multiple of 2^32
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
      {inf, 0, 0},
      {-inf, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    chunk->CaseSensitive = 9;
    EXPECT_EQ(chunk->SetPropertyNumber("CaseSensitive", c.value), 1);
    EXPECT_EQ(chunk->CaseSensitive, c.low16);
    sent_.clear();
    EXPECT_EQ(chunk->SetPropertyNumber("SectionTitle", c.value), 1);
    EXPECT_EQ(One(kActionSectionTitleSet).n[1], c.low16);
    sent_.clear();
    EXPECT_EQ(chunk->SetPropertyNumber("PassthruHTML", c.value), 1);
    EXPECT_EQ(One(kActionPassthruSet).n[0], c.whole);
  }
}

TEST_F(ChunkProperties, ListSetsTheFirstSettableRowInTableOrder) {
  KavelRTChunk* chunk = Chunk("Everything");
  chunk->SetPropertyText("CellColor=RED;Text=x", nullptr, 0);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].action, kActionSetCellColor);
  sent_.clear();
  chunk->SetPropertyText("Text=abc SectionTitle=T", nullptr, 0, "Text 1");
  const SentRequest r = One(kActionSectionTitleSet);
  EXPECT_EQ(r.text1, "T");
  EXPECT_EQ(r.n[1], 1u);
  EXPECT_EQ(r.sub, "Text 1");
}

// A listed value longer than a scratch text is sent whole, not cut.
TEST_F(ChunkProperties, AListedValueGoesWhole) {
  const std::string text(5000, 'x');
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->SetPropertyText(("Text='" + text + "'").c_str(), nullptr, 0), 1);
  const SentRequest r = One(kActionSetText);
  EXPECT_EQ(r.text1, text);
  EXPECT_EQ(r.n[1], text.size());
}

// A value given with a length ends there: the host's bytes are a block of
// exactly that length, without a terminator, and every row's request gets
// the text as far as the length goes (up to a terminator among its bytes).
TEST_F(ChunkProperties, TextValuesEndAtTheLengthGiven) {
  const struct {
    const char* name;
    std::string bytes;
    uint16_t action;
    const char* sent;
  } cases[] = {
      {"Text", "new words", kActionSetText, "new words"},
      {"Text", std::string("new words", 3), kActionSetText, "new"},
      {"Text", std::string("ab\0cd", 5), kActionSetText, "ab"},
      {"SectionTitle", "Title", kActionSectionTitleSet, "Title"},
      {"ParagraphStyle", "LeftMargin=1", kActionChangeParagraph, "LeftMargin=1"},
      {"ParagraphStyle", std::string("ShiftLeftOffset=1;LeftMargin=2", 17), kActionChangeParagraph,
       "ShiftLeftOffset=1"},
      {"Font", "BOLD +ITALIC", kActionChangeFont, "BOLD +ITALIC"},
      {"Font", std::string("BOLD +ITALIC", 4), kActionChangeFont, "BOLD"},
      {"CellColor", "Red", kActionSetCellColor, "Red"},
      {"CellColor", std::string("Redwood", 3), kActionSetCellColor, "Red"},
      {"LanguageTag", std::string("en-GB", 2), kActionChangeLanguage, "en"},
  };
  KavelRTChunk* chunk = Chunk("Everything");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.sent);
    const std::unique_ptr<char[]> block(new char[c.bytes.size()]);
    std::memcpy(block.get(), c.bytes.data(), c.bytes.size());
    sent_.clear();
    chunk->SetPropertyText(c.name, block.get(), uint16_t(c.bytes.size()));
    const SentRequest r = One(c.action);
    EXPECT_EQ(r.text1, c.sent);
    EXPECT_EQ(r.n[1], std::strlen(c.sent));
  }
}

TEST_F(ChunkProperties, TextValuesAndFormulas) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->SetPropertyText("Text", "new words", 3, "Text 1"), 1);
  SentRequest r = One(kActionSetText);
  EXPECT_EQ(r.n[0], 2332u);
  EXPECT_EQ(r.n[1], 3u);
  EXPECT_EQ(r.text1, "new");

  sent_.clear();
  chunk->SetPropertyText("ActionFormula", "@Now", 0);
  r = One(kActionActionFormulaSet);
  EXPECT_GT(r.code.size(), 0u);
  EXPECT_EQ(r.n[1], r.code.size());
  // A formula that does not compile is refused after the message: its text
  // would take the place of the compiled formula in force.
  sent_.clear();
  EXPECT_EQ(chunk->SetPropertyText("ActionFormula", "@If(", 0), 0);
  EXPECT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().back().rfind("Tarno: ", 0), 0u);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(chunk->Error, kStatusMissingArgument);

  // The hide formula goes compiled, and a formula that does not compile
  // leaves the one in force alone, without a message.
  sent_.clear();
  EXPECT_EQ(chunk->SetPropertyText("HideFormula", "@True", 0, "Text 1"), 1);
  r = One(kActionParagraphHideFormula);
  EXPECT_GT(r.code.size(), 0u);
  EXPECT_EQ(r.n[1], r.code.size());
  sent_.clear();
  Shown().clear();
  EXPECT_EQ(chunk->SetPropertyText("HideFormula", "@If(", 0), 0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(chunk->Error, kStatusMissingArgument);
}

// A text that is no colour is refused: the cells would turn black.
TEST_F(ChunkProperties, CellColourThatIsNoColourIsRefused) {
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->SetPropertyText("CellColor", "no such colour", 0), 0);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(chunk->Error, kStatusMissingArgument);
  EXPECT_EQ(chunk->SetPropertyText("CellColor", "Red", 0), 1);
  EXPECT_EQ(One(kActionSetCellColor).text1, "Red");
}

TEST_F(ChunkProperties, ActionFormulaReadsBackAsText) {
  UseRecords(CdStream::TextParagraphs({"one"}));
  KavelRTChunk* chunk = Chunk("Everything");
  const char* formula = "@Prompt([Ok]; \"a\"; \"b\")";
  ASSERT_EQ(chunk->AppendHotspot("Action Formula", formula, uint16_t(std::strlen(formula)), nullptr, "Go", 2), 0);
  char buffer[128];
  Chunk("ActionHotspot 1")->GetPropertyText("ActionFormula", buffer, sizeof buffer);
  EXPECT_NE(std::string(buffer).find("@Prompt"), std::string::npos) << buffer;
}

// LanguageTag is set through the text step: an empty tag drops the
// language marking of the chunk's text runs, and only theirs.
TEST_F(ChunkProperties, LanguageTagReachesTheTextRuns) {
  using namespace testsupport;
  constexpr uint16_t kText = 0xFF85;
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1)};
  for (const char* text : {"first", "second"})
    body.Add(BeginRecord(kText)).Add(PlainRecord(110, 4)).Add(PlainRecord(111, 4)).Add(TextRecord(text)).Add(
        EndRecord(kText));
  UseRecords(body);
  KavelRTChunk* chunk = Chunk("Text 2");
  EXPECT_EQ(chunk->SetPropertyText("LanguageTag", "", 0), 1);
  EXPECT_EQ(One(kActionChangeLanguage).n[0], 2645u);
  int language_records = 0;
  for (const Bytes& record : StoredRecords())
    if (record[0] == 110 || record[0] == 111) ++language_records;
  EXPECT_EQ(language_records, 2);  // the first run keeps its own
}

}  // namespace

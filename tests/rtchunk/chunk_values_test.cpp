// Values read from and set on a chunk: what each reader sends and where it
// takes its answer.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/statuses.h"
#include "platform/charset.h"
#include "tests/rtchunk/request_log.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_render.h"

namespace {

using chunktest::RequestTest;
using chunktest::SentRequest;
using testsupport::CdStream;

// A reader or setter is called on a chunk, and the request it sent is then taken from the log: its
// numbers in n, its texts in text1 and text2, its sub-definition in sub. Many tests clear sent_
// between calls, so that an earlier request is not taken for the new one, and an empty sent_ shows
// that a bad argument was refused before anything went out. The answers come back as return
// values, in the caller's buffer or in the session's return area.
class ChunkValues : public RequestTest {
 protected:
  // The first paragraph is longer than the ten-byte buffer used below, the second fits whole.
  ChunkValues() { UseRecords(CdStream::TextParagraphs({"a longer first paragraph", "two"})); }
};

TEST_F(ChunkValues, TextValueIsCutToTheBuffer) {
  KavelRTChunk* chunk = Chunk("Everything");
  char buffer[10];
  // Filled with x so that a missing terminator would show as extra characters.
  std::memset(buffer, 'x', sizeof buffer);
  // The size counts the terminator, so ten bytes hold nine characters: "a longer " with its
  // trailing blank. The length returned is that of the cut text, not of the paragraph.
  EXPECT_EQ(chunk->GetTextValue("Text 1", buffer, sizeof buffer, 0, "Opt=1"), 9u);
  EXPECT_EQ(std::string(buffer), "a longer ");
  const SentRequest r = One(kActionTextRead);
  EXPECT_EQ(r.n[0], 2332u);
  EXPECT_EQ(r.text1, "Opt=1");
  EXPECT_EQ(r.sub, "Text 1");
  // A size of 0 leaves no room even for a terminator, and the answer is 0.
  EXPECT_EQ(chunk->GetTextValue(nullptr, buffer, 0, 0, nullptr), 0u);
  char whole[100];
  const uint32_t length = chunk->GetTextValue("Text 2", whole, sizeof whole, 0, nullptr);
  EXPECT_EQ(std::string(whole, length), "two");
  EXPECT_EQ(whole[length], '\0');
}

// A buffer too small for the text takes whole characters only.
TEST_F(ChunkValues, TheTextValueIsCutBetweenCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");  // one character of several bytes
  ASSERT_GT(wide.size(), 1u);
  const std::string text = "ab" + wide + wide;
  UseRecords(CdStream::TextParagraphs({text}));
  // Starts at 3, room for "ab" and the terminator; a smaller size would make the unsigned
  // subtraction below wrap round. The last size is the first that holds the whole text.
  for (uint32_t size = 3; size <= text.size() + 1; ++size) {
    std::vector<char> buffer(size, 'x');
    const uint32_t length = Chunk("Everything")->GetTextValue(nullptr, buffer.data(), size, 0, nullptr);
    // The whole-number division drops a character that fits only in part. If the wide character
    // took three bytes, size 7 would leave four bytes after "ab" and the terminator, room for one,
    // so the length would be 2 + 3 = 5.
    const uint32_t whole = 2 + uint32_t((size - 1 - 2) / wide.size() * wide.size());
    EXPECT_EQ(length, whole) << size;
    EXPECT_EQ(std::string(buffer.data(), length), text.substr(0, whole)) << size;
    EXPECT_EQ(buffer[length], '\0') << size;
  }
}

TEST_F(ChunkValues, SetTextValueActsOnASubDefinitionOnly) {
  KavelRTChunk* chunk = Chunk("Everything");
  const std::vector<testsupport::Bytes> before = StoredRecords();
  // Null and empty both mean that no sub-definition was given, and the call is refused instead of
  // acting on the whole chunk.
  EXPECT_EQ(chunk->SetTextValue(nullptr, "new", 0, nullptr), kStatusMissingArgument);
  EXPECT_EQ(chunk->SetTextValue("", "new", 0, nullptr), kStatusMissingArgument);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(StoredRecords(), before);

  EXPECT_EQ(chunk->SetTextValue("Text 2", "new text", 3, "X=1"), 0);
  const SentRequest r = One(kActionSetText);
  EXPECT_EQ(r.n[0], 2332u);
  EXPECT_EQ(r.n[1], 3u);  // three characters, one byte each
  // The text travels uncut and n[1] tells how much of it counts, unlike SetPropertyText, which
  // sends a text already cut to the length.
  EXPECT_EQ(r.text1, "new text");
  EXPECT_EQ(r.text2, "X=1");
  EXPECT_EQ(r.sub, "Text 2");
}

TEST_F(ChunkValues, StatisticAndDigests) {
  KavelRTChunk* chunk = Chunk("Everything");
  chunk->GetRichTextStat(2);
  EXPECT_EQ(One(kActionTextStatistics).n[0], 2u);
  // The return value is a status. The digest itself is left in the session's ReturnArea, as 32
  // hexadecimal digits for the 16 bytes of an MD5.
  EXPECT_EQ(chunk->GetTextMD5(nullptr), 0);
  EXPECT_EQ(One(kActionTextMD5).n[0], 2650u);
  EXPECT_EQ(std::strlen(session_.ReturnArea), 32u);
  EXPECT_EQ(chunk->GetRichTextMD5(nullptr), 0);
  EXPECT_EQ(One(kActionRichTextMD5).n[0], 2651u);
}

TEST_F(ChunkValues, TablePropertyIndexes) {
  KavelRTChunk* chunk = Chunk("Table 1");
  struct Case {
    const char* name;
    uint32_t index;
  } cases[] = {{"rowdisplay", 1}, {"TABLEWIDTH", 0}, {"TabFont", 28}, {"nope", 29}, {"", 29}, {nullptr, 29}};
  for (const Case& c : cases) {
    sent_.clear();
    chunk->GetTableProperties(c.name);
    const SentRequest r = One(kActionGetTableProperties);
    EXPECT_EQ(r.n[0], c.index) << (c.name ? c.name : "null");
    EXPECT_EQ(r.n[1], 0u);
    EXPECT_EQ(r.sub, "");
  }
  sent_.clear();
  // The form taking a number passes index, second number and sub-definition on as given, where the
  // form taking a name sends 0 and an empty sub-definition.
  chunk->GetTableProperties(5, 1, "Row 2");
  const SentRequest r = One(kActionGetTableProperties);
  EXPECT_EQ(r.n[0], 5u);
  EXPECT_EQ(r.n[1], 1u);
  EXPECT_EQ(r.sub, "Row 2");
}

TEST_F(ChunkValues, TargetPropertiesOfEachElementType) {
  struct Case {
    const char* type;
    const char* name;
    uint32_t index;
    // The leading word of the type picks the element, and a number after it makes no difference:
    // "Graphic 2" and "Graphic" both give 15. An empty name gives index 17 for Section and Graphic
    // alike.
    uint32_t element;
  } cases[] = {{"Table 1", "TableWidth", 0, 1}, {"Section", "", 17, 4}, {"Graphic 2", "Caption", 1, 15},
               {"Graphic", "", 17, 15},       {"Layer", "ZIndex", 9, 29}, {"Text", "x", 0, 9}};
  KavelRTChunk* chunk = Chunk("Everything");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    sent_.clear();
    chunk->GetTargetProperties(c.type, c.name);
    const SentRequest r = One(kActionGetTargetProperties);
    EXPECT_EQ(r.n[0], c.index);
    EXPECT_EQ(r.n[1], c.element);
  }
  sent_.clear();
  // Without a type there is nothing to ask for. The answer is an empty text and not null, so
  // callers can read it straight away.
  EXPECT_STREQ(chunk->GetTargetProperties(nullptr, "x"), "");
  EXPECT_TRUE(sent_.empty());
}

// A value of the property text is handed back whole, however long: the
// property text itself may run to the size of the return area.
TEST_F(ChunkValues, ATargetPropertyValueIsNotCut) {
  testsupport::HtmlAttributes attributes;
  attributes.id = "tid";
  attributes.style = std::string(5000, 's');
  CdStream body = CdStream::TextParagraphs({"before"});
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::BeginRecord(0xFFFB))
      .Add(testsupport::PreTableBeginRecord(1, 1)).Add(testsupport::HtmlAttributesRecord(attributes))
      .Add(testsupport::EndRecord(0xFFFB)).Add(testsupport::TableBeginRecord())
      .Add(testsupport::TableCellRecord({})).Add(testsupport::TextRecord("x")).Add(testsupport::TableEndRecord());
  UseRecords(body);
  KavelRTChunk* table = Chunk("Table 1");
  // Copied into a string at once, so that the later call cannot change what is compared.
  const std::string style = table->GetTargetProperties("Table", "TableHTMLStyle");
  EXPECT_EQ(style.size(), attributes.style.size());
  // Compared as a truth value, so a failure does not print both 5000-character texts.
  EXPECT_TRUE(style == attributes.style);
  EXPECT_EQ(session_.ReturnLength, attributes.style.size());
  // A short value read after the long one must end at its own length, with nothing of the style
  // behind it.
  EXPECT_STREQ(table->GetTargetProperties("Table", "TableHTMLId"), "tid");
}

TEST_F(ChunkValues, EncodedValueArguments) {
  KavelRTChunk* chunk = Chunk("Graphic 1");
  struct Case {
    uint16_t size, object, encoding;
    bool sent;
    // Size 0 stands for 4096, a size below 128 is refused (127 is, 128 is not), and 65535 is
    // lowered to 65341. An object of 3 or an encoding of 5 does not fail the call but goes out as
    // 0.
    uint32_t n1, n2, n3;
  } cases[] = {{0, 0, 5, true, 4096, 0, 0},   {100, 1, 1, false, 0, 0, 0},   {127, 0, 0, false, 0, 0, 0},
               {128, 3, 2, true, 128, 0, 2},  {65535, 1, 1, true, 65341, 1, 1}};
  for (const Case& c : cases) {
    sent_.clear();
    // Refused and sent requests both answer null here, so the log is what tells them apart.
    EXPECT_EQ(chunk->GetEncodedValue(c.size, c.object, c.encoding), nullptr);  // no graphic: no answer
    if (!c.sent) {
      EXPECT_TRUE(sent_.empty());
      continue;
    }
    const SentRequest r = One(kActionGetEncodedValue);
    EXPECT_EQ(r.n[0], c.n1);
    EXPECT_EQ(r.n[1], c.n2);
    EXPECT_EQ(r.n[2], c.n3);
  }
}

TEST_F(ChunkValues, HtmlAttributesAndCellBorders) {
  KavelRTChunk* chunk = Chunk("Table 1; Row 1; Column 1");
  // Attribute and element go as numbers, class as 3 and cell as 2, with the attribute's name
  // alongside as text. Case does not matter: "ID" and "TABLE" below give 2 and 1.
  chunk->GetHTMLValue("class", "cell");
  SentRequest r = One(kActionGetHTMLValue);
  EXPECT_EQ(r.n[0], 3u);
  EXPECT_EQ(r.n[1], 2u);
  EXPECT_EQ(r.text1, "class");
  sent_.clear();
  // An attribute name it does not know: nothing is sent, and the chunk's
  // status tells so, also after a request that succeeded.
  const struct {
    const char* name;
    bool set;
  } unknown[] = {{"lang", false}, {nullptr, false}, {"lang", true}, {nullptr, true}};
  for (const auto& u : unknown) {
    SCOPED_TRACE(u.name ? u.name : "no name");
    // Both codes are cleared in each round, so what is found afterwards was set by this call and
    // not by the round before.
    chunk->Status = 0;
    chunk->Error = 0;
    if (u.set) {
      chunk->SetHTMLValue(u.name, "x", nullptr);
    } else {
      EXPECT_STREQ(chunk->GetHTMLValue(u.name, "cell"), "");
    }
    EXPECT_EQ(chunk->Status, kStatusBadArgument);
    EXPECT_EQ(chunk->Error, kStatusMissingArgument);
  }
  EXPECT_TRUE(sent_.empty());
  chunk->SetHTMLValue("ID", nullptr, "TABLE");
  r = One(kActionSetHTMLValue);
  EXPECT_EQ(r.n[0], 2u);
  EXPECT_EQ(r.n[1], 1u);
  // A null value still goes out as a text that is present but empty, which differs from sending
  // none.
  EXPECT_TRUE(r.has_text2);
  EXPECT_EQ(r.text2, "");

  struct Side {
    const char* text;
    uint32_t side;
  } sides[] = {{"bottom", 4}, {"x", 0}, {nullptr, 0}, {"Left", 1}, {"r", 2}, {"TOP", 3}};
  for (const Side& s : sides) {
    sent_.clear();
    chunk->GetCellBorder(s.text);
    EXPECT_EQ(One(kActionGetCellBorder).n[0], s.side) << (s.text ? s.text : "null");
  }
}

}  // namespace

// The chunk's section, link and image-hotspot methods: what they lend the
// engine, what they refuse, and what the item holds afterwards.
#include <cstring>
#include <string>
#include <vector>

#include "richtext/construct/construct.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "session/client_preference.h"

namespace enginetest {
namespace {

using namespace testsupport;

// A second byte of 0xFF makes the signature a whole word: the bytes AC FF give 0xFFAC. With
// another second byte the first byte alone is the signature, so 99 hex gives 153 whatever follows
// it. The record must hold at least two bytes.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }

constexpr uint16_t kSectionTitle = 0xFFAC, kArea = 0xFFF5, kGraphic = 153;

// The pointer leads into the caller's vector. A test that reads the record therefore keeps the
// list in a local first; a temporary list serves only for a comparison with null.
const Bytes* First(const std::vector<Bytes>& records, uint16_t signature) {
  for (const Bytes& r : records)
    if (Sig(r) == signature) return &r;
  return nullptr;
}

// One paragraph and then a graphic between its begin and end records, so that the definition
// "Graphic 1" finds a target that can carry a hotspot.
CdStream Picture() {
  CdStream body = CdStream::TextParagraphs({"picture"});
  return body.Add(BeginRecord(kGraphic)).Add(GraphicRecord()).Add(ImageHeaderRecord(10, 10)).Add(EndRecord(kGraphic));
}

using ElementMethods = EngineTest;

TEST_F(ElementMethods, MakeSectionDefaultsAndBorderColours) {
  UseRecords(CdStream::TextParagraphs({"one", "two"}));
  KavelRTChunk* chunk = Chunk("Text 2");
  ASSERT_EQ(chunk->MakeSection(nullptr, "", nullptr), 0);
  const std::vector<Bytes> records = StoredRecords();
  const Bytes* title = First(records, kSectionTitle);
  ASSERT_NE(title, nullptr);
  const std::string text(title->begin(), title->end());
  EXPECT_NE(text.find("Untitled section"), std::string::npos);
  EXPECT_EQ((*title)[11], 10) << "10 points";  // font ID at 8: face, attributes, colour, size
  EXPECT_EQ((*title)[9], 0) << "plain";
  EXPECT_EQ(session_.Globals->GlobalProperties, nullptr) << "nothing stays lent";

  uint16_t red = 0, black = 0;
  uint32_t rgb = 0;
  ASSERT_EQ(ParseColor("RED", kClientPreferenceNotes, &red, &rgb, nullptr), 0);
  ASSERT_EQ(ParseColor("BLACK", kClientPreferenceNotes, &black, &rgb, nullptr), 0);
  // The body is set anew, so the second section is made on plain paragraphs and not inside the
  // first. The chunk is asked for again after that.
  UseRecords(CdStream::TextParagraphs({"one", "two"}));
  chunk = Chunk("Text 2");
  // A value that neither colour lookup is expected to give: if the call left the second colour
  // alone, 99 would still be here and the comparison with black would fail.
  session_.Globals->ColorIndex2 = 99;
  ASSERT_EQ(chunk->MakeSection("Parts", nullptr, "BorderColor=red"), 0);
  EXPECT_EQ(session_.Globals->ColorIndex, red);
  EXPECT_EQ(session_.Globals->ColorIndex2, black) << "BorderColor2 absent: black";
  EXPECT_EQ(session_.Globals->GlobalProperties, nullptr);
}

TEST_F(ElementMethods, MakeLinkLendsItsTextsForOneRequest) {
  UseRecords(CdStream::TextParagraphs({"see here"}));
  KavelRTChunk* chunk = Chunk("Text 1");
  EXPECT_EQ(chunk->MakeLink(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0), kStatusBadArgument);
  EXPECT_EQ(chunk->MakeLink("", nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0), kStatusBadArgument);
  std::string target = "https://example.com/a";
  ASSERT_EQ(chunk->MakeLink(target.c_str(), "", "", "popup", 0, "", 0, "", 0), 0);
  EXPECT_EQ(chunk->LinkKind, 4) << "a URL link";
  for (char* slot : chunk->EventRetString) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(target, "https://example.com/a") << "the caller's text stays the caller's";
  // The address is looked for in the raw bytes of the stored records, so the check does not depend
  // on which record carries it.
  bool url_written = false;
  for (const Bytes& r : StoredRecords()) {
    const std::string bytes(r.begin(), r.end());
    url_written = url_written || bytes.find("https://example.com/a") != std::string::npos;
  }
  EXPECT_TRUE(url_written);
}

TEST_F(ElementMethods, SetImageHotspotPreparesItsCode) {
  UseRecords(Picture());
  KavelRTChunk* chunk = Chunk("Graphic 1");
  // An unknown language and a null one share a status, while a formula that does not compile has
  // its own. The checks after them prove that a refusal leaves neither lent properties nor a
  // hotspot area behind.
  EXPECT_EQ(chunk->SetImageHotspot("VBSCRIPT", "x", 1, nullptr, nullptr, 0), kStatusBadInput);
  EXPECT_EQ(chunk->SetImageHotspot(nullptr, "x", 1, nullptr, nullptr, 0), kStatusBadInput);
  EXPECT_EQ(chunk->SetImageHotspot("Formula", "@If(", 0, nullptr, nullptr, 0), kStatusMissingArgument);
  EXPECT_EQ(session_.Globals->GlobalProperties, nullptr);
  EXPECT_EQ(First(StoredRecords(), kArea), nullptr) << "nothing was added";

  const char* code = "MsgBox \"hi\"";
  // The language name is matched without regard to case. The code comes back wrapped: an options
  // header in front and a Click handler around the statement, of which the test compares the
  // beginning and the end.
  ASSERT_EQ(chunk->SetImageHotspot("lotusscript", code, uint16_t(std::strlen(code)), nullptr, nullptr, 0), 0);
  const std::string script(session_.ReturnArea, session_.ReturnLength);
  EXPECT_EQ(script.find("'++VezuzScript Development Environment:2:5:(Options):0:66\n\n'++"), 0u);
  const std::string tail = "'++VezuzScript Development Environment:2:2:Click:1:12\nSub Click(Source As Button)\n"
                           "MsgBox \"hi\"\nEnd Sub";
  ASSERT_GE(script.size(), tail.size());
  EXPECT_EQ(script.substr(script.size() - tail.size()), tail);
  EXPECT_EQ(session_.Globals->HotspotCodeKind, 3u);
  EXPECT_NE(First(StoredRecords(), kArea), nullptr);

  const char* own = "Sub Click(Source As Button)\nEnd Sub";
  // The name is spelled with a single S here and is accepted too.
  ASSERT_EQ(chunk->SetImageHotspot("LOTUSCRIPT", own, uint16_t(std::strlen(own)), nullptr, "", 0), 0);
  const std::string kept(session_.ReturnArea, session_.ReturnLength);
  EXPECT_EQ(kept.substr(kept.size() - std::strlen(own)), own) << "a code with its own Sub Click is not wrapped";

  // The length given cuts the code: 5 of the 8 characters of "alert(1)" are taken. The return
  // length is 6 because it counts the terminator.
  ASSERT_EQ(chunk->SetImageHotspot("JavaScript", "alert(1)", 5, nullptr, nullptr, 0), 0);
  EXPECT_EQ(session_.ReturnLength, 6);
  EXPECT_STREQ(session_.ReturnArea, "alert");
}

TEST_F(ElementMethods, SetImageHotspotRefusesCodeThatCannotFitTheReturnArea) {
  UseRecords(Picture());
  KavelRTChunk* chunk = Chunk("Graphic 1");
  const std::vector<Bytes> before = StoredRecords();
  // 65500 still fits the 16-bit length parameter, so the refusal is not the effect of a length
  // that wrapped. The stored records are compared after each type, since a refused call must not
  // leave half a hotspot.
  const std::string code(65500, 'x');
  for (const char* type : {"LotusScript", "JavaScript"}) {
    EXPECT_EQ(chunk->SetImageHotspot(type, code.c_str(), 65500, nullptr, nullptr, 0), kStatusBadArgument) << type;
    EXPECT_EQ(StoredRecords(), before);
  }
}

// An area given no code gets no click event: whatever an earlier call left
// in the session's return area is not taken for a compiled formula.
TEST_F(ElementMethods, SetImageHotspotWithoutCodeWritesNoEvent) {
  constexpr uint16_t kEvent = 0xFFF9;
  UseRecords(Picture());
  KavelRTChunk* chunk = Chunk("Graphic 1");
  char text[32];
  ASSERT_GT(Chunk("Everything")->GetTextValue(nullptr, text, sizeof text, 0, nullptr), 0u);
  ASSERT_GT(session_.ReturnLength, 0) << "an answer is left in the return area";
  ASSERT_EQ(chunk->SetImageHotspot("Formula", nullptr, 0, "left=1", "Rectangle", 6), 0);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_NE(First(records, kArea), nullptr);
  EXPECT_EQ(First(records, kEvent), nullptr);
}

}  // namespace
}  // namespace enginetest

// Sections made through the make-section action: the title bar, its flags
// and style, the colour record, and the section as the library then finds it.
#include <string>
#include <vector>

#include "tests/richtext/construct/construct_test_util.h"

namespace constructtest {
namespace {

class Section : public GatewayTest {
 protected:
  void SetUp() override { UseRecords(CdStream::TextParagraphs({"one", "two"})); }

  // Wraps the second paragraph's text in a section; the stored records.
  std::vector<Bytes> Make(const char* options, const char* title = "Title", const char* font = nullptr) {
    options_ = options ? options : "";
    session_.Globals->GlobalProperties = options ? options_.c_str() : nullptr;
    title_ = title;
    font_ = font ? font : "";
    KavelRTChunk* chunk = Chunk("Text 2");
    chunk->AlterRichText(2404, 0, 0, 0, 0, title_.data(), font ? font_.data() : nullptr, nullptr, nullptr);
    session_.Globals->GlobalProperties = nullptr;
    EXPECT_EQ(chunk->Status, 0);
    return StoredRecords();
  }
  static uint32_t Style(const Bytes& title_bar) { return (Dword(title_bar, 4) >> 28) & 7; }

  std::string title_;
  std::string font_;
};

// An item whose definitions reach the last ID: the section's definition
// has no ID left, so the section is refused and the item stays as it was.
TEST_F(Section, NoSectionWhenNoParagraphIdIsLeft) {
  testsupport::ParagraphDefinition last;
  last.id = 0xFFFF;
  CdStream body;
  using testsupport::PabReferenceRecord, testsupport::ParagraphRecord, testsupport::TextRecord;
  body.Add(ParagraphRecord()).Add(PabDefinitionRecord(last)).Add(PabReferenceRecord(0xFFFF)).Add(TextRecord("one"));
  body.Add(ParagraphRecord()).Add(PabReferenceRecord(0xFFFF)).Add(TextRecord("two"));
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  KavelRTChunk* chunk = Chunk("Text 2");
  char title[] = "Title";
  chunk->AlterRichText(2404, 0, 0, 0, 0, title, nullptr, nullptr, nullptr);
  EXPECT_NE(chunk->Status, 0);
  EXPECT_EQ(StoredRecords(), before);
}

TEST_F(Section, BorderStylesAndTheirStyleRecords) {
  const struct {
    const char* options;
    uint32_t style;
    uint32_t flags;        // besides bit 26 and the style
    int32_t variant;       // -1: no style record
  } cases[] = {
      {nullptr, 1, 0, -1},
      {"BorderStyle=PostReply", 7, 0x8010, 0x13},
      {"BorderStyle=#9", 7, 0x0002, 2},
      {"BorderStyle=#12", 7, 0x0002, -1},
      {"BorderStyle=#1", 1, 0x8002, -1},
      {"BorderStyle=#-3", 7, 0x0002, -1},
      {"BorderStyle=#10", 7, 0x0002, 0x13},
      {"BorderStyle=Gradient", 7, 0, 0},
      {"BorderStyle=diagtab", 7, 0, 2},
      {"BorderStyle=Single", 2, 0x8000, -1},
      {"BorderStyle=TwoLines", 5, 0, -1},
      {"BorderStyle=Box", 0, 0, -1},
      {"BorderStyle=Wavy", 1, 0, -1},
      {"ExpandReading=auto-collapse Expanded=yes EditorsOnly=Yes", 1, 0x0100 | 0x0002 | 0x0001, -1},
      {"ExpandReading=sometimes ExpandPrinting=Auto-Expand TitleHiddenExpanded=Yes", 1, 0x0080 | 0x4000, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options ? c.options : "(none)");
    UseRecords(CdStream::TextParagraphs({"one", "two"}));
    const std::vector<Bytes> r = Make(c.options);
    const Bytes& title_bar = r[Find(r, 0xFFAC)];
    EXPECT_EQ(Style(title_bar), c.style);
    EXPECT_EQ(Dword(title_bar, 4) & 0x0FFFFFFF, 0x4000000u | c.flags);
    if (c.variant < 0) {
      EXPECT_EQ(Count(r, 98), 0u);
    } else {
      const Bytes& style = r[Find(r, 98)];
      EXPECT_EQ(style, (Bytes{98, 14, 1, 0, 0x80, 0, 0, 0, 0, 0, uint8_t(c.variant), 0, 0, 0}));
    }
  }
}

TEST_F(Section, TitleLengths) {
  for (const char* title : {"Four", "Fiver"}) {
    SCOPED_TRACE(title);
    UseRecords(CdStream::TextParagraphs({"one", "two"}));
    const std::vector<Bytes> r = Make(nullptr, title);
    const Bytes& bar = r[Find(r, 0xFFAC)];
    const size_t length = std::strlen(title);
    EXPECT_EQ(Word(bar, 2), 15 + length);
    // The stored record is read back by its own length; the writer kept it
    // whole, with the terminator.
    EXPECT_EQ(std::string(bar.begin() + 14, bar.begin() + 14 + long(length)), title);
    EXPECT_EQ(bar[14 + length], 0);
  }
}

TEST_F(Section, TheRecordsOfASectionInOrder) {
  const std::vector<Bytes> r = Make("BorderStyle=PostReply BorderColor=Red", "Head", "Bold");
  const size_t begin = Find(r, 0xFFAD);
  EXPECT_EQ(r[begin], (Bytes{0xAD, 0xFF, 12, 0, 12, 0, 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Sig(r[begin - 1]), 221);
  EXPECT_EQ(Word(r[begin - 1], 4), 0xFFAD);
  const size_t bar = Find(r, 0xFFAC);
  EXPECT_EQ(Sig(r[bar + 1]), 210);
  EXPECT_EQ(r[bar + 1][4], 0xFF) << "red";
  EXPECT_EQ(Sig(r[bar + 2]), 98);
  EXPECT_EQ(Sig(r[bar + 3]), 222);
  EXPECT_EQ(Word(r[bar + 3], 4), 0xFFAC);
  EXPECT_EQ((Dword(r[bar], 8) >> 8) & 0xFF, 1u) << "the action's font makes the title bold";
  // The section's own paragraph: the default one, left-justified and shifted
  // a quarter inch to the left, numbered above the item's definitions.
  const size_t pab = Find(r, 0xFF82, 1);
  EXPECT_EQ(Word(r[pab], 4), 2);
  EXPECT_EQ(Word(r[pab], 14), 1440 - 360);
  // The section ends with the hotspot end and the END naming it.
  const size_t end = Find(r, 174);
  EXPECT_EQ(r[end], (Bytes{174, 2}));
  EXPECT_EQ(Sig(r[end + 1]), 222);
  EXPECT_EQ(Word(r[end + 1], 4), 174);
}

TEST_F(Section, WithoutAnyColourTheColourRecordIsBlack) {
  session_.Globals->pending_colour = 0x123456;
  const std::vector<Bytes> r = Make(nullptr);
  const Bytes& colour = r[Find(r, 210)];
  EXPECT_EQ(colour, (Bytes{210, 8, 1, 0, 0, 0, 0, 0}));
}

TEST_F(Section, AnOverlongTitleIsRefusedAndTheItemStaysAsItWas) {
  const std::vector<Bytes> before = StoredRecords();
  title_ = std::string(5000, 'x');
  KavelRTChunk* chunk = Chunk("Text 2");
  chunk->AlterRichText(2404, 0, 0, 0, 0, title_.data(), nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, kStatusBadArgument);
  EXPECT_EQ(StoredRecords(), before);
}

TEST_F(Section, TheSectionIsFoundAgain) {
  Make("BorderStyle=Double", "Found");
  const enginetest::Located found = Locate("Section 1");
  ASSERT_EQ(found.status, 0);
  const std::vector<Bytes> loaded = LoadedRecords();
  ASSERT_GE(found.first, 1u);
  ASSERT_LE(found.last, loaded.size());
  std::string texts;
  for (uint32_t i = found.first; i <= found.last; ++i)
    if (Sig(loaded[i - 1]) == 0xFF85) texts += std::string(loaded[i - 1].begin() + 8, loaded[i - 1].end());
  EXPECT_EQ(texts, "two");
  EXPECT_EQ(Locate("Section 2").first, 0u);
}

}  // namespace
}  // namespace constructtest

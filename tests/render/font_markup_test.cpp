// Font markup in span and tag mode: what a run's font writes against the base
// font and the font written last, and what it leaves open on stack 0.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "render/element_stack.h"
#include "render/font_markup.h"
#include "render/option_flags.h"
#include "richtext/records/records.h"
#include "tests/support/cd_records.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::CdStream;
using testsupport::RenderHarness;

// Feeds four-byte fonts to the markup generator and compares the text it returns or writes to the
// page. The fixture prepares a context from option words, records a face table and sets both the
// base and the last font to face 0, size 10, so a case states only what differs from that. What a
// run writes also depends on earlier runs, through LastFont, the element stacks, SymbolFont and
// ForceDirection. Cases therefore discard the stacks or prepare again where leftovers would change
// the result.
struct Font {
  uint8_t face = 0, attributes = 0, colour = 0, size = 10;
  // Hands out the members as one run of bytes: face, attributes, colour, size. They must stay
  // single bytes in this order, the layout in which the base and last fonts are set too. A pointer
  // into a temporary Font holds until the end of the full expression that makes the call.
  const uint8_t* bytes() const { return &face; }
};

// A font table record of the faces given (after the standard ones).
std::vector<char> FontTable(const std::vector<std::pair<uint8_t, const char*>>& faces) {
  // Six header bytes, then 34 for each face: the ID, a byte left zero and 32 for the name. Five
  // faces make 6 + 5 * 34 = 176 bytes.
  std::vector<char> record(6 + faces.size() * 34, 0);
  const uint16_t length = static_cast<uint16_t>(record.size());
  WriteWord(record.data(), 0xFF8B);
  WriteWord(record.data() + 2, length);
  WriteWord(record.data() + 4, static_cast<uint16_t>(faces.size()));
  for (size_t i = 0; i < faces.size(); ++i) {
    char* entry = record.data() + 6 + i * 34;
    entry[0] = static_cast<char>(faces[i].first);
    // At most 31 characters are copied, so the last of the 32 name bytes stays zero and ends even
    // the longest name.
    std::strncpy(entry + 2, faces[i].second, 31);
  }
  return record;
}

// A 16-byte button record with the flags given, its bytes in *bytes.
cdrecord_info ButtonNode(uint16_t flags, std::vector<uint8_t>* bytes) {
  bytes->assign(16, 0);
  WriteWord(bytes->data(), 0xFFAB);
  WriteWord(bytes->data() + 2, 16);
  WriteWord(bytes->data() + 4, flags);
  cdrecord_info node{};
  node.record_type = 0xFFAB;
  node.record_length = 16;
  // The node borrows the vector's storage, so the caller's vector must outlive the node and must
  // not be resized while the node is in use.
  node.data = bytes->data();
  return node;
}

class FontMarkup : public ::testing::Test {
 protected:
  render_info* Prepare(const std::string& options) {
    h_.SetRecords(CdStream{});
    c_ = h_.Prepare({"HTML", options});
    std::vector<char> table = FontTable({{5, "Arial"}, {6, "Wingdings 2"}, {7, "Webdings"}, {8, "symbol"}, {10, "default monospace"}});
    h_.item().RecordFontFaces(table.data());
    // The fonts are set last because they live in the context that the harness has just returned.
    // With base and last font equal, a run in face 0, size 10 without attributes has nothing to
    // write.
    const uint8_t base[4] = {0, 0, 0, 10};
    std::memcpy(c_->BaseFont, base, 4);
    std::memcpy(c_->LastFont, base, 4);
    return c_;
  }
  // Passes no background; tests that need one call FontTagsMarkup themselves. The call changes the
  // context, so asking twice for the same font can give different text.
  std::string Markup(const Font& f, const uint8_t* colour = nullptr, int force_size = 0, int rtl = 0,
                     int alone = 0) {
    return FontTagsMarkup(f.bytes(), colour, nullptr, c_, force_size, rtl, alone, 0);
  }
  bool Open(const char* closing) { return IsElementOpen(c_, 0, closing, 0); }

  RenderHarness h_;
  render_info* c_ = nullptr;
};

TEST_F(FontMarkup, TagModeSizes) {
  Prepare("StandardFontTags=Yes");
  // Sizes 24 and 25 mark the step from 6 to 7. Sizes 10 and 9 both write nothing against the base
  // of 10, so a point size that differs from the base need not make a tag.
  struct Case { uint8_t size; const char* markup; } cases[] = {
      {11, "<font size='3'>"}, {24, "<font size='6'>"}, {25, "<font size='7'>"}, {10, ""}, {9, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    // An element left open by the row before could otherwise change what this row writes.
    DiscardElementStacks(c_);
    Font f;
    f.size = k.size;
    EXPECT_EQ(Markup(f), k.markup);
  }
  EXPECT_EQ(FontSizeIndex(c_, 8), 1);
  EXPECT_EQ(FontSizeIndex(c_, 12), 3);
  // The index stops at 7, the largest HTML font size, however big the point size is.
  EXPECT_EQ(FontSizeIndex(c_, 200), 7);
}

TEST_F(FontMarkup, TagModeAttributesColoursAndFaces) {
  Prepare("StandardFontTags=Yes");
  Font f;
  // Each attribute opens an element of its own here, in this order; span mode puts underline and
  // strike into one text-decoration instead.
  f.attributes = kFontBold | kFontItalic | kFontUnderline | kFontStrike;
  EXPECT_EQ(Markup(f), "<b><i><u><strike>");
  EXPECT_TRUE(Open("</b>") && Open("</strike>"));
  EXPECT_EQ(Markup(f), "") << "nothing is opened twice";
  DiscardElementStacks(c_);
  Font red;
  red.colour = 2;
  red.face = 5;
  EXPECT_EQ(Markup(red), "<font color='#ff0000' face='Arial'>");
  // Byte 0 set to 1 goes with an RGB value in bytes 2 to 4, here 1, 2, 3. The expected tag carries
  // no colour attribute even so.
  const uint8_t same_index[6] = {0x01, 0, 1, 2, 3, 0};
  EXPECT_EQ(Markup(Font{}, same_index), "<font>") << "a colour value alone makes the element";
  c_->WritingBaseFont = 1;
  EXPECT_EQ(Markup(red), "<basefont color='#ff0000' face='Arial'/>");
}

TEST_F(FontMarkup, SpanMode) {
  // Every row prepares again, so its markup is measured against face 0, size 10. With relative
  // sizes 9 points become 9 / 10 = 90%. Superscript shrinks the base 10 to 8pt in a span that
  // opens before the sup element. Bold alone needs no span because size, colour and face equal the
  // base.
  struct Case {
    const char* name;
    const char* options;
    Font font;
    const char* markup;
  } cases[] = {
      {"bold only: no span", "", {0, kFontBold, 0, 10}, "<b>"},
      {"12 pt palette red", "", {0, 0, 2, 12}, "<span style=\"font-size:12pt; color:rgb(255,0,0); \">"},
      {"relative size", "RelativePtSize=Yes", {0, 0, 0, 9}, "<span style=\"font-size:90%; \">"},
      {"superscript on the base size", "", {0, kFontSuperscript, 0, 10},
       "<span style=\"font-size:8pt; \"><sup>"},
      {"underline and strike", "", {0, kFontUnderline | kFontStrike, 0, 10},
       "<span style=\"text-decoration:underline line-through; \">"},
      {"face", "", {5, 0, 0, 10}, "<span style=\"font-family: Arial;\">"},
      {"suppressed fonts", "SuppressFonts=all", {5, kFontBold, 2, 14}, ""},
      {"strong forms", "WAICompliant=Yes", {0, kFontBold | kFontItalic, 0, 10}, "<strong><em>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Prepare(k.options);
    EXPECT_EQ(Markup(k.font), k.markup);
  }
}

TEST_F(FontMarkup, ASpanIsWrittenOnceAndClosedWhenTheFontChanges) {
  Prepare("");
  Font red{0, 0, 2, 12};
  // Needed for its effect as well: it opens the span and records red as the last font, on which
  // the checks below rely.
  ASSERT_NE(Markup(red), "");
  EXPECT_TRUE(IsElementOpen(c_, 0, "</span>", 1));
  EXPECT_EQ(Markup(red), "") << "the same font while its span is on top";
  Font blue{0, 0, 4, 12};
  // The output only matters from here on, so its length is kept to cut off what was there before
  // the next call.
  const std::string before = h_.Output();
  WriteFontTags(blue.bytes(), nullptr, nullptr, c_, 0, 0, 0, 0);
  EXPECT_EQ(h_.Output().substr(before.size()), "</span><span style=\"font-size:12pt; color:rgb(0,0,255); \">");
}

TEST_F(FontMarkup, DroppedAttributesCloseBeforeTheNewSpan) {
  Prepare("");
  Font bold_big{0, kFontBold, 0, 12};
  // Leaves the bold element open and 12 points as the last size, so the next run differs from this
  // one in the dropped attribute alone.
  WriteFontTags(bold_big.bytes(), nullptr, nullptr, c_, 0, 0, 0, 0);
  Font big{0, 0, 0, 12};
  // The attribute closes before the new span opens: closing it never pops
  // the span the text is to stand in.
  EXPECT_EQ(Markup(big), "</b><span style=\"font-size:12pt; \">");
  EXPECT_TRUE(IsElementOpen(c_, 0, "</span>", 1));
  EXPECT_FALSE(Open("</b>"));
}

TEST_F(FontMarkup, ColourValues) {
  Prepare("CSS3=rgba");
  Font index2{0, 0, 2, 10};
  // A black RGB value does not override a palette colour: index 2 still gives red. The teal value
  // below does override the same index.
  const uint8_t black_rgb[6] = {0x01, 0, 0, 0, 0, 0};
  EXPECT_NE(Markup(index2, black_rgb).find("color:rgb(255,0,0)"), std::string::npos) << "palette, not black";
  DiscardElementStacks(c_);
  // The RGB bytes are all zero, so the yellow comes from the 0x80 in byte 1. It is written as a
  // background, with an alpha because CSS3=rgba is set.
  const uint8_t yellow[6] = {0x00, 0x80, 0, 0, 0, 0};
  EXPECT_NE(Markup(Font{}, yellow).find("background:rgba(255,255,194,0.7);"), std::string::npos);
  DiscardElementStacks(c_);
  const uint8_t teal[6] = {0x01, 0, 0, 128, 128, 0};
  EXPECT_NE(Markup(index2, teal).find("color:rgb(0,128,128)"), std::string::npos);
}

TEST_F(FontMarkup, SymbolFacesAndDirection) {
  Prepare("ReplaceWingdings=Yes");
  // The second number is what SymbolFont must hold after the run. Arial comes last so that it has
  // to bring the value back to 0 after three symbol faces.
  struct Case { uint8_t face; uint16_t symbol; } cases[] = {{6, 2}, {7, 4}, {8, 5}, {5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.face);
    DiscardElementStacks(c_);
    const std::string markup = Markup(Font{k.face, 0, 0, 10});
    EXPECT_EQ(c_->SymbolFont, k.symbol);
    if (k.symbol) {
      // A symbol face is written as the family list at index 5, not under its own name.
      EXPECT_NE(markup.find(std::string("font-family: ") + c_->FontFamilies[5]), std::string::npos);
    }
  }
  DiscardElementStacks(c_);
  EXPECT_NE(Markup(Font{10, 0, 0, 10}).find(std::string("font-family: ") + c_->FontFamilies[2] + ";"),
            std::string::npos)
      << "a Notes default face becomes its family list";
  DiscardElementStacks(c_);
  // The right-to-left run sets ForceDirection. After that the next run, though not right-to-left,
  // states its direction as well, which the rows of SpanMode never do.
  EXPECT_NE(Markup(Font{0, 0, 0, 12}, nullptr, 0, 1).find("direction:rtl;"), std::string::npos);
  EXPECT_TRUE(c_->ForceDirection);
  DiscardElementStacks(c_);
  EXPECT_NE(Markup(Font{0, 0, 0, 14}).find("direction:ltr;"), std::string::npos);
}

// A run names each face once and keeps the text: faces asked for in turn,
// again and again, among them faces whose IDs differ by multiples of eight,
// a symbol face and a face whose escaped name is long, each keep their own
// family text, and the symbol face sets SymbolFont every time.
TEST_F(FontMarkup, FacesNamedAgainKeepTheirOwnText) {
  Prepare("ReplaceWingdings=Yes");
  // 31 characters fill the name field, and each ampersand becomes five characters, so the escaped
  // name is 31 * 5 = 155 long.
  const std::string ampersands(31, '&');
  std::string escaped;
  for (size_t i = 0; i < ampersands.size(); ++i) escaped += "&amp;";
  std::vector<char> table = FontTable(
      {{5, "Arial"}, {6, "Wingdings 2"}, {13, "Courier"}, {14, ampersands.c_str()}, {22, "Tahoma"}});
  h_.item().RecordFontFaces(table.data());
  const std::string symbol_family = c_->FontFamilies[5];
  // IDs 5 and 13 share their low three bits, as do 6, 14 and 22, so names kept by those bits alone
  // would be mixed up: 5 & 7 and 13 & 7 are both 5.
  struct Case { uint8_t face; std::string family; uint16_t symbol; } cases[] = {
      {5, "Arial", 0}, {13, "Courier", 0}, {6, symbol_family, 2}, {14, escaped, 0}, {22, "Tahoma", 0}};
  // The first round names each face for the first time and the later ones ask again. Face 14 right
  // after symbol face 6 must also put SymbolFont back to 0.
  for (int round = 0; round < 3; ++round) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "face " << int(k.face) << ", round " << round);
      DiscardElementStacks(c_);
      const std::string markup = Markup(Font{k.face, 0, 0, 10});
      EXPECT_EQ(markup, "<span style=\"font-family: " + k.family + ";\">");
      EXPECT_EQ(c_->SymbolFont, k.symbol);
    }
  }
  char family[64];
  FontFamilyText(c_, 13, family, sizeof family);
  EXPECT_STREQ(family, "Courier");
}

// A list item's family is its own face's: a symbol face in the run before it
// leaves SymbolFont set for that run's text, not for the next face named.
TEST_F(FontMarkup, FamilyAfterASymbolRunIsTheFacesOwn) {
  Prepare("ReplaceWingdings=Yes");
  ASSERT_EQ(Markup(Font{6, 0, 0, 10}), std::string("<span style=\"font-family: ") + c_->FontFamilies[5] + ";\">");
  ASSERT_EQ(c_->SymbolFont, 2);
  char family[64];
  FontFamilyText(c_, 5, family, sizeof family);
  EXPECT_STREQ(family, "Arial");
  // Looking up a family sets SymbolFont too, so this call is what makes it 4 below.
  FontFamilyText(c_, 7, family, sizeof family);
  EXPECT_STREQ(family, c_->FontFamilies[5]);
  EXPECT_EQ(c_->SymbolFont, 4);
}

TEST_F(FontMarkup, ButtonsGetMarkupEvenWithFontsSuppressed) {
  Prepare("SuppressFonts=all");
  std::vector<uint8_t> button;
  cdrecord_info node = ButtonNode(0x1000, &button);
  // The generator finds the button through the current record, so this must be set before the
  // call.
  c_->CurrentRecord = &node;
  const uint8_t grey[6] = {0x01, 0, 0xe4, 0xe4, 0xe4, 0};
  const std::string markup = FontTagsMarkup(Font{0, 0, 0, 12}.bytes(), nullptr, grey, c_, 0, 0, 0, 0);
  EXPECT_EQ(markup.rfind("<button disabled=\"disabled\"", 0), 0u) << markup;
  EXPECT_NE(markup.find("border-radius: 6px;"), std::string::npos);
  EXPECT_TRUE(Open("</button>"));
  // The node dies with this test body while the context lives on in the fixture's harness, so the
  // pointer must not stay behind.
  c_->CurrentRecord = nullptr;
}

TEST_F(FontMarkup, FaceNamesAndLanguageTagsAreEscaped) {
  Prepare("");
  std::vector<char> table = FontTable({{9, "a\"b'<c>"}});
  h_.item().RecordFontFaces(table.data());
  c_->LanguageActive = 1;
  // Four bytes take the terminating zero along with the three characters.
  std::memcpy(c_->LanguageTag, "x\"y", 4);
  const std::string markup = Markup(Font{9, 0, 0, 10});
  EXPECT_NE(markup.find("lang=\"x&quot;y\""), std::string::npos) << markup;
  EXPECT_NE(markup.find("a&quot;b&#39;&lt;c&gt;"), std::string::npos) << markup;
}

// The whole span as written: the opening (a span or a button), the language
// attribute, the inline style's braces around the declarations, the ending.
TEST_F(FontMarkup, SpanOpeningsLanguageAndBraces) {
  std::vector<uint8_t> button;
  cdrecord_info node = ButtonNode(0x2000, &button);
  const uint8_t grey[6] = {0x01, 0, 0xe4, 0xe4, 0xe4, 0};
  // The button row expects the grey twice, as #e4e4e4 and as rgb(228,228,228), 0xe4 being 228. Its
  // flags 0x2000 give a radius of 0px, where 0x1000 gave 6px.
  struct Case {
    const char* name;
    const char* options;
    const char* language;
    bool is_button;
    const char* markup;
  } cases[] = {
      {"plain", "", "", false, "<span style=\"font-size:12pt; font-family: Arial;\">"},
      {"braces", "UseCurlyBracesInline=Yes", "", false,
       "<span style=\"{font-size:12pt; font-family: Arial;}\">"},
      {"language", "", "de", false, "<span lang=\"de\" style=\"font-size:12pt; font-family: Arial;\">"},
      {"button with language and braces", "UseCurlyBracesInline=Yes", "fr", true,
       "<button disabled=\"disabled\" type=\"button\" title=\"Button disabled\" lang=\"fr\" "
       "style=\"{background-color:#e4e4e4;border-radius: 0px;font-size:12pt; "
       "background-color: rgb(228,228,228);font-family: Arial;}\">"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Prepare(k.options);
    c_->LanguageActive = k.language[0] != '\0';
    // Clears the whole tag first, since the copy below brings no terminating zero and a longer tag
    // could leave its end behind.
    std::memset(c_->LanguageTag, 0, sizeof c_->LanguageTag);
    std::memcpy(c_->LanguageTag, k.language, std::strlen(k.language));
    c_->CurrentRecord = k.is_button ? &node : nullptr;
    EXPECT_EQ(FontTagsMarkup(Font{5, 0, 0, 12}.bytes(), nullptr, k.is_button ? grey : nullptr, c_, 0, 0, 0, 0),
              k.markup);
    c_->CurrentRecord = nullptr;
  }
}

}  // namespace

namespace {

// Fonts, colour values and option words from a seeded generator: markup
// stays within the scratch text, and every element it opens is on stack 0.
TEST_F(FontMarkup, SeededFontsAndColours) {
  const char* options[] = {"", "StandardFontTags=Yes", "HybridFontTags=Yes", "SuppressFonts=all",
                           "ReplaceWingdings=Yes CSS3=all", "RelativePtSize=Yes AddFontColor=Yes"};
  // One seed runs on through all the option strings, so each gets different fonts, and a failure
  // repeats only while the iterations before it stay the same.
  unsigned seed = 2024;
  for (const char* option : options) {
    SCOPED_TRACE(option);
    Prepare(option);
    for (int i = 0; i < 400; ++i) {
      uint8_t font[4], colour[6];
      for (uint8_t& b : font) b = uint8_t(rand_r(&seed));
      for (uint8_t& b : colour) b = uint8_t(rand_r(&seed));
      const int bits = rand_r(&seed);
      const uint8_t* text_colour = bits & 1 ? colour : nullptr;
      const uint8_t* background = bits & 2 ? colour : nullptr;
      // This bit picks the entry point, so returned and written markup alternate at random over
      // the same context state.
      if (bits & 4) {
        const std::string markup = FontTagsMarkup(font, text_colour, background, c_, bits & 8, bits & 16, bits & 32, bits & 64);
        // Strictly less, which leaves room for a terminating zero.
        ASSERT_LT(markup.size(), kScratchTextSize);
        ASSERT_EQ(markup.find('\0'), std::string::npos);
      } else {
        WriteFontTags(font, text_colour, background, c_, bits & 8, bits & 16, bits & 32, bits & 64);
      }
      // Both entry points must record the run's font, even with fonts suppressed, because the next
      // run is compared with it.
      ASSERT_EQ(std::memcmp(c_->LastFont, font, 4), 0);
      // Clearing only at every fiftieth run lets the runs between meet elements left open by those
      // before them.
      if (i % 50 == 0) DiscardElementStacks(c_);
    }
  }
}

}  // namespace

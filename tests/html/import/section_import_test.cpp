// The renderer's collapsible sections read back: the section markup in its
// div, table and twisty-image forms gives a section whose title bar holds the
// title and whose body holds the div's content; other divs stay blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/rendered_sections.h"
#include "html/parser/parser.h"
#include "richtext/engine/engine.h"
#include "richtext/model/rtbackend.h"
#include "richtext/records/records.h"
#include "tests/html/import/css_test_rules.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/html_trees.h"
#include "tests/support/render_harness.h"
#include "richtext/model/action_context.h"

namespace {

// A title record's text starts at byte 14 of its data. Import takes a title only from records
// longer than this, then reads up to the terminating NUL.
constexpr uint32_t kTitleAt = 14;

// What Import gathers in one pass over the record list, so that a test can compare a whole
// conversion by plain values after the import context has been released.
struct Imported {
  std::vector<std::string> titles;     // title bars, in order
  std::string body;                    // text inside the section hotspot
  std::string outside;                 // text outside any section
  int begins = 0, ends = 0;
  std::vector<uint32_t> border_colours;  // the colour record after each title bar, as 0xRRGGBB
  plat::STATUS status = 0;
};

// Text starts after the first 8 bytes of a record and its length comes from the record, so no
// terminating NUL is needed: a record of 19 bytes gives 11 characters. A record without data, or
// of 8 bytes or fewer, gives an empty string.
std::string TextOf(const cdrecord_info* r) {
  if (!r->data || r->record_length <= 8) return {};
  return std::string(reinterpret_cast<const char*>(r->data) + 8, r->record_length - 8);
}

// Parses the page, converts its body with an import context set up by hand, and sorts the
// resulting records into an Imported. Failures of the set-up are reported with EXPECT, so the
// function can still return a value.
Imported Import(const std::string& html) {
  Imported out;
  auto parsed = testsupport::ParseHtmlText(html);
  EXPECT_EQ(parsed->status, 0);
  RAZAviZiredod session;
  KavelRTItem item(&session);
  EXPECT_TRUE(CreateItemBackend(&item));
  KavelRTChunk chunk(&session, &item);
  auto action = std::make_unique<rtaction_info>();
  action->chunk = &chunk;
  action->session = &session;
  action->writer.item = &item;
  action->writer.session = &session;
  // What the operation's set-up gives every writer.
  action->paragraph_record[0] = uint8_t(kSigParagraph);
  action->paragraph_record[1] = 2;
  action->writer.current_pab_ref[0] = uint8_t(kSigPabReference);
  action->writer.current_pab_ref[1] = 4;
  html_import_context* import = CreateImportContext(&session);
  EXPECT_NE(import, nullptr);
  // The diversion has to come before the conversion, because the records examined below are read
  // from the import's own list.
  DivertRecordWriter(action.get(), import);
  import->root = parsed->root;
  import->lexer = parsed->lexer;
  SetImportUnitFactors(import, import->options);
  ConvertHTMLNode(action.get(), import, csstest::FindElement(parsed->root, "body"), 1);
  // The status is copied now because the context is gone by the time the caller looks at the
  // result.
  out.status = import->status;
  // The list is held by its tail, so the loop steps back to the first record to read in document
  // order. An empty list leaves node null and the pass below does nothing.
  cdrecord_info* node = import->list_tail;
  while (node && node->prev) node = node->prev;
  // Counts the section hotspots open at the current record. Text met at depth 0 goes to outside,
  // other text to body.
  int depth = 0;
  for (; node; node = node->next) {
    if (node->record_type == kSigSectionTitle && node->record_length > kTitleAt)
      out.titles.emplace_back(reinterpret_cast<const char*>(node->data) + kTitleAt);
    // Only a colour record directly behind a title record counts, so other colour markers in the
    // page are left out. Bytes 4 to 6 hold red, green and blue, hence the minimum of 7 bytes:
    // 0x12, 0x34, 0x56 become 0x123456.
    if (node->record_type == kSigColourMarker && node->prev && node->prev->record_type == kSigSectionTitle &&
        node->record_length >= 7)
      out.border_colours.push_back(uint32_t(node->data[4] << 16 | node->data[5] << 8 | node->data[6]));
    if (node->record_type == kSigHotspotBeginV4) ++depth, ++out.begins;
    if (node->record_type == kSigHotspotEndV4) --depth, ++out.ends;
    if (IsTextSignature(node->record_type)) (depth ? out.body : out.outside) += TextOf(node);
  }
  import->root = nullptr;
  import->lexer = nullptr;
  // The tree and the lexer came from parsed, which outlives this call. Both pointers are cleared
  // beforehand so that the release finds neither in the context.
  ReleaseImportContext(action.get(), import, true);
  return out;
}

// The two outer paragraphs are markers: their words must never turn up in a section's body, which
// would mean that the hotspot opened too early or closed too late.
std::string Page(const std::string& body) { return "<html><body><p>before</p>" + body + "<p>after</p></body></html>"; }

TEST(SectionImport, RenderedSectionsComeBackWithTitleAndBody) {
  struct Case {
    const char* name;
    std::string markup;
    const char* title;
  };
  // Shared by all the rows, so they differ only in how the header is written and one body check
  // fits them all.
  const std::string content = "<div class='sctnc1' style='display:block'>Inside text</div>";
  const Case cases[] = {
      {"twisty in its own span, title after it",
       "<div class='RTSection1' id='sctn1'><div id='sctn1h' class='sctnh-ff000016842752' "
       "style=\"border-style:none\"><span style='font-size:10pt'><span style=\"color:#ff0000;\">&#x25BC;</span>"
       "Chapter one</span></div>" + content + "</div>",
       "Chapter one"},
      {"title in the twisty's text",
       "<div class='RTSection1'><div class='sctnh-0000ff16842752'>&#x25B6; Collapsed part</div>" + content +
           "</div>",
       "Collapsed part"},
      {"twisty in a font element, title further down",
       "<div class='RTSection1'><div class='sctnh-0000ff16842752'>"
       "<font>&#x25BC;</font> <b> Bold title </b></div>" + content + "</div>",
       "Bold title"},
      {"table form",
       "<div class='RTSection2'><table class='RTSection2'><tr><td style='background-color:#00ff00'>"
       "<span>&#x25BC;</span><span>Table title</span></td></tr></table>" + content + "</div>",
       "Table title"},
      {"twisty image in a table",
       "<div><table><tr><td><img src='/icons/x_a_collapse.gif'></td><td>From</td><td>Subject line</td>"
       "<td>Date</td></tr></table>" + content + "</div>",
       "From---Date---Subject line"},
      {"twisty image named by its alt text",
       "<div><p><img alt='Inactive - section collapsed' src='t.gif'>Alt title</p>" + content + "</div>",
       "Alt title"},
      {"twisty image whose address differs in case",
       "<div><table><tr><td><img src='/ICONS/X_A_COLLAPSE.GIF'></td><td>From</td><td>Subject</td>"
       "<td>Date</td></tr></table>" + content + "</div>",
       "From---Date---Subject"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Imported got = Import(Page(c.markup));
    EXPECT_EQ(got.status, 0);
    // The assertion guards titles[0] below. When it fails it leaves the whole test, so later rows
    // are not run.
    ASSERT_EQ(got.titles.size(), 1u);
    // For a twisty image in a table the cells are reordered: From, Subject line, Date are expected
    // as "From---Date---Subject line", the last cell ahead of the middle one and joined by three
    // hyphens.
    EXPECT_EQ(got.titles[0], c.title);
    EXPECT_NE(got.body.find("Inside text"), std::string::npos) << got.body;
    EXPECT_EQ(got.body.find("before"), std::string::npos);
    EXPECT_EQ(got.body.find("after"), std::string::npos);
    EXPECT_EQ(got.begins, 1);
    EXPECT_EQ(got.ends, 1);
  }
}

// The border colour of a styled section: its first cell's background, else
// the border colour of its content div, else its first rule's colour, else
// the header's title colour.
TEST(SectionImport, BorderColourOfAStyledSection) {
  // Each row leaves out the sources that the previous one relied on, so the next in order has to
  // answer. The first row also gives its content div #123456, and expecting 0x00ff00 shows that
  // the cell wins. In the title colour row the value is the six hex digits after "sctnh-".
  const struct {
    const char* name;
    std::string markup;
    uint32_t colour;
  } cases[] = {
      {"first cell",
       "<div class='RTSection2'><table><tr><td style='background-color:#00ff00'><span>&#x25BC;</span>"
       "<span>T</span></td></tr></table><div class='sctnc1' style='border-color:#123456'>x</div></div>",
       0x00ff00},
      {"content div",
       "<div class='RTSection1'><div class='sctnh-0000ff16842752'>&#x25BC; T</div>"
       "<div class='sctnc1' style='border-color:#123456'>x</div></div>",
       0x123456},
      {"rule",
       "<div class='RTSection1'><div class='sctnh-0000ff16842752'>&#x25BC; T</div>"
       "<div class='sctnc1'><hr color='#654321'>x</div></div>",
       0x654321},
      {"title colour", "<div class='RTSection1'><div class='sctnh-0000ff16842752'>&#x25BC; T</div>"
                       "<div class='sctnc1'>x</div></div>",
       0x0000ff},
      // A colour that would read as a border word of its own is none.
      {"rule colour holding a word", "<div class='RTSection1'><div class='sctnh-0000ff16842752'>&#x25BC; T</div>"
                                     "<div class='sctnc1'><hr color=\"#654321' BorderColor='#ff0000\">x</div></div>",
       0x0000ff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Imported got = Import(Page(c.markup));
    ASSERT_EQ(got.border_colours.size(), 1u);
    EXPECT_EQ(got.border_colours[0], c.colour);
  }
}

// The renderer's own page of a section in each line style: title bar, body
// paragraph, end.
TEST(SectionImport, RendererSectionComesBack) {
  // The style goes into the bar's flags from bit 28 upwards, beside the 0x2 that every bar here
  // carries: style 5 gives 0x50000002. Style 4 is not among those tried.
  for (const uint32_t style : {1u, 2u, 3u, 5u, 6u, 7u}) {
    SCOPED_TRACE(style);
    testsupport::RenderHarness harness;
    // The title bar lies between its own begin and end records, and all of it lies inside the
    // hotspot pair, with the body after the title's end.
    harness.SetRecords(testsupport::CdStream{
        testsupport::HotspotBeginRecord(12, 8), testsupport::BeginRecord(kSigSectionTitle),
        testsupport::SectionBarRecord(0x2 | (style << 28), testsupport::FontId{1, 0, 0, 10}, "Rendered title"),
        testsupport::EndRecord(kSigSectionTitle), testsupport::ParagraphRecord(),
        testsupport::TextRecord("Inside text"), testsupport::HotspotEndRecord()});
    const testsupport::RenderResult rendered = harness.Render({"HTML", "BrixLinksSections=Yes"});
    ASSERT_EQ(rendered.status, 0);
    // The output goes in as it is, without Page, so the importer reads the renderer's own markup
    // and not a hand-written imitation.
    const Imported got = Import(rendered.output);
    EXPECT_EQ(got.status, 0);
    ASSERT_EQ(got.titles.size(), 1u) << rendered.output;
    EXPECT_EQ(got.titles[0], "Rendered title");
    EXPECT_NE(got.body.find("Inside text"), std::string::npos) << rendered.output;
    // Only balance is asked for here, whereas the hand-written forms above must give exactly one
    // pair.
    EXPECT_EQ(got.begins, got.ends);
  }
}

// Each page lacks one thing a section needs: the header class, the twisty, or a twisty outside a
// nested div. The text must then arrive outside any hotspot, so it is neither lost nor wrapped.
TEST(SectionImport, DivsWithoutSectionMarkupStayBlocks) {
  const char* pages[] = {
      "<div class='RTSection1'><div>no header class &#x25BC;</div><div>Inside text</div></div>",
      "<div><div class='sctnh-ff000016842752'>no twisty</div><div>Inside text</div></div>",
      "<div><div class='sctnh-ff000016842752'><div>&#x25BC; twisty in a deeper div</div></div>"
      "<div>Inside text</div></div>",
  };
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    const Imported got = Import(Page(page));
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.titles.empty());
    EXPECT_EQ(got.begins, 0);
    EXPECT_EQ(got.ends, 0);
    EXPECT_NE(got.outside.find("Inside text"), std::string::npos);
  }
}

// Calls ReadRenderedSection directly on the outer div, without a conversion, to check the values
// it takes from the header's class and text.
TEST(SectionImport, HeaderClassGivesTitleColourAndFont) {
  auto parsed = testsupport::ParseHtmlText(
      "<html><body><div class='RTSection1'><div class='sctnh-1020ff16842752'><span>&#x25BC;</span>"
      "<span> Title </span></div><div class='sctnc1'>x</div></div></body></html>");
  ASSERT_EQ(parsed->status, 0);
  RAZAviZiredod session;
  html_import_context* import = CreateImportContext(&session);
  ASSERT_NE(import, nullptr);
  import->lexer = parsed->lexer;
  html_node* div = csstest::FindElement(parsed->root, "div");
  char first[kSectionPartSize] = "", title[kSectionTitleSize] = "", last[kSectionPartSize] = "";
  uint32_t font = 0, colour = 0;
  uint16_t flags = 0;
  EXPECT_EQ(ReadRenderedSection(import, div, first, title, last, &font, &colour, &flags), 1);
  // The span holds " Title ", so the expected text also shows that the blanks around it are
  // dropped.
  EXPECT_STREQ(title, "Title");
  EXPECT_EQ(font, 16842752u);
  // The class carries 1020ff followed by the font number 16842752. Red 0x10 ends in the low byte
  // and blue 0xff in the high one, giving 0xFF2010, the reverse of the 0xRRGGBB order used by
  // border_colours.
  EXPECT_EQ(colour, 0xFF2010u);  // red in the low byte
  EXPECT_NE(flags, 0);
  // Asked without a title the div form does not answer.
  EXPECT_EQ(ReadRenderedSection(import, div, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  import->lexer = nullptr;
  // Nothing was converted here, so a zeroed action that knows only the session is made just for
  // the release.
  rtaction_info action{};
  action.session = &session;
  ReleaseImportContext(&action, import, true);
}

}  // namespace

// Section bars met by the record loop: numbering, the title styles of the
// styled form, and the classic form with its option texts.
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_parts.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/render_harness.h"
#include "tests/support/section_clicks.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::FontId;
using testsupport::RenderHarness;

constexpr uint32_t kExpanded = 0x2;

Bytes Bar(unsigned style, const std::string& title, uint32_t flags = kExpanded) {
  return testsupport::SectionBarRecord(flags | (style << 28), FontId{1, 0, 0, 10}, title);
}

std::string Render(RenderHarness& h, const CdStream& records, const std::string& options) {
  h.SetRecords(records);
  const testsupport::RenderResult r = h.Render({"HTML", "Generation=Fragment SuppressFonts=all " + options});
  EXPECT_EQ(r.status, 0);
  return r.output;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every closing tag in the text closes an element opened earlier in it, and
// every element opened in it is closed in it.
bool ClosesOnlyWhatItOpens(const std::string& text, const std::string& open, const std::string& close) {
  int depth = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, close.size(), close) == 0 && --depth < 0) return false;
    if (text.compare(at, open.size(), open) == 0) ++depth;
  }
  return depth == 0;
}

TEST(SectionBars, TheThirdBarIsNumberThreeEverywhere) {
  RenderHarness h;
  const std::string out =
      Render(h, CdStream{Bar(2, "one"), Bar(2, "two"), Bar(2, "three")},
             "BrixLinksSections=Yes SectionsInCSS=Yes");
  for (const char* id : {"id='sctn3'", "id='sctn3h'", "id='sctn3c'", "id=\"sctnc3c\"",
                         "onClick=\"expandCollapseSection(3)\""})
    EXPECT_TRUE(Has(out, id)) << id << "\n" << out;
  EXPECT_FALSE(Has(out, "sctn4"));
  EXPECT_EQ(h.context()->SectionCount, 3);
  const size_t third = out.find("id='sctn3h'");
  EXPECT_LT(out.find("three", third), out.find("id='sctn3c'"));
}

TEST(SectionBars, MailHeaderTitleFillsThreeCells) {
  RenderHarness h;
  const std::string out =
      Render(h, CdStream{Bar(0, "a---b---c"), testsupport::SectionStyleRecord(3)},
             "BrixLinksSections=Yes");
  EXPECT_TRUE(h.context()->MailHeaderSection);
  const size_t second = out.find("border-width:1px 1px 1px 0;'>a</td>");
  const size_t third = out.find("width='53%'");
  const size_t fourth = out.find("<div align='right'>");
  ASSERT_NE(second, std::string::npos) << out;
  ASSERT_NE(third, std::string::npos) << out;
  ASSERT_NE(fourth, std::string::npos) << out;
  EXPECT_LT(second, third);
  EXPECT_LT(third, fourth);
  EXPECT_TRUE(Has(out.substr(third, fourth - third), "sans-serif; '>c</span>")) << out;
  EXPECT_TRUE(Has(out.substr(fourth), "sans-serif; '>b</span>")) << out;
  EXPECT_TRUE(Has(out, "<div class='sctnc10' id='sctn1c'"));
}

TEST(SectionBars, StyleSevenFadesAgainstItsColour) {
  RenderHarness h;
  std::string out = Render(h, CdStream{Bar(7, "t"), testsupport::ColourValueRecord(1, 255, 255, 255)},
                           "BrixLinksSections=Yes");
  EXPECT_TRUE(Has(out, "linear-gradient(to right, #ffffff, #000000)")) << out;
  EXPECT_TRUE(Has(out, "sctnh-ffffff")) << out;
  out = Render(h, CdStream{Bar(7, "t"), testsupport::ColourValueRecord(1, 0, 128, 0)},
               "BrixLinksSections=Yes");
  EXPECT_TRUE(Has(out, "linear-gradient(to right, #008000, #ffffff)")) << out;
}

TEST(SectionBars, LineStylesAreRecordedForTheirEnd) {
  RenderHarness h;
  h.SetRecords(CdStream{Bar(5, "t")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all BrixLinksSections=Yes"});
  c->HotspotDepth = 1;
  // A nested run, as the content of a hotspot is rendered: the section's
  // end lies with the caller.
  EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 0);
  const std::string out = h.Output();
  EXPECT_TRUE(Has(out, "border-style:none none double none")) << out;
  EXPECT_NE(c->HotspotBeginRecords[1], nullptr);
}

TEST(SectionBars, ACollapsedSectionInCSSStartsHidden) {
  RenderHarness h;
  const std::string out =
      Render(h, CdStream{Bar(2, "t", 0x100)}, "BrixLinksSections=Yes SectionsInCSS=Yes");
  EXPECT_TRUE(Has(out, "style=\"display:none;")) << out;
  EXPECT_TRUE(Has(out, "&#x25B6;")) << out;
}

TEST(SectionBars, ThePToBeforeTheBarBecomesItsWrapper) {
  // A nested run: the document head of a top run closes whatever was open
  // before it, so the paragraph is opened as the records before the bar left it.
  RenderHarness h;
  h.SetRecords(CdStream{Bar(2, "t")});
  render_info* c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all BrixLinksSections=Yes UsePTags=Yes"});
  AppendOutputString(c, kMainOutput, "<p class='x'>");
  PushOpenElement(c, 0, "</p>");
  EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 0);
  std::string out = h.Output();
  EXPECT_EQ(out.rfind("<div class='RTSection2' id='sctn1'", 0), 0u) << out;
  // Text of the paragraph is never dropped for a wrapper.
  c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all BrixLinksSections=Yes UsePTags=Yes"});
  AppendOutputString(c, kMainOutput, "<p class='x'>words");
  PushOpenElement(c, 0, "</p>");
  EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 0);
  out = h.Output();
  EXPECT_EQ(out.rfind("<p class='x'>words</p><div class='RTSection2'", 0), 0u) << out;
  // Only the paragraph's own closing tag is passed: the closing tag of the
  // element around it stays written.
  c = h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all BrixLinksSections=Yes"});
  const std::string before = "<div class='a'><div></div></div>";
  AppendOutputString(c, kMainOutput, before.c_str());
  EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 0);
  out = h.Output();
  EXPECT_EQ(out.rfind(before + "<div class='RTSection2'", 0), 0u) << out;
}

// Divs opened before `at` and not yet closed.
int OpenDivsBefore(const std::string& html, size_t at) {
  int open = 0;
  for (size_t i = html.find("<div"); i < at; i = html.find("<div", i + 1)) ++open;
  for (size_t i = html.find("</div>"); i < at; i = html.find("</div>", i + 1)) --open;
  return open;
}

// The styled form draws a section as a wrapper and a content div that no
// stack entry closes: whatever the title style, and wherever the bar stands,
// both are closed at the end of the section, before another bar of the same
// depth takes its place, or at the end of the range.
TEST(SectionBars, EveryStyledSectionIsClosed) {
  struct bar_case {
    const char* label;
    unsigned style;
    int style_record;  // -1: none
    uint16_t depth;
  };
  const bar_case cases[] = {
      {"a line style outside any hotspot", 2, -1, 0}, {"the gradient style", 7, -1, 0},
      {"the tab style", 0, 1, 0},                     {"the slanted tab style", 0, 2, 0},
      {"the mail header", 0, 3, 0},                   {"the gradient style in a hotspot", 7, -1, 1},
      {"the mail header in a hotspot", 0, 3, 1}};
  RenderHarness h;
  for (const bar_case& k : cases)
    for (const bool ended : {true, false})
      for (const bool twice : {false, true}) {
        SCOPED_TRACE(std::string(k.label) + (ended ? "" : ", range without its end") +
                     (twice ? ", two bars" : ""));
        CdStream records{testsupport::PabReferenceRecord(1), Bar(k.style, "Title")};
        if (k.style_record >= 0) records.Add(testsupport::SectionStyleRecord(uint32_t(k.style_record)));
        records.Add(testsupport::PabReferenceRecord(1));
        records.Add(testsupport::TextRecord("inside"));
        if (twice) {
          records.Add(Bar(k.style, "Second"));
          records.Add(testsupport::PabReferenceRecord(1));
          records.Add(testsupport::TextRecord("more"));
        }
        if (ended) {
          records.Add(testsupport::ParagraphRecord());
          records.Add(testsupport::HotspotEndRecord());
          records.Add(testsupport::PabReferenceRecord(1));
          records.Add(testsupport::TextRecord("after"));
        }
        h.SetRecords(records);
        h.Prepare({"HTML", "Generation=Fragment SuppressFonts=all BrixLinksSections=Yes SectionsInCSS=Yes"});
        h.context()->HotspotDepth = k.depth;
        const std::string out = h.Run().output;
        EXPECT_EQ(OpenDivsBefore(out, std::string::npos), 0) << out;
        if (twice) {
          EXPECT_EQ(OpenDivsBefore(out, out.rfind("<div", out.find("id='sctn2'"))), 0) << out;
        }
        if (ended) {
          ASSERT_NE(out.find("after"), std::string::npos) << out;
          EXPECT_EQ(OpenDivsBefore(out, out.find("after")), 1) << out;
        }
      }
}

// A title hidden while the section is expanded is wrapped in a span of its
// own; a long title stays whole inside it, and the span is closed.
TEST(SectionBars, ALongHiddenTitleKeepsItsSpanWhole) {
  constexpr uint32_t kTitleHiddenExpanded = 0x4000;
  const std::string title(1500, 'x');
  RenderHarness h;
  for (const unsigned style : {2u, 7u}) {
    SCOPED_TRACE(style);
    const std::string out =
        Render(h, CdStream{Bar(style, title, kExpanded | kTitleHiddenExpanded)},
               "BrixLinksSections=Yes SectionsInCSS=Yes");
    EXPECT_TRUE(Has(out, "id=\"sctnt1c\">" + title + "</span>")) << out;
  }
}

// A title whose markup passes a scratch text is written whole, as the
// classic form writes it, and the rendering goes on.
TEST(SectionBars, ALongTitleIsWrittenWhole) {
  const std::string title(2000, '<');  // 8,000 bytes of markup
  RenderHarness h;
  for (const unsigned style : {2u, 7u, 8u}) {
    SCOPED_TRACE(style);
    const std::string out = Render(h, CdStream{Bar(style, title), testsupport::TextRecord("after")},
                                   "BrixLinksSections=Yes SectionsInCSS=Yes");
    EXPECT_TRUE(Has(out, "after")) << out.substr(out.size() > 300 ? out.size() - 300 : 0);
    const size_t first = out.find("&lt;"), last = out.rfind("&lt;");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(last + 4 - first, 8000u);
  }
}

TEST(SectionBars, ClassicFormTexts) {
  RenderHarness h;
  EXPECT_EQ(Render(h, CdStream{Bar(0, "Title")},
                   "SectionOpenTag=<details> SectionCloseTag=</details>"),
            "<details></details>");
  EXPECT_EQ(Render(h, CdStream{Bar(0, "Title")}, ""), "<hr />");
  EXPECT_EQ(Render(h, CdStream{Bar(0, "A&B")}, "SectionIncludeTitle=yes"),
            "<hr /><h3>A&amp;B</h3>");
}

TEST(SectionBars, ClassicFormInCSSHasDistinctViews) {
  RenderHarness h;
  const std::string out = Render(h, CdStream{Bar(0, "T")}, "SectionsInCSS=Yes");
  EXPECT_TRUE(Has(out, "<div id=\"sctnt1c\" style=\"display:none;\">")) << out;
  EXPECT_TRUE(Has(out, "<div id=\"sctn1c\" style=\"display:block;\">")) << out;
  EXPECT_TRUE(Has(out, "alt='expand section'")) << out;
  EXPECT_TRUE(Has(out, "alt='collapse section'")) << out;
  EXPECT_EQ(out.find("sctn1c"), out.rfind("sctn1c"));
}

// A section of the classic form opens and closes in a browser, however it
// opens, as often as it is clicked.
TEST(SectionBars, ClassicFormInCSSOpensAndClosesInABrowser) {
  if (!testsupport::HaveScriptEngine()) GTEST_SKIP() << "no script engine to run the page's script";
  for (const bool expanded : {true, false}) {
    RenderHarness h;
    h.SetRecords(CdStream{Bar(0, "Title", expanded ? kExpanded : 0x100), testsupport::TextRecord("body")});
    const std::string page = h.Render({"HTML", "SuppressFonts=all SectionsInCSS=Yes"}).output;
    EXPECT_EQ(testsupport::SectionClickStates(page),
              expanded ? "collapse\nexpand\ncollapse\nexpand\n" : "expand\ncollapse\nexpand\ncollapse\n")
        << page;
  }
}

// A list of bullets (definition 1) whose second item holds a section, as a
// bar the record loop meets or as a section hotspot, whose body is the text
// "inside" and then `body`; items "two" and "three" follow the section.
CdStream SectionInListItem(bool in_hotspot, const std::vector<Bytes>& definitions, const std::vector<Bytes>& body) {
  CdStream records;
  for (const Bytes& definition : definitions) records.Add(definition);
  for (const Bytes& record : {testsupport::PabReferenceRecord(1), testsupport::TextRecord("one"),
                              testsupport::ParagraphRecord(), testsupport::PabReferenceRecord(1)})
    records.Add(record);
  if (in_hotspot) records.Add(testsupport::HotspotBeginRecord(12));
  records.Add(Bar(2, "Title"));
  records.Add(testsupport::TextRecord("inside"));
  for (const Bytes& record : body) records.Add(record);
  records.Add(testsupport::HotspotEndRecord());
  for (const char* item : {"two", "three"}) {
    records.Add(testsupport::ParagraphRecord());
    records.Add(testsupport::PabReferenceRecord(1));
    records.Add(testsupport::TextRecord(item));
  }
  return records;
}

std::string RenderStyledSectionsXhtml(const CdStream& records) {
  RenderHarness h;
  h.SetRecords(records);
  const testsupport::RenderResult r =
      h.Render({"XHTML", "Generation=Fragment SuppressFonts=all BrixLinksSections=Yes SectionsInCSS=Yes"});
  EXPECT_EQ(r.status, 0);
  return r.output;
}

// xmllint reads the fragment, in a div of the XHTML name space, as well-formed.
bool WellFormed(const testsupport::TempDataDir& dir, const std::string& name, const std::string& fragment) {
  const std::string file = dir.File(name + ".xhtml");
  std::ofstream(file, std::ios::binary) << "<div xmlns=\"http://www.w3.org/1999/xhtml\">" << fragment << "</div>";
  return std::system(("xmllint --noout --nonet '" + file + "'").c_str()) == 0;
}

Bytes Bullets() { return testsupport::PabDefinitionRecord(testsupport::PlainDefinition(1, 1440, 0x0400)); }

// A section that begins inside a list item, its body in the item's
// paragraph, ends inside it: its end closes what opened within the section,
// and the list goes on around it. Both the bar the record loop meets and
// the bar of a section hotspot; the XHTML is well-formed.
TEST(SectionBars, ASectionInAListItemLeavesTheListOpen) {
  testsupport::TempDataDir dir("section-in-list");
  for (const bool in_hotspot : {false, true}) {
    SCOPED_TRACE(in_hotspot ? "a section hotspot" : "a bar in the record loop");
    const std::string out = RenderStyledSectionsXhtml(SectionInListItem(in_hotspot, {Bullets()}, {}));
    const size_t content = out.find("id='sctn1c'");
    const size_t inside = out.find("inside");
    ASSERT_NE(content, std::string::npos) << out;
    ASSERT_NE(inside, std::string::npos) << out;
    EXPECT_EQ(out.find("inside</div></div>"), inside) << out;
    EXPECT_EQ(out.find("</ul>"), out.rfind("</ul>")) << out;
    EXPECT_GT(out.find("</ul>"), out.find("three")) << out;
    EXPECT_EQ(out.find("<ul"), out.rfind("<ul")) << out;
    EXPECT_TRUE(WellFormed(dir, in_hotspot ? "hotspot" : "loop", out)) << out;
  }
}

// A section inside a list item whose body goes on in a paragraph of its
// own, as a list paragraph and as a plain one: the section's content div
// holds what the body opens and closes it all, and the item that holds the
// section is closed after the section, never inside it.
TEST(SectionBars, ASectionBodyParagraphInAListItemStaysInsideTheSection) {
  const Bytes plain = testsupport::PabDefinitionRecord(testsupport::PlainDefinition(2, 1440, 0));
  testsupport::TempDataDir dir("section-paragraph-in-list");
  for (const bool in_hotspot : {false, true}) {
    for (const uint16_t body_id : {1, 2}) {
      SCOPED_TRACE(testing::Message() << (in_hotspot ? "a section hotspot" : "a bar in the record loop")
                                      << ", body paragraph of definition " << body_id);
      const std::string out = RenderStyledSectionsXhtml(SectionInListItem(
          in_hotspot, {Bullets(), plain},
          {testsupport::ParagraphRecord(), testsupport::PabReferenceRecord(body_id), testsupport::TextRecord("more")}));
      const size_t content = out.find("id='sctn1c'");
      const size_t section_end = out.find("</div></div></li>", content);
      ASSERT_NE(content, std::string::npos) << out;
      ASSERT_NE(section_end, std::string::npos) << out;
      const std::string body = out.substr(content, section_end - content);
      EXPECT_NE(body.find("more"), std::string::npos) << out;
      EXPECT_LT(body.find("inside"), body.find("more")) << out;
      for (const auto& [open, close] : {std::pair{"<li", "</li>"}, std::pair{"<ul", "</ul>"}})
        EXPECT_TRUE(ClosesOnlyWhatItOpens(body, open, close)) << close << "\n" << out;
      EXPECT_LT(section_end, out.find("two")) << out;
      EXPECT_TRUE(WellFormed(dir, std::string(in_hotspot ? "hotspot" : "loop") + std::to_string(body_id), out)) << out;
    }
  }
}

// A section bar in a table cell whose body has no end of its own before the
// cell does: the section's divs close inside the cell, before its "</td>",
// and the bar leaves the table's own elements open (a centred table has a
// div around it); in a basic and in a nested table, and the XHTML is
// well-formed.
TEST(SectionBars, ASectionInATableCellClosesInsideIt) {
  constexpr uint16_t kCentred = 0x1002;
  const struct {
    const char* label;
    bool nested;
    uint16_t table_flags;
  } cases[] = {{"a table", false, 2}, {"a centred table", false, kCentred}, {"a nested table", true, 2},
               {"a nested table in a centred one", true, kCentred}};
  testsupport::TempDataDir dir("section-in-cell");
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    testsupport::TableBegin outer;
    outer.flags = k.table_flags;
    testsupport::TableCell first, second;
    second.column = 1;
    const Bytes paragraph = testsupport::PabReferenceRecord(1);
    CdStream records{paragraph, testsupport::TableBeginRecord(outer), testsupport::TableCellRecord(first), paragraph};
    if (k.nested) {
      first.nested = second.nested = true;
      testsupport::TableBegin inner;
      inner.nested = true;
      records.Add(testsupport::TableBeginRecord(inner));
      records.Add(testsupport::TableCellRecord(first));
      records.Add(paragraph);
    }
    records.Add(Bar(2, "Title"));
    records.Add(testsupport::TextRecord("inside"));
    records.Add(testsupport::TableCellRecord(second));
    records.Add(paragraph);
    records.Add(testsupport::TextRecord("next"));
    if (k.nested) records.Add(testsupport::TableEndRecord(true));
    records.Add(testsupport::TableEndRecord());
    records.Add(testsupport::TextRecord("after"));
    const std::string out = RenderStyledSectionsXhtml(records);
    const size_t inside = out.find("inside");
    ASSERT_NE(inside, std::string::npos) << out;
    EXPECT_LT(out.find("<table"), out.find("class='RTSection")) << out;
    EXPECT_LT(out.find("</div></div>", inside), out.find("</td>", inside)) << out;
    EXPECT_LT(out.find("next"), out.find("</table>")) << out;
    EXPECT_TRUE(WellFormed(dir, "table" + std::to_string(n++), out)) << out;
  }
}

}  // namespace

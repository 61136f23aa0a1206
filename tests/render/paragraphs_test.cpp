// Paragraph blocks and lists: record lists and the HTML their references
// open, in fragments (the head then adds only its style block).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_parts.h"
#include "rtitem/rtitem.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/render_harness.h"
#include "tests/support/xml_body_check.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::ParagraphDefinition;
using testsupport::PlainDefinition;
using testsupport::RenderHarness;

Bytes Def(const ParagraphDefinition& d) { return testsupport::PabDefinitionRecord(d); }
Bytes Ref(uint16_t id) { return testsupport::PabReferenceRecord(id); }
Bytes Par() { return testsupport::ParagraphRecord(); }
Bytes Text(const std::string& t, uint8_t size = 10) {
  testsupport::FontId f;
  f.size = size;
  return testsupport::TextRecord(t, f);
}

// What the body holds: the text between the body tag and its end.
std::string Body(const std::string& output) {
  // Output without a body tag comes back whole, so the helper also serves fragments.
  const size_t body = output.find("<body");
  if (body == std::string::npos) return output;
  std::string inside = output.substr(output.find('>', body) + 1);
  // Searching from the back cuts at the last end tag, so an earlier one inside the content would
  // stay visible in the comparison.
  const size_t end = inside.rfind("</body>");
  return end == std::string::npos ? inside : inside.substr(0, end);
}

// Each call has a harness of its own, so no list, font or paragraph state passes from one case to
// the next.
std::string RenderBody(const CdStream& records, const std::string& options) {
  RenderHarness h;
  h.SetRecords(records);
  return Body(h.Render({"HTML", options}).output);
}

// Flag values for the third argument of PlainDefinition; without one, the definition is an
// ordinary paragraph.
constexpr uint16_t kBullet = 0x0400, kNumber = 0x1000;

// expected is the whole content of the body, compared exactly, so stray or missing markup fails a
// case too.
struct Case {
  const char* name;
  CdStream records;
  std::string options;
  std::string expected;
};

TEST(Paragraphs, BlocksOfRecordLists) {
  const ParagraphDefinition plain = PlainDefinition(1);
  ParagraphDefinition right = PlainDefinition(2);
  right.justification = 1;
  right.flags2 = 0x4000;  // right to left
  ParagraphDefinition left_rtl = PlainDefinition(3);
  left_rtl.flags2 = 0x4000;
  // In these cases the first block opens without an align attribute and a later div or p carries
  // one. That is why the alignment cases start with a plain, empty paragraph: the alignment under
  // test then shows on the second block.
  const std::vector<Case> cases = {
      {"a repeated reference without a paragraph between is ignored",
       CdStream{Def(plain), Ref(1), Text("a"), Ref(1), Text("b")}, "", "<div>ab</div>"},
      {"a second paragraph closes the first",
       CdStream{Def(plain), Ref(1), Text("a"), Par(), Ref(1), Text("b")}, "",
       "<div>a</div><div align='left'>b</div>"},
      {"justification 1 right to left is aligned left",
       CdStream{Def(plain), Ref(1), Par(), Def(right), Ref(2), Text("b")}, "",
       "<div></div><div align='left' class=\"pabid2\">b</div>"},
      {"a left-aligned right-to-left paragraph is aligned right",
       CdStream{Def(plain), Ref(1), Par(), Def(left_rtl), Ref(3), Text("b")}, "",
       "<div></div><div align='right' class=\"pabid3\">b</div>"},
      {"2 pt text gives a pixel line height, the next normal text a normal one once",
       CdStream{Def(plain), Ref(1), Text("a", 2), Par(), Ref(1), Text("b"), Par(), Ref(1), Text("c")}, "",
       "<div style=\"line-height:4px;\"><span style=\"font-size:2pt; \">a</span></div>"
       "<div style=\"line-height:normal;\" align='left'>b</div><div align='left'>c</div>"},
      {"0 pt text gives the smallest line height, never a negative one",
       CdStream{Def(plain), Ref(1), Text("a", 0)}, "",
       "<div style=\"line-height:1px;\"><span style=\"font-size:0pt; \">a</span></div>"},
      {"the legacy form breaks the line after a left-aligned paragraph",
       CdStream{Def(plain), Ref(1), Text("a"), Par(), Ref(1), Text("b")}, "StandardFontTags=Yes",
       "a<div><br>b</div>"},
      {"with p tags a paragraph opens a p",
       CdStream{Def(plain), Ref(1), Text("a"), Par(), Ref(1), Text("b")}, "UsePTags=Yes",
       "<p class=\"pabid1\">a</p><p align='left' class=\"pabid1\">b</p>"},
      {"inline styles without a text, border or empty divs open no block",
       CdStream{Def(plain), Ref(1), Text("a"), Par(), Ref(1), Text("b")},
       "MoveStylesInline=Yes AllowEmptyDivs=No", "ab"},
      {"inline styles copy the declarations into the block",
       CdStream{Def(PlainDefinition(6, 2160)), Ref(6), Text("a")}, "MoveStylesInline=Yes",
       "<div style=\"margin-left: 0.50in;\">a</div>"},
      {"an HTML name record gives the class, escaped, without the pabid class",
       CdStream{Def(right), Ref(2), testsupport::HtmlNameRecord("x", "a\"b"), Text("a")},
       "UsePTags=Yes CheckParaIDs=Yes", "<p class=\"a&quot;b\">a</p>"},
  };
  // EXPECT lets the remaining cases run after a failure, and the case name tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(RenderBody(c.records, c.options), c.expected) << c.name;
}

// A class name of any length is written whole, escaped.
TEST(Paragraphs, ALongClassNameIsWrittenWhole) {
  ParagraphDefinition right = PlainDefinition(2);
  right.justification = 1;
  // The name has 5003 characters. Its quote grows from one character to six when escaped, so 5008
  // must arrive in the class attribute.
  const std::string name = "a\"b" + std::string(5000, 'c');
  const std::string out = RenderBody(CdStream{Def(right), Ref(2), testsupport::HtmlNameRecord("x", name), Text("a")},
                                     "UsePTags=Yes CheckParaIDs=Yes");
  EXPECT_EQ(out, "<p class=\"a&quot;b" + std::string(5000, 'c') + "\">a</p>");
}

TEST(Paragraphs, ListsOfRecordLists) {
  const ParagraphDefinition b1 = PlainDefinition(1, 1440, kBullet);
  ParagraphDefinition b2 = PlainDefinition(2, 1800, kBullet);
  // The left margins differ, 1440 against 1800, and the first lines agree. One list is expected,
  // so it is the first line that decides whether two definitions belong together.
  b2.first_line_left_margin = 1440;  // the same first line as b1
  const ParagraphDefinition n1 = PlainDefinition(3, 1440, kNumber);
  // 2160 lies 720 units right of n1, half an inch at 1440 to the inch, which makes this the deeper
  // level.
  const ParagraphDefinition n2 = PlainDefinition(4, 2160, kNumber);
  const ParagraphDefinition plain = PlainDefinition(5);
  // A nested list belongs inside the item before it, so that item's end tag follows the inner
  // list's. Returning to the outer definition then adds an item to the list still open instead of
  // starting a new one.
  const std::vector<Case> cases = {
      {"two bulleted definitions with one first-line margin make one list",
       CdStream{Def(b1), Def(b2), Ref(1), Text("a"), Par(), Ref(2), Text("b")}, "",
       "<ul class=\"pabid1\"><li style=\"list-style-type: disc; \">a</li>"
       "<li style=\"list-style-type: disc; \">b</li></ul>"},
      {"a deeper numbered paragraph nests a list that the outer definition closes",
       CdStream{Def(n1), Def(n2), Ref(3), Text("a"), Par(), Ref(4), Text("b"), Par(), Ref(3), Text("c")}, "",
       "<ol class=\"pabid3\"><li style=\"list-style-type: decimal; \">a"
       "<ol class=\"pabid4\" style=\"margin-top:0;margin-bottom:0;padding-left: 0.00in; \">"
       "<li style=\"list-style-type: decimal; \">b</li></ol></li>"
       "<li style=\"list-style-type: decimal; \">c</li></ol>"},
      {"an empty bullet has no list style",
       CdStream{Def(b1), Ref(1), Text("  "), Par(), Ref(1), Text("b")}, "",
       "<ul class=\"pabid1\"><li style=\"list-style-type: none;\">  </li>"
       "<li style=\"list-style-type: disc; \">b</li></ul>"},
      {"a paragraph after a list closes it",
       CdStream{Def(b1), Def(plain), Ref(1), Text("a"), Par(), Ref(5), Text("b")}, "",
       "<ul class=\"pabid1\"><li style=\"list-style-type: disc; \">a</li></ul><div align='left'>b</div>"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderBody(c.records, c.options), c.expected) << c.name;
}

TEST(Paragraphs, ADecoratedFirstRunKeepsItsDecorationOffTheListItem) {
  // The item's style takes the first run's font; a decoration there would
  // reach every run of the item, so it stays on the run.
  struct Decoration {
    // The bits add up: 0x0C is 0x04 and 0x08 together and must give both decorations in one
    // declaration.
    uint8_t attributes;
    const char* run_style;
  } cases[] = {{0x08, "line-through"}, {0x04, "underline"}, {0x0C, "underline line-through"}};
  for (const Decoration& k : cases) {
    SCOPED_TRACE(k.run_style);
    testsupport::FontId decorated;
    decorated.attributes = k.attributes;
    // The item holds a decorated run followed by a plain one. If the decoration moved to the item,
    // the plain run would be struck or underlined with it.
    const std::string body =
        RenderBody(CdStream{Def(PlainDefinition(1, 1440, kBullet)), Ref(1), testsupport::TextRecord("a", decorated),
                            Text("bc"), Par(), Ref(1), Text("d")},
                   "");
    const size_t li = body.find("<li");
    ASSERT_NE(li, std::string::npos) << body;
    // The slice ends at the tag's closing bracket, so a decoration on a run inside the item does
    // not count against the item.
    const std::string item_tag = body.substr(li, body.find('>', li) - li);
    EXPECT_EQ(item_tag.find("text-decoration"), std::string::npos) << body;
    const size_t run = body.find(std::string("text-decoration:") + k.run_style);
    ASSERT_NE(run, std::string::npos) << body;
    // Right after the decorated tag come the letter a and the next tag, which proves that the
    // decoration covers that one letter and ends there.
    EXPECT_EQ(body.substr(body.find('>', run) + 1, 2), "a<") << body;
    EXPECT_NE(body.find(">bc<"), std::string::npos) << body;
  }
}

TEST(Paragraphs, TabStopKindsPastTheSixteenthRepeatTheFirstSixteen) {
  // The kinds word holds two bits for each of 16 stops; stop i takes the
  // bits of stop i mod 16. Stops 0 to 3: left, right, decimal, centre.
  for (const uint16_t count : {uint16_t(16), uint16_t(17), uint16_t(20)}) {
    SCOPED_TRACE(count);
    ParagraphDefinition d = PlainDefinition(1);
    d.tab_count = count;
    // All twenty positions are filled whatever the count, so a renderer that read past tab_count
    // would print stops that the expected string lacks. The last position, 14400, still fits an
    // int16_t.
    for (uint16_t i = 0; i < 20; ++i) d.tabs[i] = int16_t(720 * (i + 1));
    // 0xE4 is 11 10 01 00 in pairs of bits; read from the low end, stops 0 to 3 get kinds 0, 1, 2
    // and 3, and stops 4 to 15 get kind 0.
    d.tab_types = 0xE4;
    RenderHarness h;
    h.SetRecords(CdStream{Def(d), Ref(1), Text("a")});
    const std::string out = h.Render({"HTML", "SupportRoundtrip=Yes"}).output;
    std::string expected = "--notestabs:";
    for (uint16_t i = 0; i < count; ++i) {
      char stop[32];
      // Positions are in inches, 720 units being 0.5. With 17 stops the last has i = 16, which
      // wraps to kind 0 and prints as L8.500; with 20 the last is C10.000.
      std::snprintf(stop, sizeof stop, "%c%5.3f ", "LRDC"[i % 16 < 4 ? i % 16 : 0], 0.5 * (i + 1));
      expected += stop;
    }
    // The semicolon directly after the last stop makes the search fail if more stops than the
    // count are written.
    EXPECT_NE(out.find(expected + ";"), std::string::npos) << out;
  }
}

TEST(Paragraphs, HostStyleMappings) {
  // A mapping with neither the by-name nor the by-paragraph flag applies to
  // every paragraph: its markup for each, its wrapper around a run of list
  // paragraphs, closed by the first paragraph that is no list paragraph.
  RenderHarness h;
  h.SetRecords(CdStream{Def(PlainDefinition(1, 1440, kBullet)), Def(PlainDefinition(2)), Ref(1), Text("a"),
                        Par(), Ref(1), Text("b"), Par(), Ref(2), Text("c")});
  // Prepare and Run are separate calls here so that the mapping can be put in place between them.
  render_info* c = h.Prepare({"HTML", ""});
  // Zeroed memory leaves both flags off, which is the kind of mapping under test.
  auto* mapping = static_cast<_StyleMapping_Info*>(std::calloc(1, sizeof(_StyleMapping_Info)));
  // Despite their names, style_name holds the markup that opens each paragraph and class_name the
  // markup that closes it.
  std::strcpy(mapping->style_name, "<p class='m'>");
  std::strcpy(mapping->class_name, "</p>");
  std::strcpy(mapping->wrapper_open, "<section>");
  std::strcpy(mapping->wrapper_close, "</section>");
  h.item().Backend->StyleMappings = mapping;
  // The two bullets share one section. The plain paragraph closes it and gets a section of its
  // own, and the mapping's markup stands in place of the usual list and div tags.
  EXPECT_EQ(Body(h.Run().output),
            "<section><p class='m'>a</p><p class='m'>b</p></section><section><p class='m'>c</p></section>");
  EXPECT_EQ(c->CurrentStyleMapping, mapping);
}

TEST(Paragraphs, FontMappingsOpenAgainInTheNextParagraph) {
  // The end of a paragraph closes the markup of a font mapping with the
  // paragraph's block; the next run of that font opens it again.
  RenderHarness h;
  h.SetRecords(CdStream{Def(PlainDefinition(1)), Ref(1), Text("a"), Par(), Ref(1), Text("b")});
  h.AddFaceMapping(0x04, 1, "<mark>", "</mark>");
  h.Prepare({"HTML", "SuppressFonts=all"});
  const std::string out = Body(h.Run().output);
  // Each letter needs a complete pair of its own; a single pair stretched over both paragraphs
  // would fail both searches.
  EXPECT_NE(out.find("<mark>a</mark>"), std::string::npos) << out;
  EXPECT_NE(out.find("<mark>b</mark>"), std::string::npos) << out;
}

TEST(Paragraphs, ListTypeAttributes) {
  RenderHarness h;
  h.SetRecords(CdStream{Def(PlainDefinition(3, 1440, kNumber)), Ref(3), Text("a")});
  render_info* c = h.Prepare({"HTML", ""});
  // The flag is set on the prepared context, not through an option string, and is added with an or
  // so that the other bits in the word survive.
  c->OptionFlagsE |= genopt::ListTypeAttributes;
  EXPECT_EQ(Body(h.Run().output),
            "<ol type=\"1\" class=\"pabid3\"><li type=\"1\" style=\"list-style-type: decimal; \">a</li></ol>");
}

TEST(Paragraphs, ALoneEmptyDivIsRemoved) {
  // In a cell (a nested run) every reference is handled: an empty first
  // paragraph leaves no "<div></div>" behind.
  RenderHarness h;
  h.SetRecords(CdStream{Def(PlainDefinition(1)), Ref(1), Ref(1), Text("b")});
  render_info* c = h.Prepare({"HTML", "SuppressDivInfo=Yes"});
  // ProcessXMLStream is called directly instead of through Run, so the test itself sets the table
  // level that makes the run a nested one, and the record to start from.
  c->TableLevel = 1;
  c->CurrentRecord = h.Records()[1];
  EXPECT_EQ(ProcessXMLStream(c, 0, 1, 0), 0);
  // One div remains, the one from the second reference, and it carries the alignment of a later
  // block. Div and output end open because this call handles the records alone and does not finish
  // a document. Outside a cell the second reference would have been ignored.
  EXPECT_EQ(h.Output(), "<div align='left'><span style=\"font-size:10pt; font-family: sans-serif;\">b</span>");
}

// Where list items break the nesting a reader expects: an item that is not a
// child of a list, or content other than items directly inside a list.
std::string ListNestingProblems(const std::string& html) {
  // Holds the names of the elements open at this point, the innermost last. The first problem
  // found is returned as text, and an empty string means that the nesting is sound.
  std::vector<std::string> open;
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    const bool closing = html[at + 1] == '/';
    const size_t name_at = at + (closing ? 2 : 1);
    // A name ends at a space, a slash or the closing bracket, so br is read the same with or
    // without attributes or a closing slash. For an end tag the search starts behind its slash.
    const size_t name_end = html.find_first_of(" />", name_at);
    const std::string name = html.substr(name_at, name_end - name_at);
    if (closing) {
      if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
      open.pop_back();
      continue;
    }
    // At the top level the parent is an empty name, so an item outside every list is reported as
    // well.
    const std::string parent = open.empty() ? "" : open.back();
    if (name == "li" && parent != "ul" && parent != "ol") return "<li> inside <" + parent + ">";
    if (name != "li" && (parent == "ul" || parent == "ol")) return "<" + name + "> directly inside <" + parent + ">";
    static const std::set<std::string> kEmpty = {"br", "img", "hr", "col", "input", "area", "wbr"};
    // Elements that never get an end tag must not be pushed, or the next end tag would seem to
    // close the wrong element.
    if (html[end - 1] != '/' && !kEmpty.count(name)) open.push_back(name);
  }
  return open.empty() ? "" : "<" + open.back() + "> left open";
}

TEST(Paragraphs, ListParagraphsStartingWithAPictureOrATableStayItems) {
  const ParagraphDefinition b1 = PlainDefinition(1, 1440, kBullet);
  ParagraphDefinition b2 = PlainDefinition(2, 1800, kBullet);
  b2.first_line_left_margin = 1440;
  const ParagraphDefinition n1 = PlainDefinition(3, 1440, kNumber);
  const ParagraphDefinition n2 = PlainDefinition(4, 2160, kNumber);
  // A picture is three records in a row: the graphic, the GIF header and the segment with the
  // image data.
  CdStream picture;
  picture.Add(testsupport::GraphicRecord())
      .Add(testsupport::GifHeader(7))
      .Add(testsupport::ImageSegmentRecord(testsupport::GifData(7)));
  CdStream table;
  // The table is complete from begin to end, since one without an end is refused as a bad
  // structure and would not test the nesting.
  table.Add(testsupport::PreTableBeginRecord(1, 1))
      .Add(testsupport::TableBeginRecord())
      .Add(testsupport::TableCellRecord({}))
      .Add(Text("cell"))
      .Add(testsupport::TableEndRecord());
  struct ListCase {
    const char* name;
    CdStream records;
    // The number of li elements expected, which is lower than the number of references where a
    // table's text stays in its item.
    size_t items;
  };
  const std::vector<ListCase> cases = {
      {"a first bullet that starts with a picture",
       CdStream{Def(b1), Ref(1)}.Add(picture).Add(Text("a")).Add(Par()).Add(Ref(1)).Add(Text("b")), 2},
      {"bullets of one definition that each start with a picture",
       CdStream{Def(b1), Ref(1)}.Add(picture).Add(Text("a")).Add(Par()).Add(Ref(1)).Add(picture).Add(Text("b")),
       2},
      {"a picture in a bullet of another definition with the same first line",
       CdStream{Def(b1), Def(b2), Ref(1), Text("a"), Par(), Ref(2)}.Add(picture).Add(Text("b")), 2},
      // The reference after a table repeats the one before it: its text
      // stays in the table's item.
      {"a first bullet that is a table", CdStream{Def(b1), Ref(1)}.Add(table).Add(Ref(1)).Add(Text("b")), 1},
      {"a table after a bullet goes into its item",
       CdStream{Def(b1), Ref(1), Text("a"), Par(), Ref(1)}.Add(table).Add(Ref(1)).Add(Text("b")), 1},
      {"a numbered paragraph left of the open list",
       CdStream{Def(n2), Def(n1), Ref(4), Text("a"), Par(), Ref(3), Text("b")}, 2},
  };
  for (const ListCase& c : cases) {
    for (const char* flavour : {"HTML", "XHTML"}) {
      RenderHarness h;
      h.SetRecords(c.records);
      const std::string out = Body(h.Render({flavour, "Generation=Fragment"}).output);
      EXPECT_EQ(ListNestingProblems(out), "") << c.name << " (" << flavour << "): " << out;
      size_t items = 0;
      // Good nesting alone does not prove the result: a paragraph that lost its list item could
      // still nest well, so the items are counted too.
      for (size_t at = out.find("<li"); at != std::string::npos; at = out.find("<li", at + 1)) ++items;
      EXPECT_EQ(items, c.items) << c.name << " (" << flavour << "): " << out;
      // The XML check needs xmllint and is left out where it is absent; the nesting and item
      // checks still run there.
      if (std::string(flavour) == "XHTML" && testsupport::HaveXmllint()) {
        EXPECT_EQ(testsupport::XmlBodyProblems(out), "") << c.name << ": " << out;
      }
    }
  }
}

TEST(Paragraphs, FiftyNestedListsKeepTheDepthAt49) {
  CdStream records;
  // Each definition lies 360 units right of the one before, from 1800 up to 20160, so every
  // reference asks for one more level, and the last two go past fifty.
  for (uint16_t i = 1; i <= 52; ++i) {
    ParagraphDefinition d = PlainDefinition(i, static_cast<uint16_t>(1440 + 360 * i), kNumber);
    records.Add(Def(d));
  }
  for (uint16_t i = 1; i <= 52; ++i) records.Add(Ref(i)).Add(Text("x")).Add(Par());
  RenderHarness h;
  h.SetRecords(records);
  render_info* c = h.Prepare({"HTML", ""});
  uint16_t deepest = 0;
  c->ListDepth = 0;
  h.Run();
  // Counts the filled entries of the list stack once the run is over.
  for (const cdrecord_info* node : c->ListStack) deepest += node != nullptr;
  EXPECT_LE(c->ListDepth, 49);
  const std::string out = h.Output();
  size_t opened = 0;
  for (size_t at = out.find("<ol"); at != std::string::npos; at = out.find("<ol", at + 1)) ++opened;
  // The limit holds the recorded depth, not the output: each of the 52 paragraphs still opens a
  // list of its own.
  EXPECT_EQ(opened, 52u);
  // Depths 0 to 49 make fifty entries, so fifty is the most that the stack may hold.
  EXPECT_LE(deepest, 50);
}

}  // namespace

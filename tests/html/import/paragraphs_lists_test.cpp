// Paragraphs, inline elements, headings and lists of a converted page as
// records, and the marking of delimited pass-through sections in text
// records before a rich-text import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "html/import/import.h"
#include "html/import/list_images.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "tests/support/html_trees.h"
#include "richtext/model/action_context.h"

namespace {

using Record = std::vector<uint8_t>;

uint16_t Word(const Record& r, size_t at) { return uint16_t(r[at] | (r[at + 1] << 8)); }
uint16_t SignatureOf(const Record& r) { return r[1] == 0xFF ? Word(r, 0) : r[0]; }

plat::STATUS Capture(const void* record, uint16_t, uint32_t length, void* sink) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  static_cast<std::vector<Record>*>(sink)->emplace_back(bytes, bytes + length);
  return 0;
}

class Converters : public ::testing::Test {
 protected:
  // The records a page converts to.
  std::vector<Record> Convert(const std::string& html, const char* options = "") {
    std::vector<Record> records;
    auto action = std::make_unique<rtaction_info>();
    action->session = &session_;
    action->writer.alternate_sink = &records;
    action->writer.alternate_append = Capture;
    html_import_context* import = CreateImportContext(&session_);
    EXPECT_EQ(CopyImportOptions(import, options, false), 0);
    char scratch[16];
    import->import_flags = GetOptionFlag(options, "SupportRoundtrip=", scratch, kImportRoundtrip, 0);
    auto parsed = testsupport::ParseHtmlText(html, {.passes = kImportMemoryText});
    EXPECT_EQ(parsed->status, 0);
    import->root = parsed->root;
    import->lexer = parsed->lexer;
    parsed->root = nullptr;
    parsed->lexer = nullptr;
    (void)ConvertHTMLToRichText("indent", action.get(), import);  // converters still to come answer failures
    ReleaseImportContext(action.get(), import, true);
    return records;
  }
  static std::vector<Record> Only(const std::vector<Record>& records, uint16_t signature) {
    std::vector<Record> out;
    for (const Record& r : records)
      if (SignatureOf(r) == signature) out.push_back(r);
    return out;
  }
  static std::string Text(const Record& r) { return std::string(r.begin() + 8, r.begin() + Word(r, 2)); }
  static const CDPABDEFEXT* Pab(const Record& r) { return reinterpret_cast<const CDPABDEFEXT*>(r.data()); }
  // The list style of every definition referenced, in order.
  static std::vector<uint32_t> ListStyles(const std::vector<Record>& records) {
    std::vector<uint32_t> out;
    std::vector<Record> pabs = Only(records, kSigPabDefinition);
    for (const Record& r : records) {
      if (SignatureOf(r) != kSigPabReference) continue;
      for (const Record& pab : pabs) {
        if (Pab(pab)->PABID != Word(r, 2)) continue;
        uint32_t style = 0;
        for (uint32_t s : {kListBullet, kListCircle, kListSquare, kListNumbers, kListLowerAlpha, kListChecked,
                           kListUnchecked, kListUpperRoman})
          if (ParagraphHasListStyle(Pab(pab), s)) style = s;
        out.push_back(style);
      }
    }
    return out;
  }

  // The paragraph ID referenced where a text run holding `text` is
  // written; 0xFFFF when no run holds it.
  static uint16_t ReferenceOfText(const std::vector<Record>& records, const std::string& text) {
    uint16_t id = 0;
    for (const Record& r : records) {
      if (SignatureOf(r) == kSigPabReference) id = Word(r, 2);
      if (SignatureOf(r) == kSigText && Text(r) == text) return id;
    }
    return 0xFFFF;
  }
  // The definition in force where a text run holding `text` is written;
  // null when none of the page's definitions is.
  static const Record* DefinitionOfText(const std::vector<Record>& records, const std::string& text) {
    const uint16_t id = ReferenceOfText(records, text);
    if (id == 0xFFFF) return nullptr;
    for (const Record& pab : records)
      if (SignatureOf(pab) == kSigPabDefinition && Pab(pab)->PABID == id) return &pab;
    return nullptr;
  }

  RAZAviZiredod session_;
};

TEST_F(Converters, EqualParagraphsShareOneDefinition) {
  const auto records = Convert("<body><p style='margin-left:1in'>a</p><p style='margin-left:1in'>b</p></body>");
  EXPECT_EQ(Only(records, kSigPabDefinition).size(), 1u);
  const auto references = Only(records, kSigPabReference);
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(Word(references[0], 2), Word(references[1], 2));
  EXPECT_EQ(Only(records, kSigParagraph).size(), 1u) << "the body's first block writes no paragraph record";
}

// The body's first block goes on in the paragraph it is imported into, also
// when it carries the renderer's "line-height:normal;"; any other style
// gives it a paragraph definition of its own.
TEST_F(Converters, FirstBlockOfTheBodyWithTheRenderersLineHeight) {
  const struct {
    const char* html;
    size_t definitions;
  } cases[] = {
      {"<body><p>a</p></body>", 0},
      {"<body><p style=\"line-height:normal;\">a</p></body>", 0},
      {"<body><p style=\"line-height:normal;\" dir=\"ltr\">a</p></body>", 0},
      {"<body><p style=\"margin-left:1in\">a</p></body>", 1},
      {"<body><p>a</p><p style=\"line-height:normal;\" class=\"x\">b</p></body>", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Only(Convert(c.html), kSigPabDefinition).size(), c.definitions) << c.html;
}

TEST_F(Converters, PageBreaks) {
  const auto after = Convert("<p>x</p><p style='page-break-after:always'>a</p><p>b</p>");
  const auto pabs = Only(after, kSigPabDefinition);
  ASSERT_FALSE(pabs.empty());
  EXPECT_TRUE(Pab(pabs.back())->Flags & kPabFlagPageBreak) << "the paragraph after it starts a page";
  const auto before = Convert("<p>x</p><p style='page-break-before:always'>a</p>");
  EXPECT_TRUE(Pab(Only(before, kSigPabDefinition).back())->Flags & kPabFlagPageBreak);
}

TEST_F(Converters, RightToLeftBlocks) {
  const auto records = Convert("<p>x</p><div dir='rtl'>text</div>");
  bool rtl = false;
  for (const Record& r : Only(records, kSigTextRtl)) rtl = rtl || Text(r) == "text";
  EXPECT_TRUE(rtl);
}

TEST_F(Converters, BlockFontSizes) {
  struct Case {
    const char* size;
    uint8_t points;
  } cases[] = {{"12pt", 12}, {"16px", 12}, {"2em", 20}, {"0.1em", 2},
               // Sizes past what a font holds stay at its largest; none below
               // a point leaves the size as it was.
               {"300pt", 255}, {"1e12px", 255}, {"400%", 40}, {"-5pt", 10},
               // A block reads its units in small letters only and its
               // numbers with their fractions; a pica is 12 points.
               {"12PX", 12}, {"1e1pt", 10}, {"1.5pc", 18}, {"2.5", 2}};
  for (const Case& c : cases) {
    const auto records = Convert(std::string("<p>x</p><p style='font-size:") + c.size + "'>y<br>z</p>");
    // The block's size is the current font's: the line break is written in it.
    const Record* run = nullptr;
    for (const Record& r : records)
      if (SignatureOf(r) == kSigText && Text(r) == std::string(1, '\0')) run = &r;
    ASSERT_NE(run, nullptr) << c.size;
    EXPECT_EQ((*run)[7], c.points) << c.size;
  }
}

// A block's font size lasts while the block is open: a line break after
// the block is in the font of before.
TEST_F(Converters, ABlocksFontSizeEndsWithTheBlock) {
  for (const char* block : {"<div style='font-size:30pt'>big</div>", "<p style='font-size:30pt'>big</p>",
                            "<div style='font-size:30pt'><span>big</span></div>"}) {
    SCOPED_TRACE(block);
    const auto records = Convert(std::string("<p>x</p>") + block + "<p>a<br>b</p>");
    std::vector<uint8_t> break_sizes;
    for (const Record& r : records)
      if (SignatureOf(r) == kSigText && Text(r) == std::string(1, '\0')) break_sizes.push_back(r[7]);
    EXPECT_EQ(break_sizes, std::vector<uint8_t>{10});
  }
}

TEST_F(Converters, LongParagraphsBreakIntoNewOnes) {
  const std::string words(16100, 'w');
  const auto records = Convert("<p>x</p><p>" + words + "<br>y</p>");
  size_t paragraphs_after_text = 0;
  bool seen = false;
  for (const Record& r : records) {
    if (SignatureOf(r) == kSigText && Text(r).size() > 1000) seen = true;
    else if (seen && SignatureOf(r) == kSigParagraph) ++paragraphs_after_text;
  }
  EXPECT_EQ(paragraphs_after_text, 1u);
  const auto short_one = Convert("<p>x</p><p>a<br>b</p>");
  bool line_break = false;
  for (const Record& r : Only(short_one, kSigText)) line_break = line_break || Text(r) == std::string(1, '\0');
  EXPECT_TRUE(line_break);
}

TEST_F(Converters, NotesTabsBecomeOneRun) {
  const std::string page = "<p>a<kbd class='NotesTab'>x</kbd><kbd class='NotesTab'>x</kbd><kbd class='NotesTab'>x</kbd>b</p>";
  int runs = 0;
  for (const Record& r : Only(Convert(page, "SupportRoundtrip=Yes"), kSigText)) runs += Text(r) == "\t\t\t";
  EXPECT_EQ(runs, 1);
  for (const Record& r : Only(Convert(page), kSigText)) EXPECT_EQ(Text(r).find('\t'), std::string::npos);
}

TEST_F(Converters, NestedPassthruSpansMarkOnce) {
  const auto records = Convert(
      "<p><span class='NotesPassthruHTML'>a<span class='NotesPassthruHTML'>b</span>c</span>d</p>");
  EXPECT_EQ(Only(records, kSigPassthruBegin).size(), 1u);
  EXPECT_EQ(Only(records, kSigPassthruEnd).size(), 1u);
}

TEST_F(Converters, NestedUnorderedListsCycleBullets) {
  const auto records = Convert("<p>x</p><ul><li>1<ul><li>2<ul><li>3<ul><li>4</li></ul></li></ul></li></ul></li></ul>");
  const std::vector<uint32_t> styles = ListStyles(records);
  const std::vector<uint32_t> expected = {kListBullet, kListCircle, kListSquare, kListBullet};
  std::vector<uint32_t> lists;
  for (uint32_t s : styles)
    if (s) lists.push_back(s);
  ASSERT_GE(lists.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(lists.begin(), lists.begin() + 4), expected);
}

TEST_F(Converters, ListTypes) {
  struct Case {
    const char* html;
    uint32_t style;
  } cases[] = {{"<ol type='a'><li>x</li><li>y</li></ol>", kListLowerAlpha},
               {"<ol style='list-style-type:upper-roman'><li>x</li></ol>", kListUpperRoman},
               {"<ul class='checked'><li>x</li><li>y</li></ul>", kListChecked},
               {"<ul style='list-style-image:url(vwicn200.gif)'><li>x</li></ul>", kListUnchecked},
               {"<ol><li>x</li></ol>", kListNumbers}};
  for (const Case& c : cases) {
    const std::vector<uint32_t> styles = ListStyles(Convert(std::string("<p>x</p>") + c.html + "<p>after</p>"));
    ASSERT_GE(styles.size(), 2u) << c.html;
    EXPECT_EQ(styles[0], c.style) << c.html;
    EXPECT_EQ(styles.back(), 0u) << "the paragraph after the list is no list paragraph: " << c.html;
  }
}

// The renderer's own check-box pictures as list images give check lists;
// another picture of the same size is no check box.
TEST_F(Converters, CheckBoxPicturesAsListImages) {
  const std::string other = "data:image/gif;base64,R0lGODlhBwAHA" + std::string(320, 'A') + "=";
  struct Case {
    std::string image;
    uint32_t style;
  } cases[] = {{kCheckedListImage, kListChecked}, {kUncheckedListImage, kListUnchecked}, {other, kListBullet}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    const auto records = Convert("<p>x</p><ul style='list-style-image:url(" + c.image + ")'><li>a</li></ul>");
    const Record* item = DefinitionOfText(records, "a");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(ParagraphHasListStyle(Pab(*item), c.style));
  }
}

// A list's margin in percent steps by its padding when that is in percent
// too, else by a quarter.
TEST_F(Converters, PercentListMarginsStepByAPercentPadding) {
  auto percent = [&](const char* style) {
    const auto pabs = Only(Convert(std::string("<p>x</p><ul style='") + style + "'><li>a</li></ul>"), kSigPabDefinition);
    uint32_t most = 0;
    for (const Record& r : pabs) most = std::max<uint32_t>(most, Pab(r)->LeftMarginPercent);
    return most;
  };
  const uint32_t fifteen = percent("margin-left:15%");
  EXPECT_NE(fifteen, 0u);
  EXPECT_EQ(percent("margin-left:10%;padding-left:5%"), fifteen);
  EXPECT_EQ(percent("margin-left:15%;padding-left:0.5in"), fifteen);
}

TEST_F(Converters, ListItemsShareTheListsDefinition) {
  const auto records = Convert("<p>x</p><ul><li>a</li><li>b</li><li>c</li></ul>");
  // The first p joins the body's paragraph; the list writes the first
  // item's paragraph, the later items their own, all in one definition.
  const auto references = Only(records, kSigPabReference);
  ASSERT_EQ(references.size(), 3u);
  EXPECT_EQ(Word(references[0], 2), Word(references[1], 2));
  EXPECT_EQ(Word(references[1], 2), Word(references[2], 2));
  EXPECT_EQ(Only(records, kSigPabDefinition).size(), 1u);
}

// After a nested list ends, what follows it in the outer item goes on in a
// paragraph of its own under a new definition: text of the same item
// without a bullet, half an inch in (level with the item's text); the next
// item of the outer list with the outer bullet, a quarter inch less in.
TEST_F(Converters, WhatFollowsANestedListGetsADefinitionOfItsOwn) {
  struct Case {
    const char* page;
    const char* text;     // the text after the nested list
    bool bullet;          // it is in a bullet paragraph
    uint16_t offset;      // its left margin offset, twips
  } cases[] = {
      {"<p>x</p><ul><li>a<ul><li>b</li></ul>more</li></ul><p>after</p>", "more", false, 2160},
      {"<p>x</p><ul><li>a<ul><li>b</li></ul></li><li>c</li></ul><p>after</p>", "c", true, 1800},
      // Two lists end at once: the item after them is the outermost list's.
      {"<p>x</p><ul><li>a<ul><li>b<ul><li>b2</li></ul></li></ul></li><li>c</li></ul><p>after</p>", "c", true, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto records = Convert(c.page);
    const Record* outer = DefinitionOfText(records, "a");
    const Record* inner = DefinitionOfText(records, "b");
    const Record* after = DefinitionOfText(records, c.text);
    ASSERT_TRUE(outer && inner && after);
    EXPECT_NE(Pab(*after)->PABID, Pab(*outer)->PABID);
    EXPECT_NE(Pab(*after)->PABID, Pab(*inner)->PABID);
    EXPECT_EQ(ParagraphHasListStyle(Pab(*after), kListBullet), c.bullet);
    EXPECT_EQ(Pab(*after)->LeftMarginOffset, c.offset);
    EXPECT_FALSE(ParagraphHasAnyListStyle(Pab(*DefinitionOfText(records, "after")), kListStyles | kListAny));
  }
}

// After the outermost list the text goes on in the paragraph definition in
// force before the list.
TEST_F(Converters, TextAfterTheOutermostListIsInTheParagraphOfBefore) {
  for (const char* list : {"<ul><li>a<ul><li>b</li></ul></li></ul>", "<ol><li>a</li></ol>"}) {
    SCOPED_TRACE(list);
    const auto records = Convert(std::string("<p>x</p><p style='margin-left:1in'>y</p>") + list + "tail");
    const Record* before = DefinitionOfText(records, "y");
    const Record* after = DefinitionOfText(records, "tail");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(Pab(*after)->PABID, Pab(*before)->PABID);
    // One paragraph between the list's last text and the tail: no empty one.
    int paragraphs = 0;
    for (const Record& r : records) {
      if (SignatureOf(r) == kSigText && (Text(r) == "a" || Text(r) == "b")) paragraphs = 0;
      if (SignatureOf(r) == kSigText && Text(r) == "tail") break;
      paragraphs += SignatureOf(r) == kSigParagraph;
    }
    EXPECT_EQ(paragraphs, 1);
  }
}

// A list's margin counts the margins and paddings of the lists around it:
// a nested list with the same margin as its outer one stands further in.
TEST_F(Converters, NestedListMarginsAddUp) {
  for (const char* margin : {"20px", "0.5in"}) {
    SCOPED_TRACE(margin);
    const std::string style = std::string("margin-left:") + margin;
    const auto records =
        Convert("<p>x</p><ul style='" + style + "'><li>a<ul style='" + style + "'><li>b</li></ul></li></ul>");
    const Record* outer = DefinitionOfText(records, "a");
    const Record* inner = DefinitionOfText(records, "b");
    ASSERT_TRUE(outer && inner);
    EXPECT_GT(Pab(*inner)->LeftMargin, Pab(*outer)->LeftMargin + 200);
  }
}

// A table (or a nested list) inside a list item is no new item: the text
// after it in the same item goes on without the list's bullet or number,
// level with the item's text; the next item keeps its bullet, and a table
// outside lists gives back the paragraph before it.
TEST_F(Converters, TextAfterATableInAListItemIsNoNewItem) {
  constexpr const char* kTable = "<table><tr><td>t</td></tr></table>";
  struct Case {
    std::string page;
    const char* text;      // the text after the table
    uint32_t style;        // its list style, 0 for none
    bool shares_first;     // it is under the definition of the text "a"
    uint16_t offset;       // its left margin offset, twips (0: not looked at)
  } cases[] = {
      {std::string("<p>x</p><ul><li>a") + kTable + "z</li></ul><p>after</p>", "z", 0, false, 2160},
      {std::string("<p>x</p><ol><li>a") + kTable + "z</li></ol><p>after</p>", "z", 0, false, 2160},
      {std::string("<p>x</p><ul><li>a") + kTable + "</li><li>c</li></ul><p>after</p>", "c", kListBullet, true, 0},
      {std::string("<p>x</p><ol><li>a") + kTable + "z</li><li>c</li></ol><p>after</p>", "c", kListNumbers, true, 0},
      {std::string("<p>x</p><div align=center>a") + kTable + "z</div>", "z", 0, true, 0},
      // In a nested list the text stands level with the nested item's text.
      {std::string("<p>x</p><ul><li>a<ul><li>b") + kTable + "z</li></ul></li></ul>", "z", 0, false, 2520},
      // In a cell the cell's inch is not counted.
      {std::string("<table><tr><td><ul><li>a") + kTable + "z</li></ul></td></tr></table>", "z", 0, false, 720},
      // The same holds after a nested numbered list.
      {"<p>x</p><ol><li>a<ol><li>b</li></ol>more</li></ol><p>after</p>", "more", 0, false, 2160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto records = Convert(c.page);
    const Record* first = DefinitionOfText(records, "a");
    const Record* after = DefinitionOfText(records, c.text);
    ASSERT_TRUE(first && after);
    EXPECT_EQ(Pab(*after)->PABID == Pab(*first)->PABID, c.shares_first);
    for (uint32_t style : {kListBullet, kListNumbers})
      EXPECT_EQ(ParagraphHasListStyle(Pab(*after), style), style == c.style) << style;
    if (!c.style) {
      EXPECT_FALSE(ParagraphHasAnyListStyle(Pab(*after), kListStyles | kListAny));
    }
    if (c.offset) {
      EXPECT_EQ(Pab(*after)->LeftMarginOffset, c.offset);
    }
  }
}

// The renderer's tab markup inside a list gives nothing, and leaves the
// lists around it as they were: the items after it keep their list's
// bullet and level.
TEST_F(Converters, TabMarkupInsideAListLeavesItsListsAlone) {
  const auto records = Convert(
      "<p>x</p><ul><li>a<ul><li>n<ul class=RTTabUL><li>t</li></ul></li><li>m</li></ul></li>"
      "<li>b<ul class=RTTabUL><li>t</li></ul></li><li>c</li></ul><p>after</p>");
  for (const Record& r : Only(records, kSigText)) EXPECT_NE(Text(r), "t");
  const Record* a = DefinitionOfText(records, "a");
  const Record* n = DefinitionOfText(records, "n");
  ASSERT_TRUE(a && n);
  for (const char* outer : {"b", "c"}) {
    const Record* item = DefinitionOfText(records, outer);
    ASSERT_NE(item, nullptr) << outer;
    EXPECT_TRUE(ParagraphHasListStyle(Pab(*item), kListBullet)) << outer;
    EXPECT_EQ(Pab(*item)->LeftMarginOffset, Pab(*a)->LeftMarginOffset) << outer;
  }
  const Record* m = DefinitionOfText(records, "m");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Pab(*m)->PABID, Pab(*n)->PABID);
}

// A list right after a table gives back, when it ends, the paragraph in
// force after the table, not one of the table's cells.
TEST_F(Converters, TextAfterAListAfterATableIsInTheParagraphAfterTheTable) {
  for (const char* before : {"", "<p style='margin-left:1in'>x</p>"}) {
    const std::string table = std::string(before) + "<table><tr><td>c</td><td>c2</td></tr></table>";
    SCOPED_TRACE(table);
    const uint16_t without_list = ReferenceOfText(Convert(table + "tail"), "tail");
    const auto records = Convert(table + "<ul><li>d</li></ul>tail");
    EXPECT_NE(ReferenceOfText(records, "tail"), ReferenceOfText(records, "c2"));
    EXPECT_EQ(ReferenceOfText(records, "tail"), without_list);
  }
}

// Text after a table in an item of a list nested so deep that its margins
// stand at the largest a definition holds stays there, not at the left edge.
TEST_F(Converters, TextAfterATableInTheDeepestItemStaysIn) {
  std::string page = "<p>x</p>";
  for (int i = 0; i < 190; ++i) page += "<ul><li>d";
  page += "<table><tr><td>t</td></tr></table>z";
  for (int i = 0; i < 190; ++i) page += "</li></ul>";
  const auto records = Convert(page);
  const Record* after = DefinitionOfText(records, "z");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(Pab(*after)->LeftMargin, UINT16_MAX);
  EXPECT_EQ(Pab(*after)->FirstLineLeftMargin, UINT16_MAX);
  EXPECT_EQ(Pab(*after)->LeftMarginOffset, UINT16_MAX);
  EXPECT_EQ(Pab(*after)->FirstLineLeftMarginOffset, UINT16_MAX);
}

// A nested list without items (a comment is all it holds) leaves what
// follows it as any nested list does: the next item of the outer list keeps
// its bullet and level, text of the same item goes on without a number.
TEST_F(Converters, WhatFollowsANestedListWithoutItemsKeepsItsPlace) {
  const struct {
    const char* page;
    const char* text;
    bool bullet;
  } cases[] = {
      {"<p>x</p><ul><li>a<ol type=i><!-- c --></ol></li><li>b</li></ul><p>after</p>", "b", true},
      {"<p>x</p><ul><li>a<ol type=i><!-- c --></ol>more</li></ul><p>after</p>", "more", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const auto records = Convert(c.page);
    const Record* outer = DefinitionOfText(records, "a");
    const Record* after = DefinitionOfText(records, c.text);
    ASSERT_TRUE(outer && after);
    EXPECT_EQ(ParagraphHasListStyle(Pab(*after), kListBullet), c.bullet);
    EXPECT_FALSE(ParagraphHasListStyle(Pab(*after), kListLowerRoman));
    if (c.bullet) {
      EXPECT_EQ(Pab(*after)->LeftMarginOffset, Pab(*outer)->LeftMarginOffset);
    }
  }
}

TEST_F(Converters, ListsDeeperThanTheirTableHoldStayWhole) {
  std::string page = "<p>x</p>";
  for (int i = 0; i < 60; ++i) page += "<ul><li>d";
  for (int i = 0; i < 60; ++i) page += "</li></ul>";
  const auto records = Convert(page);
  EXPECT_GE(Only(records, kSigPabReference).size(), 60u);
}

TEST_F(Converters, HeadingsTakeTheirLevelsFont) {
  const auto records = Convert("<p>x</p><h2>Title</h2>after");
  bool heading = false, after = false;
  for (const Record& r : Only(records, kSigText)) {
    if (Text(r) == "Title") heading = r[7] == 16 && (r[5] & 1);
    if (Text(r) == "after") after = r[7] == 10 && !(r[5] & 1);
  }
  EXPECT_TRUE(heading);
  EXPECT_TRUE(after);
}

// While a heading is open its font is the one in force: a line break in it
// is written in the heading's size, and the text after it is back in the
// font of before.
TEST_F(Converters, AHeadingsFontIsInForceUntilItsEnd) {
  const auto records = Convert("<p>x</p><h2>a<br>b</h2>after<br>c");
  std::vector<uint8_t> break_sizes;
  for (const Record& r : Only(records, kSigText))
    if (Text(r) == std::string(1, '\0')) break_sizes.push_back(r[7]);
  EXPECT_EQ(break_sizes, (std::vector<uint8_t>{16, 10}));
}

// On a page without a style sheet a heading's text is written in the
// heading's font alone: the markup inside it changes nothing; with a style
// sheet the markup counts.
TEST_F(Converters, HeadingTextOnAPageWithoutAStyleSheet) {
  struct Case {
    const char* page;
    bool italic;
  } cases[] = {
      {"<p>x</p><h2><i>T</i></h2>after", false},
      {"<style>p{margin-left:0}</style><p>x</p><h2><i>T</i></h2>after", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const Record* title = nullptr;
    const auto records = Convert(c.page);
    for (const Record& r : records)
      if (SignatureOf(r) == kSigText && Text(r) == "T") title = &r;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)[7], 16);
    EXPECT_TRUE((*title)[5] & 0x01) << "bold";
    EXPECT_EQ(bool((*title)[5] & 0x02), c.italic);
  }
}

// Blocks, headings and lists in table cells: the cell's own definition
// gives way to the first block's, no definition ID is used twice (the table
// converter counts IDs too), and every reference names a definition written
// before it (or the paragraph in force when the import began).
TEST_F(Converters, CellParagraphsReferenceDefinitionsWrittenBeforeThem) {
  const char* pages[] = {
      "<p style='margin-left:2in'>a</p><table><tr><td><p style='margin-left:3in'>x</p>y</td><td>z</td></tr></table>"
      "<p style='margin-left:4in'>b</p>",
      "<table><tr><td><ul><li>one<li>two</ul></td><td>w</td></tr></table>",
      "<table><tr><td><ul><li>a<ul><li>b</ul>more<li>c</ul>tail</td></tr></table>",
      "<table><tr><td><h2>H</h2>text</td></tr></table><p>after</p>",
      "<table><tr><td><blockquote>q</blockquote>r</td></tr></table>",
      "<table><tr><td><div style='margin-left:1in'>d<table><tr><td><p>inner</p>t</td></tr></table></div>e</td></tr>"
      "</table>",
  };
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    const auto records = Convert(page);
    std::vector<uint16_t> defined;
    for (const Record& r : records) {
      if (SignatureOf(r) == kSigPabDefinition) {
        const uint16_t id = Pab(r)->PABID;
        EXPECT_EQ(std::count(defined.begin(), defined.end(), id), 0) << "ID " << id << " defined twice";
        defined.push_back(id);
      } else if (SignatureOf(r) == kSigPabReference) {
        const uint16_t id = Word(r, 2);
        EXPECT_TRUE(id == 1 || std::count(defined.begin(), defined.end(), id)) << "reference to " << id;
      }
    }
  }
}

TEST_F(Converters, FirstBlockOfACellTakesTheCellsPlace) {
  const auto records = Convert("<table><tr><td><p style='margin-left:3in'>x</p></td><td>z</td></tr></table>");
  // Between the first cell record and its text: one definition, the p's,
  // as wide as its column.
  int cells = 0, definitions = 0;
  const CDPABDEFEXT* used = nullptr;
  for (const Record& r : records) {
    const uint16_t s = SignatureOf(r);
    if (s == kSigTableCell && ++cells == 2) break;
    if (cells == 1 && s == kSigPabDefinition) {
      ++definitions;
      used = Pab(r);
    }
  }
  EXPECT_EQ(definitions, 1);
  ASSERT_NE(used, nullptr);
  EXPECT_GT(used->RightMargin, 0);
}

TEST_F(Converters, AListAloneInACellTakesTheCellsDefinition) {
  const auto alone = Convert("<table><tr><td><ul><li>one<li>two</ul></td></tr></table>");
  const auto outside = Convert("<table><tr><td>x</td></tr></table>");
  // No definition besides the cell's; the cell's carries the bullets.
  EXPECT_EQ(Only(alone, kSigPabDefinition).size(), Only(outside, kSigPabDefinition).size());
  const auto styles = ListStyles(alone);
  EXPECT_NE(std::count(styles.begin(), styles.end(), uint32_t(kListBullet)), 0);
}

// A heading with a border gets its border record after its paragraph
// reference, as a block does.
TEST_F(Converters, HeadingBorders) {
  const auto records = Convert("<p>x</p><h2 style='border-bottom:2px solid red'>T</h2>after");
  const auto borders = Only(records, kSigBorder);
  ASSERT_EQ(borders.size(), 1u);
  for (size_t i = 1; i < records.size(); ++i) {
    if (SignatureOf(records[i]) == kSigBorder) {
      EXPECT_EQ(SignatureOf(records[i - 1]), kSigPabReference);
    }
  }
  EXPECT_TRUE(Only(Convert("<p>x</p><h2>T</h2>after"), kSigBorder).empty());
}

// A block with a border gets a border record that carries its own header.
TEST_F(Converters, BlockBordersAreWholeRecords) {
  const auto records = Convert("<p>x</p><p style='border:2px solid red'>y</p>");
  const auto borders = Only(records, kSigBorder);
  ASSERT_EQ(borders.size(), 1u);
  EXPECT_EQ(Word(borders[0], 2), 58);
  for (const Record& r : records) EXPECT_NE(Word(r, 0), 0) << "a record without a header";
}

TEST(NotesTabStops, MoreThanTheDefinitionHoldsAreLeftOut) {
  alignas(4) uint8_t pab[kPabRecordSize] = {};
  std::string words;
  for (int i = 0; i < 25; ++i) words += "R" + std::to_string(i + 1) + " ";
  ApplyNotesTabs(pab, words.c_str());
  const auto* definition = reinterpret_cast<const CDPABDEFEXT*>(pab);
  EXPECT_EQ(definition->Tabs, kImportTabStops);
  EXPECT_EQ(definition->Tab[19], 20 * 1440);
  ApplyNotesTabs(pab, "C0.5 D1 L1.5 X2");
  EXPECT_EQ(definition->Tabs, 4);
  EXPECT_EQ(definition->Tab[0], 720);
  EXPECT_EQ(definition->TabTypes, 3u | (2u << 2));
}

// Positions past what a stop holds (22.75 inches) stay at its end, and
// ones before the margin at the margin; a number too large for any integer
// is no exception.
TEST(NotesTabStops, PositionsStayWithinAStop) {
  alignas(4) uint8_t pab[kPabRecordSize] = {};
  ApplyNotesTabs(pab, "L30 R-1 C1e12 D-1e12 L2");
  const auto* definition = reinterpret_cast<const CDPABDEFEXT*>(pab);
  ASSERT_EQ(definition->Tabs, 5);
  const std::vector<int> expected = {32767, 0, 32767, 0, 2880};
  EXPECT_EQ(std::vector<int>(definition->Tab, definition->Tab + 5), expected);
}

// The marking of delimited sections in a list of text records.
class Marking : public ::testing::Test {
 protected:
  ~Marking() override {
    for (cdrecord_info* node = first_; node;) {
      cdrecord_info* next = node->next;
      ReleaseRecordNode(&session_, node);
      node = next;
    }
  }
  void Add(uint16_t signature, const std::string& text = "") {
    std::string record(8, '\0');
    record[0] = char(signature);
    record[1] = char(signature >> 8);
    record[4] = 1;
    record[7] = 10;
    record += text;
    record[2] = char(record.size());
    record[3] = char(record.size() >> 8);
    cdrecord_info* node = NewOwningRecordNode(record.data(), signature, uint32_t(record.size()), uint32_t(record.size() + 2));
    ASSERT_NE(node, nullptr);
    if (last_) LinkRecordNodeAfter(last_, node);
    else first_ = node;
    last_ = node;
  }
  // Signatures and texts after the marking: "T:text", "B", "E".
  std::vector<std::string> Mark(const char* start = "{{", const char* end = "}}") {
    html_import_context* import = CreateImportContext(&session_);
    import->passthru_start = const_cast<char*>(start);
    import->passthru_end = const_cast<char*>(end);
    html_record_cursor cursor{first_, nullptr};
    EXPECT_EQ(MarkDelimitedPassthruHTML(import, &cursor), 0);
    first_ = cursor.record;
    import->passthru_start = import->passthru_end = nullptr;
    std::free(import);
    std::vector<std::string> out;
    for (const cdrecord_info* node = first_; node; node = node->next) {
      if (node->record_type == kSigPassthruBegin) out.push_back("B");
      else if (node->record_type == kSigPassthruEnd) out.push_back("E");
      else {
        const uint16_t length = uint16_t(node->data[2] | (node->data[3] << 8));
        EXPECT_EQ(length, node->record_length);
        out.push_back("T:" + std::string(reinterpret_cast<const char*>(node->data) + 8, length - 8));
      }
    }
    return out;
  }

  RAZAviZiredod session_;
  cdrecord_info* first_ = nullptr;
  cdrecord_info* last_ = nullptr;
};

TEST_F(Marking, SectionsBecomeLiteralText) {
  Add(kSigText, "a{{<b>x</b>}}b");
  Add(kSigText, "{{}}");
  Add(kSigText, "{{x & \"y\"}}");
  Add(kSigText, "plain {{ text");  // an open section runs on
  Add(kSigText, "more}} end");
  Add(kSigText, "[[not]]");
  EXPECT_EQ(Mark(), (std::vector<std::string>{"T:a[&lt;b&gt;x&lt;/b&gt;]b", "T:[<!-- -->]",
                                              "T:[<!-- -->x &amp; &quot;y&quot;]", "T:plain [<!-- --> text",
                                              "T:more] end", "T:[[not]]"}));
}

TEST_F(Marking, SectionsInsidePassthruLeaveIt) {
  Add(kSigPassthruBegin);
  Add(kSigText, "x{{<i>}}y");
  Add(kSigPassthruEnd);
  EXPECT_EQ(Mark(), (std::vector<std::string>{"B", "E", "T:x[&lt;i&gt;]y", "B", "E"}));
}

TEST_F(Marking, DelimitersCompareWithCaseAndRightToLeftStays) {
  Add(kSigText, "<<AB>>");
  Add(kSigTextRtl, "<<ab>>");
  EXPECT_EQ(Mark("<<ab", ">>"), (std::vector<std::string>{"T:<<AB>>", "T:<<ab>>"}));
}

// A character of more than one byte is stepped over whole outside a section
// as inside one: a delimiter never starts in its last byte, whatever that
// byte is ("{" ends this double-byte character).
TEST_F(Marking, ADelimiterNeverStartsInsideACharacter) {
  Add(kSigText, "\x10\x88{{{<b>}}");
  EXPECT_EQ(Mark(), (std::vector<std::string>{"T:\x10\x88{[&lt;b&gt;]"}));
}

// Where the escaped text goes on in another record, it goes on between two
// characters: the record that ends before the end of its room holds no part
// of a character of several bytes.
TEST_F(Marking, EscapedTextGoesOnInMoreRecordsBetweenCharacters) {
  const std::string han = plat::Utf8ToLmbcs("\xE4\xB8\xAD");  // a character of three Notes bytes
  ASSERT_EQ(han.size(), 3u);
  std::string section;
  for (int i = 0; i < 4; ++i) section += han;
  // "[" and 16,381 escaped "<" fill all but one byte of the first record.
  Add(kSigText, "{{" + std::string(16381, '<') + section + "}}");
  const std::vector<std::string> texts = Mark();
  ASSERT_EQ(texts.size(), 2u);
  std::string escaped = "T:[";
  for (int i = 0; i < 16381; ++i) escaped += "&lt;";
  EXPECT_EQ(texts[0], escaped);
  EXPECT_EQ(texts[1], "T:" + section + "]");
  EXPECT_EQ(plat::LmbcsToUtf8(texts[1].substr(2, 12)), "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD");
}

TEST_F(Marking, EscapedTextLongerThanARecordGoesOnInMoreRecords) {
  Add(kSigText, "{{" + std::string(30000, '<') + "}}");
  const std::vector<std::string> texts = Mark();
  ASSERT_EQ(texts.size(), 2u) << "a record holds at most 65,534 bytes";
  std::string joined;
  for (const std::string& t : texts) joined += t.substr(2);
  EXPECT_EQ(joined.size(), 30000u * 4 + 2);
  EXPECT_EQ(joined.front(), '[');
  EXPECT_EQ(joined.back(), ']');
}

}  // namespace

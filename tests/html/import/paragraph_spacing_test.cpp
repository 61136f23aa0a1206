// The paragraph words of block elements, and the look-ups up the tree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/import/css_lookup.h"
#include "html/import/import_context.h"
#include "html/import/list_images.h"
#include "html/import/paragraph_spacing.h"
#include "tests/html/import/css_test_rules.h"

namespace {

// Checks the strings of paragraph words that CalcParagraphFromHTML builds from a parsed element
// and CalcParagraphFromCssRule from a single rule, and the values StyleAttrElem finds for a node.
// The element tests hand a page to Words, which parses it, picks an element and computes under the
// shared import_ context; the look-up tests fill parsed_ themselves and add a style sheet.
// RuleWords needs neither a page nor a context. Each test gets a fresh fixture, but inside one
// test import_ carries over from call to call.
class ParagraphSpacing : public ::testing::Test {
 protected:
  ParagraphSpacing() {
    // The clearing has to come before the unit factors are set, or it would wipe them. It also
    // leaves right_to_left at 0, which is why the expected words carry -RTL.
    std::memset(&import_, 0, sizeof import_);
    SetImportUnitFactors(&import_, nullptr);
  }
  // The index n counts from 0, so the default takes the first element of that name: for nested
  // divs, the outer one.
  std::string Words(const char* html, const char* element, int n = 0) {
    // Storing the tree in the fixture keeps it alive during the calculation. The next call
    // replaces it, so a node pointer taken from an earlier tree must not be used after that.
    parsed_ = testsupport::ParseHtmlText(html);
    return CalcParagraphFromHTML(&import_, csstest::FindElement(parsed_->root, element, n));
  }
  html_import_context import_;
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
};

// The tail of words for a block with no margins of its own: one inch on the left and the full
// width on the right. Tests that compare whole strings append it after Justify, so the order of
// the words counts too.
constexpr const char* kPlainMargins =
    " -RTL LeftMargin='1.00in' LeftMarginOffset='1.00in' LeftMarginFirst='1.00in' FirstLeftMarginOffset='1.00in'"
    " RightMarginPercent='100%'";

TEST_F(ParagraphSpacing, ParagraphsInTheBodyAndInCells) {
  EXPECT_EQ(Words("<body><p>x</p></body>", "p"), std::string("-LIST_TYPE Above='double' Justify='left'") + kPlainMargins);
  // The class alone takes away the Above='double' that a plain paragraph in the body gets.
  EXPECT_EQ(Words("<body><p class=msonormal>x</p></body>", "p"), std::string("-LIST_TYPE Justify='left'") + kPlainMargins);
  // In a cell only the absence of Above is checked; the other words are left open here.
  const std::string in_cell = Words("<table><tr><td><p>x</p></td></tr></table>", "p");
  EXPECT_EQ(in_cell.find("Above"), std::string::npos) << in_cell;
  EXPECT_EQ(Words("<center>x</center>", "center"), std::string("-LIST_TYPE Justify='center'") + kPlainMargins);
  // A blockquote adds a quarter inch to the one-inch base: 1.00 + 0.25 = 1.25in.
  EXPECT_NE(Words("<blockquote>x</blockquote>", "blockquote").find(" LeftMargin='1.25in' LeftMarginOffset='1.25in'"),
            std::string::npos);
}

// An alignment from the page is its word's value only: one that would read
// as a paragraph word of its own is left out.
TEST_F(ParagraphSpacing, AnAlignmentStaysInItsWord) {
  // The apostrophe after "left" would close the Justify value and turn the rest into a LeftMargin
  // word. The whole value is dropped, not cut at the quote, so Justify is missing as well.
  const std::string words = Words("<body><p align=\"left' LeftMargin='5in\">x</p></body>", "p");
  EXPECT_EQ(words.find("5in"), std::string::npos) << words;
  EXPECT_EQ(words.find("Justify"), std::string::npos) << words;
  // An apostrophe by itself does not rule a value out: the word is then written in double quotes.
  EXPECT_NE(Words("<div style=\"text-align: it's\">x</div>", "div").find(" Justify=\"it's\""), std::string::npos);
  // A long one is written whole, and the words after it too.
  const std::string align(3000, 'x');
  const std::string words_after = Words(("<p align=" + align + ">x</p>").c_str(), "p");
  EXPECT_NE(words_after.find(" Justify='" + align + "'"), std::string::npos);
  EXPECT_NE(words_after.find(" RightMarginPercent='100%'"), std::string::npos);
}

TEST_F(ParagraphSpacing, SpacingWordsByLength) {
  struct Case {
    const char* style;
    const char* words;  // what follows "-LIST_TYPE" up to " Justify"
  } cases[] = {
      {"margin-bottom: 0.2in; margin-top: 0", " Below='1.5'"},
      {"margin-bottom: 0.25in; margin-top: 0", " Below=DOUBLE"},
      {"margin-bottom: 0.1in; margin-top: 0", ""},
      {"margin-bottom: 12pt; margin-top: 1.5em", " Below='1.5' Above=DOUBLE"},
      {"margin-top: 0.5em", " Above='1.5'"},
      {"line-height: normal; margin-top: 0", ""},
      {"line-height: 0.3in; margin-top: 0", " InterLine='1.5'"},
      {"line-height: 0.5in; margin-top: 0", " InterLine=DOUBLE"},
  };
  for (const Case& c : cases) {
    const std::string html = std::string("<div style='") + c.style + "'>x</div>";
    const std::string words = Words(html.c_str(), "div");
    // Should Justify be missing, find returns npos and substr keeps the whole string, so the row
    // fails on the margin words instead of passing by accident.
    EXPECT_EQ(words.substr(0, words.find(" Justify")), std::string("-LIST_TYPE") + c.words) << c.style;
  }
}

// Lengths are counted from the one-inch base: a right margin of 2in gives 3.00in, a width of 3in
// gives 4.00in and an indent of 0.5in gives 1.50in. A right margin in percent is taken from the
// full width, 100 - 10 = 90. An align attribute wins over text-align.
TEST_F(ParagraphSpacing, MarginsIndentsAndAlignment) {
  struct Case {
    const char* html;
    const char* element;
    const char* expected;  // a part of the words
  } cases[] = {
      {"<div style='margin-right: 10%'>x</div>", "div", " RightMarginPercent='90'"},
      {"<div style='margin-right: 2in'>x</div>", "div", " RightMarginOffset='3.00in'"},
      {"<div style='width: 3in'>x</div>", "div", " RightMarginOffset='4.00in'"},
      {"<div style='margin-left: 0.5in'><div style='margin-left: 0.25in'>x</div></div>", "div",
       " LeftMargin='1.50in' LeftMarginOffset='1.50in'"},
      {"<div style='margin-left: 0.5in'><div style='margin-left: 0.25in'>x</div></div>", "div",
       " LeftMargin='1.50in' LeftMarginOffset='1.50in'"},
      {"<div style='text-indent: 10%'>x</div>", "div", " FirstLeftMarginPercent='11%'"},
      {"<div style='text-indent: 0.5in'>x</div>", "div", " LeftMarginFirst='1.50in' FirstLeftMarginOffset='1.50in'"},
      {"<div align=right style='text-align: center'>x</div>", "div", " Justify='right'"},
      {"<div style='text-align: justify'>x</div>", "div", " Justify='justify'"},
  };
  for (const Case& c : cases) {
    const std::string words = Words(c.html, c.element);
    EXPECT_NE(words.find(c.expected), std::string::npos) << c.html << "\n" << words;
  }
  // Set after the loop because the flag stays in import_ for every later Words call in this test.
  import_.right_to_left = 1;
  EXPECT_NE(Words("<p>x</p>", "p").find(" +RTL"), std::string::npos);
}

// The colour stands only on the outer div and the border only on the table, so these rows show
// whether the look-up climbs. The border row also shows the order of sources: the table matches by
// name too, yet its attribute is what is reported.
TEST_F(ParagraphSpacing, StyleAttrElemSourcesAndTheWayUp) {
  parsed_ = testsupport::ParseHtmlText(
      "<div style='color: red'><p class=y>t</p></div><table border=2><tr><td>c</td></tr></table>");
  csstest::Sheet sheet = csstest::NewSheet();
  csstest::File(sheet.get(), {csstest::Class("y")}, "margin-top: 1in");
  html_node* p = csstest::FindElement(parsed_->root, "p");
  html_node* td = csstest::FindElement(parsed_->root, "td");
  struct Case {
    html_node* node;
    const char* property;
    const char* attribute;
    // Works as a switch, not as a number of levels: with 1 the look-up from the td gets past its
    // row to the table, with 0 it stays on the node.
    int ancestors;
    const char* value;
    // For a match by element name the source also tells which name matched: the first gives
    // kStyleFromElementName, the second one more.
    uint16_t source;
  } cases[] = {
      {p, "color", nullptr, 1, "red", kStyleFromCss},
      {p, "color", nullptr, 0, nullptr, kStyleFromNowhere},
      {p, "margin-top", nullptr, 0, "1in", kStyleFromCss},
      {td, "border", "border", 1, "2", kStyleFromAttribute},
      {td, "border", "border", 0, nullptr, kStyleFromNowhere},
      {td, "x", nullptr, 1, "table", kStyleFromElementName + 1},
  };
  for (const Case& c : cases) {
    // Starts at a value no row expects, so a call that leaves the source unwritten fails the row.
    uint16_t source = 99;
    int32_t owned = 0;
    char* value = StyleAttrElem(c.node, c.property, c.attribute, "th", "table", nullptr, nullptr, &source,
                                c.ancestors, &owned, sheet.get(), nullptr);
    EXPECT_EQ(source, c.source) << c.property;
    EXPECT_EQ(value != nullptr, c.value != nullptr) << c.property;
    if (value && c.value) {
      EXPECT_STREQ(value, c.value);
    }
    // The value may belong to the tree or the sheet, or be a fresh allocation; only owned tells
    // which, and only an owned one may be freed.
    if (value && owned) HtmlFree(value);
  }
}

// The div rule would match the content div by its element name, yet gives it no colour, while its
// align attribute is still read. A null property and an empty one both pass over the styles and go
// on to the attribute.
TEST_F(ParagraphSpacing, StyleAttrElemOnASectionContentDivAndWithoutAProperty) {
  parsed_ = testsupport::ParseHtmlText("<div class='sctnc1' align=center>t</div><p align=left>x</p>");
  csstest::Sheet sheet = csstest::NewSheet();
  csstest::File(sheet.get(), {csstest::Element("div")}, "color: red");
  html_node* content = csstest::FindElement(parsed_->root, "div");
  html_node* p = csstest::FindElement(parsed_->root, "p");
  struct Case {
    html_node* node;
    const char* property;
    const char* attribute;
    const char* element;
    const char* value;
    uint16_t source;
  } cases[] = {
      {content, "color", nullptr, nullptr, nullptr, kStyleFromNowhere},  // no rule reaches the section's content
      {content, "color", "align", nullptr, "center", kStyleFromAttribute},
      {content, nullptr, nullptr, "div", "div", kStyleFromElementName},
      {p, nullptr, "align", nullptr, "left", kStyleFromAttribute},
      {p, "", "align", nullptr, "left", kStyleFromAttribute},
  };
  for (const Case& c : cases) {
    uint16_t source = 99;
    int32_t owned = 0;
    char* value = StyleAttrElem(c.node, c.property, c.attribute, c.element, nullptr, nullptr, nullptr, &source, 0,
                                &owned, sheet.get(), nullptr);
    EXPECT_EQ(source, c.source) << c.attribute << " " << c.element;
    EXPECT_EQ(value != nullptr, c.value != nullptr) << c.attribute << " " << c.element;
    if (value && c.value) {
      EXPECT_STREQ(value, c.value);
    }
    if (value && owned) HtmlFree(value);
  }
}

// The parser accepts trees this deep; the margins are summed up to the
// outermost block without using stack per level.
TEST_F(ParagraphSpacing, MarginsOfAVeryDeepTree) {
  constexpr int kDepth = 100000;
  std::string html = "<div style='margin-left: 0.5in'>";
  for (int i = 0; i < kDepth; ++i) html += "<div>";
  html += "x";
  // With the outer div at index 0, index kDepth is the innermost one. Only the outermost has a
  // margin, so 1.00 + 0.5 = 1.50in appears only if the sum reaches the top.
  const std::string words = Words(html.c_str(), "div", kDepth);
  EXPECT_NE(words.find(" LeftMargin='1.50in' LeftMarginOffset='1.50in'"), std::string::npos) << words;
}

std::string RuleWords(const char* element, const std::string& declarations) {
  css_rule* rule = csstest::MakeRule({csstest::Element(element)}, declarations.c_str());
  // The words are held in a string of their own before the rule is deleted, so the result outlives
  // it.
  const std::string out = CalcParagraphFromCssRule(rule);
  DeleteCssRule(rule);
  return out;
}

// A document's indent percentage can be any number: the word keeps to the
// 32-bit range, also with a left margin far out of it.
TEST_F(ParagraphSpacing, FirstLinePercentagesOutOfRange) {
  // The first two rows overflow by the percentage itself. In the last two the indent is only 5%,
  // and the margin drives the result to the limit on its own side.
  struct Case {
    const char* style;
    const char* expected;
  } cases[] = {
      {"text-indent: 99999999999999999999%", " FirstLeftMarginPercent='2147483647%'"},
      {"text-indent: -99999999999999999999%", " FirstLeftMarginPercent='-2147483648%'"},
      {"margin-left: 1e39in; text-indent: 5%", " FirstLeftMarginPercent='2147483647%'"},
      {"margin-left: -1e39in; text-indent: -5%", " FirstLeftMarginPercent='-2147483648%'"},
  };
  for (const Case& c : cases) {
    const std::string words = Words((std::string("<div style='") + c.style + "'>x</div>").c_str(), "div");
    EXPECT_NE(words.find(c.expected), std::string::npos) << c.style << "\n" << words;
    // The same style has to give the same word when it comes from a rule and not from an element.
    EXPECT_NE(RuleWords("p", c.style).find(c.expected), std::string::npos) << c.style;
  }
}

// The element name writes its word first: ul gives +BULLET, ol +NUMBERED_LIST, and li nothing. The
// other words follow the sorted declarations, so line-height comes out before margin-top and
// text-indent although it was written second. Without a margin-left an indent of 0.5in stays
// 0.50in here, where an element gives 1.50in.
TEST(ParagraphRules, ListTypesAndTheLengthPassedAlong) {
  struct Case {
    const char* element;
    std::string declarations;
    const char* words;
  } cases[] = {
      // Declarations are taken sorted by name: the margin-left length is
      // what margin-right and text-indent see.
      {"ul", "text-indent: 10%; margin-right: 2in; margin-left: 0.5in; list-style-type: square",
       " +BULLET +SQUARE_LIST LeftMargin='1.50in' LeftMarginOffset='1.50in' RightMarginOffset='3.00in'"
       " FirstLeftMarginPercent='11%'"},
      {"ol", "margin-bottom: 0.2in; margin-right: 0.15in", " +NUMBERED_LIST Below='1.5'"},
      {"p", "margin-right: 10%; text-align: center", " RightMarginPercent='90' Justify='center'"},
      {"p", "margin-left: 10%", " LeftMargin='1.75in' LeftMarginOffset='1.75in'"},
      {"p", "text-indent: 0.5in; line-height: 0.6in; margin-top: 1.5em", " InterLine=DOUBLE"
       " Above=DOUBLE LeftMarginFirst='0.50in' FirstLeftMarginOffset='0.50in'"},
      {"li", "list-style-image: url(/icons/vwicn201.gif)", " +CHECKED_LIST"},
      {"li", std::string("list-style-image: url('") + kUncheckedListImage + "')", " +UNCHECKED_LIST"},
      {"li", "list-style-type: Upper-Alpha", " +UPPER_ALPHA_LIST"},
      {"li", "list-style-type: lower-roman", " +LOWER_ROMAN_LIST"},
      {"li", "list-style-type: none", ""},
  };
  // The whole string is compared, so a word too many fails as well; the 0.15in right margin of the
  // ol row, for example, must give none.
  for (const Case& c : cases) EXPECT_EQ(RuleWords(c.element, c.declarations), c.words) << c.declarations;
}

}  // namespace

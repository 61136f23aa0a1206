// Border words of elements and cell border words of tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/import/borders.h"
#include "html/import/import_context.h"
#include "tests/html/import/css_test_rules.h"

namespace {

// Each case parses a small page, picks the n-th element of a name and compares the exact text
// computed for it, so the order, the quotes and the leading space of each word count. Element
// words come back as a new string. Cell words are added to a string the caller passes in, which
// may already hold some, and the result is 1 in the cases where it ends with both a colour and a
// style. The import context is set up once per test and shared by its calls, while the parsed page
// is replaced by each call.
class Borders : public ::testing::Test {
 protected:
  Borders() {
    // Zeroing comes first, since doing it after the next call would wipe the factors that call
    // sets. Clearing by bytes also relies on the context staying a plain struct, without members
    // that need a constructor.
    std::memset(&import_, 0, sizeof import_);
    SetImportUnitFactors(&import_, nullptr);
  }
  // The node points into the tree held by parsed_, so it is good only until the next call.
  // EXPECT_NE is used because the ASSERT macros return without a value and do not compile in a
  // function returning a string.
  std::string Words(const char* html, const char* element, int suppress_zero, int n = 0) {
    parsed_ = testsupport::ParseHtmlText(html);
    html_node* node = csstest::FindElement(parsed_->root, element, n);
    EXPECT_NE(node, nullptr) << html;
    return CalcBorderSetFromHTML(&import_, node, suppress_zero);
  }
  html_import_context import_;
  // Owns the tree of the latest page; a member rather than a local, so that nodes found in it
  // outlive the parsing statement.
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
};

// Lengths come out in pixels at 96 to the inch: 1in gives 96, and 5% gives 5 * 0.075 = 0.375 inch,
// so 36. In the nested case the inner block's left margin stops the outer padding-left of 5px,
// while padding-top meets no top margin and arrives as 10.
TEST_F(Borders, BorderWordsOfElements) {
  struct Case {
    const char* html;
    const char* element;
    // Handed on unchanged. With 1, the "0 3px" case gets no words for its zero top and bottom
    // widths, only for left and right.
    int suppress_zero;
    const char* words;
  } cases[] = {
      {"<img hspace=10 src=a.gif>", "img", 1, " OuterLeft='10' OuterRight='10'"},
      {"<img vspace=5 style='margin-left: 3px; margin-right: 1in' src=a.gif>", "img", 1,
       " OuterLeft='3' OuterRight='96' OuterTop='5' OuterBottom='5'"},
      // A percentage counts as 0.075 inch per per cent, as everywhere else.
      {"<img style='margin-left: 5%' src=a.gif>", "img", 1, " OuterLeft='36'"},
      {"<div style='border: 1px solid red'>x</div>", "div", 1,
       " BorderThicknessBottom='1px' BorderStyle='solid' BorderThicknessTop='1px' BorderThicknessLeft='1px'"
       " BorderThicknessRight='1px' BorderColor='red'"},
      {"<div style='border-top: 2px dotted blue'>x</div>", "div", 1,
       " BorderThicknessTop='2px' BorderStyle='dotted' BorderColor='blue'"},
      {"<div style='border-width: 0 3px'>x</div>", "div", 1,
       " BorderThicknessLeft='3px' BorderStyle='SOLID' BorderThicknessRight='3px' BorderColor=''"},
      {"<table border=2 style='padding-left: 4px'><tr><td>x</td></tr></table>", "table", 0,
       " BorderThicknessBottom='2' BorderThicknessTop='2' BorderThicknessLeft='2' BorderThicknessRight='2'"
       " BorderStyle='SOLID' PaddingLeft='4'"},
      {"<table border style='border-style: hidden; padding-left: 4px'><tr><td>x</td></tr></table>", "table", 1,
       " BorderThicknessBottom='1' BorderThicknessTop='1' BorderThicknessLeft='1' BorderThicknessRight='1'"
       " BorderStyle='none'"},
      {"<div style='border-bottom-width: 12px; border-right-width: 12pt; border-color: red'>x</div>", "div", 1,
       " BorderEffects='DROP_SHADOW' BorderStyle='none'"},
      {"<div style='box-shadow: 2px 2px'>x</div>", "div", 1, " BorderEffects='DROP_SHADOW'"},
      {"<div>x</div>", "div", 1, ""},
      // Paddings of the enclosing blocks, up to one with a margin on that side.
      {"<div style='padding-top: 10px; padding-left: 5px'><div style='margin-left: 1px'>"
       "<table border=1><tr><td>x</td></tr></table></div></div>", "table", 1,
       " BorderThicknessBottom='1' BorderThicknessTop='1' BorderThicknessLeft='1' BorderThicknessRight='1'"
       " BorderStyle='SOLID' PaddingTop='10'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.html, c.element, c.suppress_zero), c.words) << c.html;
}

TEST_F(Borders, ImageWidthsAreTheImagesOwn) {
  // The block's 2px top width must not reach the image, and the image's own border=0 adds no word.
  EXPECT_EQ(Words("<div style='border-top-width: 2px'><img border=0 src=a.gif></div>", "img", 1), "");
  // The counterpart: a paragraph does take the width of the block around it, with SOLID as the
  // style since none is given.
  EXPECT_EQ(Words("<div style='border-top-width: 2px'><p>x</p></div>", "p", 1),
            " BorderThicknessTop='2px' BorderStyle='SOLID'");
}

// Values of any length are written whole.
TEST_F(Borders, WordsAreWrittenWhole) {
  const std::string colour(300, 'a');
  const std::string words =
      Words(("<div style='border: 1px solid; border-color: " + colour + "'>x</div>").c_str(), "div", 1);
  EXPECT_NE(words.find(" BorderColor='" + colour + "'"), std::string::npos) << words;
}

// A long word keeps the words after it, and a value from the page is its
// word's value only: one that reads as a word of its own is left out.
TEST_F(Borders, WordsAfterALongOneAreKeptAndValuesStayInTheirWords) {
  const std::string colour(1100, 'a');
  const std::string words = Words(("<table border=1 style='border-color: " + colour +
                                   "; padding-left: 4px'><tr><td>x</td></tr></table>").c_str(),
                                  "table", 0);
  // Finding the closing quote right after the 1100 letters shows that the value was not cut.
  EXPECT_NE(words.find(" BorderColor='" + colour + "'"), std::string::npos) << words;
  // These words follow the colour in the text, so they would be the first to go if a long value
  // used up the room.
  EXPECT_NE(words.find(" BorderStyle='SOLID' PaddingLeft='4'"), std::string::npos) << words;
  // The style attribute is in double quotes, so the single quote reaches the colour value, where
  // it would end BorderColor early and make the rest read as a separate BorderEffects word.
  const std::string injected = Words(
      "<table border=1 style=\"border-color: a' BorderEffects='DROP_SHADOW\"><tr><td>x</td></tr></table>", "table", 0);
  EXPECT_EQ(injected.find("DROP_SHADOW"), std::string::npos) << injected;
  // The whole colour word goes, not just the part from the quote on.
  EXPECT_EQ(injected.find("BorderColor"), std::string::npos) << injected;
}

class CellBorders : public Borders {
 protected:
  // Words are added to what text already holds, so a caller wanting a fresh answer must pass an
  // empty string.
  int Cell(const char* html, const char* element, std::string* text, int n = 0) {
    parsed_ = testsupport::ParseHtmlText(html);
    return CalcCellBorderFromHTML(&import_, csstest::FindElement(parsed_->root, element, n), text);
  }
};

TEST_F(CellBorders, ColourAndStyleWords) {
  struct Case {
    // Placed inside a single-quoted style attribute, so a case here cannot contain a single quote
    // itself.
    const char* style;
    const char* words;
  } cases[] = {
      {"border-color: rgb(0, 255, 0) solid", " CellBorderColor='rgb(0, 255, 0)'"},
      {"border-top-color: #00ff00", " CellBorderColor='#00ff00'"},
      {"border-color: none; border-left-color: blue", " CellBorderColor='blue'"},
      {"border-color: 1px none", ""},
      {"border-color: solid #123456 thick", " CellBorderColor='#123456'"},
      {"border-color: 1px RGB(1,2,3) x", " CellBorderColor='RGB(1,2,3)'"},
      {"border-style: double; border-width: 0", " CellBorderStyle='none'"},
      {"border-style: double; border-width: 2px", " CellBorderStyle='solid'"},
      {"border-style: double", " CellBorderStyle='solid'"},
      {"border-top-style: inset", " CellBorderStyle='emboss'"},
      {"border-left-style: outset", " CellBorderStyle='extrude'"},
      {"border-style: HIDDEN", " CellBorderStyle='none'"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, because words left from one case would count as already present in
    // the next.
    std::string text;
    const std::string html = std::string("<table><tr><td style='") + c.style + "'>x</td></tr></table>";
    // No case yields both a colour and a style word, hence 0 throughout. A zero width turns double
    // into none, and in a colour list words such as solid, thick or 1px are skipped until a colour
    // is found.
    EXPECT_EQ(Cell(html.c_str(), "td", &text), 0) << c.style;
    EXPECT_EQ(text, c.words) << c.style;
  }
}

TEST_F(CellBorders, RowsAskTheirCellsAndWordsAreWrittenOnce) {
  std::string text;
  EXPECT_EQ(Cell("<table><tr><td style='border-color: #111111'>a</td><td style='border: 1px dotted #222222'>b</td>"
                 "</tr></table>",
                 "tr", &text),
            1);
  // The first cell gives only the colour, so the second is asked for the style; its own #222222
  // does not replace the colour found, and its dotted comes out as solid.
  EXPECT_EQ(text, " CellBorderColor='#111111' CellBorderStyle='solid'");
  // Other elements pass the question down; a table answers for itself.
  text = " CellBorderStyle='none'";
  // The style word is there beforehand, so the table's colour alone completes the pair and gives
  // 1.
  EXPECT_EQ(Cell("<div><p><table style='border-color: red'><tr><td>x</td></tr></table></p></div>", "div", &text), 1);
  EXPECT_EQ(text, " CellBorderStyle='none' CellBorderColor='red'");
  text.clear();
  // The border is on the cell and the table has none, so asking the table finds nothing: it does
  // not go down to its cells.
  EXPECT_EQ(Cell("<table><tr><td style='border: 1px solid red'>x</td></tr></table>", "table", &text), 0);
  EXPECT_EQ(text, "");
}

// A colour of any length is written whole, the style word after it too; a
// colour that would read as a word of its own is left out.
TEST_F(CellBorders, WordsAreWrittenWholeAndValuesStayInTheirWords) {
  std::string text;
  const std::string colour = "#123456" + std::string(600, 'f');
  EXPECT_EQ(Cell(("<table><tr><td style='border-color: " + colour + "; border-style: solid'>x</td></tr></table>").c_str(),
                 "td", &text),
            1);
  EXPECT_EQ(text, " CellBorderColor='" + colour + "' CellBorderStyle='solid'");
  text.clear();
  // The colour is dropped for its quote, which leaves the style word alone and the answer 0; the
  // none inside the value must not be taken for the cell's style.
  EXPECT_EQ(Cell("<table><tr><td style=\"border-color: red' CellBorderStyle='none; border-style: solid\">x</td></tr></table>",
                 "td", &text),
            0);
  EXPECT_EQ(text, " CellBorderStyle='solid'");
}

// A cell that no CSS reaches adds no word, and still answers for the words
// the text holds already.
TEST_F(CellBorders, CellsWithoutCssAddNothing) {
  std::string text;
  // The bgcolor of the first cell is no border colour, so both words come from the second cell,
  // with dashed written as solid.
  EXPECT_EQ(Cell("<table><tr><td bgcolor=red>a</td><td style='border-color: #333333; border-style: dashed'>b</td>"
                 "</tr></table>",
                 "tr", &text),
            1);
  EXPECT_EQ(text, " CellBorderColor='#333333' CellBorderStyle='solid'");
  text = " CellBorderColor='#444444' CellBorderStyle='none'";
  // The border attribute adds nothing here; the 1 comes from the two words already in the text.
  EXPECT_EQ(Cell("<table><tr><td border=2>a</td></tr></table>", "td", &text), 1);
  EXPECT_EQ(text, " CellBorderColor='#444444' CellBorderStyle='none'");
  text = " CellBorderStyle='none'";
  // With only a style word present and no colour to be found the answer stays 0, and the text is
  // left as it was.
  EXPECT_EQ(Cell("<table><tr><td>a</td><td>b</td></tr></table>", "table", &text), 0);
  EXPECT_EQ(text, " CellBorderStyle='none'");
}

}  // namespace

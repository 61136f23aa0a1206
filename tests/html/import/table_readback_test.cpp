// The renderer's tabbed, caption and click-forward tables recognised in a
// parsed page: which shapes answer yes, and the labels, titles, captions and
// styling spans they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RAZAviZiredod.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/rendered_tables.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "richtext/engine/engine.h"
#include "tests/html/import/css_test_rules.h"
#include "tests/support/html_trees.h"
#include "richtext/model/action_context.h"

namespace {

// A GIF data URL of 10 by 9 pixels, 138 characters, and one of 12 by 9.
const std::string kTabGif =
    "data:image/gif;base64,R0lGODlhCgAJAIAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
// Differs from kTabGif only in the two characters that follow "R0lGODlh", which hold the width.
// The "other picture data" case expects 0 for it, so a data URL that merely looks like the tab
// picture must not count as a marker.
const std::string kWideGif =
    "data:image/gif;base64,R0lGODlhDAAJAIAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

// The label row the renderer writes before each row of a tabbed table.
std::string LabelRow(const std::string& label) {
  // The marker is the font element of size 4, and the span around marker and label is the styling
  // span that the kLabelRow cases expect back. The label goes into the markup unescaped, so pass
  // plain text without markup characters.
  return "<tr><td><div><table style='padding:0'><tr><td><span style='font-size: 10pt'>"
         "<font color='#000000' size='4'>&#x2302;</font>" + label + "</span></td></tr></table></div></td></tr>";
}

// Selects the recogniser that Ask calls and with it the outputs there are: kLabelRow and kCaption
// can give text and a span, kStrip and kRowTitle only text, kClick neither.
enum class Shape { kStrip, kLabelRow, kRowTitle, kCaption, kClick };

// The cases are filled in by position, so a field moved or inserted here shifts the values in
// every row of the table below.
struct Case {
  const char* what;
  std::string html;
  const char* element;  // the node asked about: the nth element of that name
  // Counted from 0: in "inner table itself" 0 would be the outer table and 1 is the one nested in
  // its cell.
  int nth;
  Shape test;
  int answer;
  const char* text;     // label, title or caption; "" when left as it was
  bool span;            // a styling span is given back
};

// A value-initialised Answer reads as "not recognised": 0, no text, no span.
struct Answer {
  int answer;
  std::string text;
  bool span;
};

// Runs one recogniser on a page of its own, with a fresh session and import context, so no case
// sees what another left behind. The context only borrows the lexer of the parsed page; it is
// taken back before the release, because the parsed page still holds it and the tree.
Answer Ask(const Case& c) {
  auto parsed = testsupport::ParseHtmlText("<html><body>" + c.html + "</body></html>");
  EXPECT_EQ(parsed->status, 0);
  RAZAviZiredod session;
  html_import_context* import = CreateImportContext(&session);
  EXPECT_NE(import, nullptr);
  // The EXPECT above records the failure but does not stop the function, and ASSERT cannot be used
  // in one that returns a value, so this return keeps the null context from being used below.
  if (!import) return {};
  import->lexer = parsed->lexer;
  html_node* node = csstest::FindElement(parsed->root, c.element, c.nth);
  EXPECT_NE(node, nullptr);
  // Starts empty, so a recogniser that writes nothing gives "", which is what the cases answered 0
  // expect. The recognisers are handed no length, so the buffer has to have the label size they
  // work with.
  char text[kTabLabelSize] = "";
  // Starting from nullptr, a case such as "ordinary row", which expects no span, would pass even
  // if the recogniser never touched the output.
  html_node* span = reinterpret_cast<html_node*>(&text);  // must be cleared where the test clears it
  Answer out{};
  switch (c.test) {
    // This recogniser has no span output, so the placeholder is cleared by hand; otherwise it
    // would be reported as a span found.
    case Shape::kStrip: out.answer = IsTabStripTable(import, node, text); span = nullptr; break;
    case Shape::kLabelRow: out.answer = IsTabLabelRow(import, node, text, &span); break;
    case Shape::kRowTitle: out.answer = GetTabRowTitle(import, node, text); span = nullptr; break;
    case Shape::kCaption: out.answer = IsCaptionTableRow(import, node, text, &span); break;
    case Shape::kClick: out.answer = IsClickForwardTable(import, node); span = nullptr; break;
  }
  out.text = text;
  out.span = span != nullptr;
  // A node given back has to be the span element itself, not the font or cell around the label.
  if (span) {
    EXPECT_TRUE(span->element && std::string(span->element) == "span") << c.what;
  }
  import->lexer = nullptr;
  rtaction_info action{};
  action.session = &session;
  ReleaseImportContext(&action, import, true);
  return out;
}

TEST(RenderedTables, RecognisesTheRenderersShapes) {
  const Case cases[] = {
      // Tab strips.
      {"font marker", "<table><tr><td><font size='4'>x</font> Tab one </td></tr></table>", "table", 0, Shape::kStrip, 1,
       "Tab one", false},
      {"tab image by name", "<table><tr><td><img src='/icons/folderp.gif'> Tab two</td></tr></table>", "table", 0,
       Shape::kStrip, 1, "Tab two", false},
      {"tab image by alt", "<table><tr><td><img alt='tabletab' src='x.gif'>Third</td></tr></table>", "table", 0,
       Shape::kStrip, 1, "Third", false},
      {"tab image as data", "<table><tr><td><img src='" + kTabGif + "'>Data</td></tr></table>", "table", 0, Shape::kStrip,
       1, "Data", false},
      {"other picture data", "<table><tr><td><img src='" + kWideGif + "'>Data</td></tr></table>", "table", 0,
       Shape::kStrip, 0, "", false},
      {"marker without label", "<table><tr><td><font size='4'>x</font></td></tr></table>", "table", 0, Shape::kStrip, 0,
       "", false},
      {"marker of an inner table",
       "<table><tr><td><table><tr><td><font size='4'>x</font>In</td></tr></table></td></tr></table>", "table", 0,
       Shape::kStrip, 0, "", false},
      {"inner table itself",
       "<table><tr><td><table><tr><td><font size='4'>x</font>In</td></tr></table></td></tr></table>", "table", 1,
       Shape::kStrip, 1, "In", false},
      {"no marker", "<table><tr><td><font size='3'>x</font>y</td></tr></table>", "table", 0, Shape::kStrip, 0, "", false},
      // Label rows of tabbed tables.
      {"label row", "<table>" + LabelRow("Alpha") + "<tr><td>body</td></tr></table>", "tr", 0, Shape::kLabelRow, 1,
       "Alpha", true},
      {"label row through its table", "<table>" + LabelRow("Beta") + "</table>", "table", 0, Shape::kLabelRow, 1, "Beta",
       true},
      {"after a spacer row", "<table><tr><td></td></tr>" + LabelRow("Gamma") + "</table>", "table", 0, Shape::kLabelRow,
       1, "Gamma", true},
      {"label table straight in the cell",
       "<table><tr><td><table><tr><td><img alt='TableTab'>Delta</td></tr></table></td></tr></table>", "tr", 0,
       Shape::kLabelRow, 1, "Delta", false},
      {"inner table not first in its cell",
       "<table><tr><td>x<table><tr><td><font size='4'>y</font>E</td></tr></table></td></tr></table>", "tr", 0,
       Shape::kLabelRow, 0, "", false},
      {"ordinary row", "<table><tr><td>plain</td></tr></table>", "tr", 0, Shape::kLabelRow, 0, "", false},
      // Rows titled with their tab label.
      {"titled row", "<table><tr id='ttbl1row2' title='Second tab'><td>x</td></tr></table>", "tr", 0, Shape::kRowTitle, 1,
       "Second tab", false},
      {"titled first row of a table", "<table><tr id='TTBL3ROW1' title='One'><td>x</td></tr></table>", "table", 0,
       Shape::kRowTitle, 1, "One", false},
      {"id without row", "<table><tr id='ttbl1' title='T'><td>x</td></tr></table>", "tr", 0, Shape::kRowTitle, 0, "",
       false},
      {"empty title", "<table><tr id='ttbl1row1' title=''><td>x</td></tr></table>", "tr", 0, Shape::kRowTitle, 0, "",
       false},
      // Caption header rows.
      {"caption row",
       "<table><tr class='RTCapTblH' id='ctblh1_1'><td><table><tr><td><span>Caption text</span></td></tr></table>"
       "</td></tr><tr><td>x</td></tr></table>",
       "tr", 0, Shape::kCaption, 1, "Caption text", true},
      {"caption row after a spacer row",
       "<table><tr><td></td></tr><tr class='RTCapTblH'><td><div><table><tr><td> Cap </td></tr></table></div></td></tr>"
       "</table>",
       "table", 0, Shape::kCaption, 1, "Cap", false},
      {"table whose first row is the header", "<table><tr class='RTCapTblH'><td><table><tr><td>C</td></tr></table>"
       "</td></tr></table>", "table", 0, Shape::kCaption, 0, "", false},
      {"caption class in another case",
       "<table><tr class='rtcaptblh'><td><table><tr><td>C</td></tr></table></td></tr></table>", "tr", 0,
       Shape::kCaption, 0, "", false},
      // Click-forward tables.
      {"click-forward", "<table class='RTClkTbl' id='ktbl1'><tr><td>x</td></tr></table>", "table", 0, Shape::kClick, 1,
       "", false},
      {"click class in another case", "<table class='rtclktbl'><tr><td>x</td></tr></table>", "table", 0, Shape::kClick,
       0, "", false},
  };
  // The checks are EXPECTs labelled with the case's name, so one wrong shape does not hide the
  // results of those after it.
  for (const Case& c : cases) {
    const Answer got = Ask(c);
    EXPECT_EQ(got.answer, c.answer) << c.what;
    EXPECT_EQ(got.text, c.text) << c.what;
    EXPECT_EQ(got.span, c.span) << c.what;
  }
}

// Asked without outputs a label row is still recognised; the tests never
// change the tree.
TEST(RenderedTables, AnswersWithoutOutputsAndLeavesTheTree) {
  auto parsed = testsupport::ParseHtmlText("<html><body><table>" + LabelRow("Alpha") + "</table></body></html>");
  RAZAviZiredod session;
  html_import_context* import = CreateImportContext(&session);
  ASSERT_NE(import, nullptr);
  import->lexer = parsed->lexer;
  html_node* row = csstest::FindElement(parsed->root, "tr");
  // Kept to compare after the four calls: the row must still begin with this same node.
  const html_node* first = row->first_child;
  EXPECT_EQ(IsTabLabelRow(import, row, nullptr, nullptr), 1);
  // The same row is no caption row, since it lacks the RTCapTblH class, and no titled row, since
  // it has neither id nor title.
  EXPECT_EQ(IsCaptionTableRow(import, row, nullptr, nullptr), 0);
  EXPECT_EQ(GetTabRowTitle(import, row, nullptr), 0);
  // A null node is answered with 0 as well, so callers may ask about a row that is not there.
  EXPECT_EQ(IsTabLabelRow(import, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(row->first_child, first);
  import->lexer = nullptr;
  rtaction_info action{};
  action.session = &session;
  ReleaseImportContext(&action, import, true);
}

// A tab row's title is translated first and then cut to the label's size:
// text that takes fewer bytes in the platform's set than in the page is
// kept whole, and a longer one ends between whole characters.
TEST(RenderedTables, TabRowTitlesAreCutAfterTheirTranslation) {
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";  // 200 bytes in the page, 100 in the platform's set
  // This is 126 + 2 = 128 bytes in the page but 127 once the accented letter takes one byte, so a
  // cut made before the translation could split that letter.
  const std::string longer = std::string(126, 'a') + "\xC3\xA9";
  for (const std::string& title : {accents, longer, std::string(200, 'b')}) {
    std::string expected = plat::Utf8ToLmbcs(title);
    // The minimum matters for the short title: resizing the 100 translated bytes of accents up to
    // the label size would pad them with NULs, and the comparison would fail. One byte stays free
    // for the terminator.
    expected.resize(std::min<size_t>(expected.size(), kTabLabelSize - 1));
    // Ask does not look at the expected answer and text, so the 1 and "" here are not checked; the
    // text is compared below with the value worked out at run time.
    const Case c{"title", "<table><tr id='ttbl1row1' title='" + title + "'><td>x</td></tr></table>", "tr", 0,
                 Shape::kRowTitle, 1, "", false};
    EXPECT_EQ(Ask(c).text, expected);
  }
}

}  // namespace

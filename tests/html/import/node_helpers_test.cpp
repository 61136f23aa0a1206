// Attribute, ancestor and cell helpers, the meta charset and CSS names.
#include <gtest/gtest.h>

#include <string>

#include "html/import/node_helpers.h"
#include "tests/html/import/css_test_rules.h"

namespace {

using csstest::FindElement;

// Parses small pages and asks the helpers about nodes picked by element name and index. Attribute
// lookups may climb from a cell to its row and table, and the neighbour searches start at a cell
// or at something inside one. The last tests read the charset out of a page's head and scan CSS
// names within a given length and buffer. Results are compared as node pointers, so a like-named
// node elsewhere does not pass.
TEST(NodeHelpers, AttributesAndInheritedValues) {
  const auto parsed = testsupport::ParseHtmlText(
      "<table valign=bottom><tr valign=top><td valign=middle>a</td><td>b</td></tr>"
      "<tr><td nowrap>c</td></tr></table><table><tr><td>d</td></tr></table>");
  const html_node* root = parsed->root;
  html_node* first = FindElement(root, "td", 0);
  html_node* second = FindElement(root, "td", 1);
  html_node* third = FindElement(root, "td", 2);
  html_node* fourth = FindElement(root, "td", 3);
  // An attribute written without a value gives an empty string, and null means that it is absent.
  // Callers must keep the two apart.
  EXPECT_STREQ(GetAttributeValue(third, "NOWRAP"), "");
  EXPECT_EQ(GetAttributeValue(third, "valign"), nullptr);
  EXPECT_EQ(GetAttributeValue(nullptr, "valign"), nullptr);
  EXPECT_STREQ(GetInheritedAttribute(first, "valign", "tr", "table"), "middle");
  // The nearest value wins: the second cell has none of its own and takes "top" from its row
  // before the table's "bottom" is reached.
  EXPECT_STREQ(GetInheritedAttribute(second, "valign", "tr", "table"), "top");
  EXPECT_STREQ(GetInheritedAttribute(third, "valign", "tr", "table"), "bottom");
  // With no table name given the table is not asked, and this row has no valign.
  EXPECT_EQ(GetInheritedAttribute(third, "valign", "tr", nullptr), nullptr);
  EXPECT_EQ(GetInheritedAttribute(fourth, "valign", "tr", "table"), nullptr);
  EXPECT_EQ(FindAncestorElement(first, "table", nullptr), FindElement(root, "table"));
  // The search begins above the node, so a cell is not its own ancestor.
  EXPECT_EQ(FindAncestorNamed(first, "td"), nullptr);
  EXPECT_EQ(CountAncestorElements(first, "tr", "table"), 2);
  EXPECT_EQ(CountAncestorElements(first, "", "table"), 0);
}

TEST(NodeHelpers, NeighbourCells) {
  const auto parsed = testsupport::ParseHtmlText(
      "<table><tr><td>a</td><th>b</th><td>c</td></tr><tr><td>d</td><td><b>e</b></td><td>f</td></tr>"
      "<tr><td>g</td></tr></table>");
  const html_node* root = parsed->root;
  // Cells: a b(th) c / d e f / g.
  html_node* a = FindElement(root, "td", 0);
  html_node* b = FindElement(root, "th");
  html_node* c = FindElement(root, "td", 1);
  html_node* f = FindElement(root, "td", 4);
  html_node* e_bold = FindElement(root, "b");
  // The search climbs from the bold text to its cell, the second of its row, and takes the second
  // cell of the row above, be it td or th.
  EXPECT_EQ(FindCellAbove(e_bold), b);
  EXPECT_EQ(FindCellAbove(f), c);
  EXPECT_EQ(FindCellBelow(b), FindElement(root, "td", 3));
  EXPECT_EQ(FindCellBelow(f), nullptr);  // the last row has one cell
  EXPECT_EQ(FindCellAbove(a), nullptr);
  // A table that lies in no cell has no cell above it.
  EXPECT_EQ(FindCellAbove(FindElement(root, "table")), nullptr);
  html_node* d = FindElement(root, "td", 2);
  html_node* e = FindElement(root, "td", 3);
  EXPECT_EQ(FindPreviousCell(e), d);
  EXPECT_EQ(FindNextCell(d), e);
  // The first cell of a row has no previous one. The search doesn't go on to the end of the row
  // above.
  EXPECT_EQ(FindPreviousCell(d), nullptr);
  // From inside a cell the answer is that cell itself, not the one before it.
  EXPECT_EQ(FindPreviousCell(csstest::FirstText(d)), d);
}

// Rows and cells written on lines of their own have the same neighbours.
TEST(NodeHelpers, NeighbourCellsOfIndentedMarkup) {
  const auto parsed = testsupport::ParseHtmlText(
      "<table>\n <tr>\n  <td>a</td>\n  <td>b</td>\n </tr>\n <tr>\n  <td>c</td>\n  <td>d</td>\n </tr>\n</table>");
  const html_node* root = parsed->root;
  html_node* b = FindElement(root, "td", 1);
  html_node* c = FindElement(root, "td", 2);
  html_node* d = FindElement(root, "td", 3);
  EXPECT_EQ(FindCellAbove(d), b);
  EXPECT_EQ(FindCellBelow(b), d);
  EXPECT_EQ(FindPreviousCell(d), c);
  EXPECT_EQ(FindNextCell(c), d);
}

TEST(NodeHelpers, MetaCharsetOfTheHead) {
  struct Case {
    const char* html;
    int found;
    const char* charset;
  } cases[] = {
      {"<html><head><META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=iso-8859-1'></head><body>x</body></html>",
       1, "iso-8859-1"},
      {"<html><head><meta http-equiv=refresh content='charset=x'><meta http-equiv=content-type "
       "content='text/html;charset=\"utf-8\"'></head></html>", 1, "utf-8"},
      {"<html><head><meta http-equiv=content-type content='text/html'></head></html>", 0, ""},
      {"<p>no head</p>", 0, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = testsupport::ParseHtmlText(c.html);
    // The buffer starts as "junk" so that the cases without a charset show it is emptied. The
    // extra byte is for the closing zero.
    char buffer[kMetaCharsetMax + 1] = "junk";
    // A refresh meta is passed over even though its content says charset=x, and quotes around the
    // name are dropped.
    EXPECT_EQ(GetMetaCharset(parsed->root, buffer), c.found) << c.html;
    EXPECT_STREQ(buffer, c.charset) << c.html;
  }
}

TEST(NodeHelpers, CssIdentifiers) {
  const std::string text = "h1.intro";
  char buffer[16];
  const char* after = ScanCssIdentifier(text.data(), text.data(), uint16_t(text.size()), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "h1");
  EXPECT_EQ(after, text.data() + 2);
  // A character that can't be in a name gives an empty name and the same position back, so a
  // caller that loops must step over it itself.
  EXPECT_EQ(ScanCssIdentifier(after, text.data(), uint16_t(text.size()), buffer, sizeof buffer), after);
  EXPECT_STREQ(buffer, "");
  // Bounded by the length and by the buffer.
  after = ScanCssIdentifier(text.data() + 3, text.data(), 6, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "int");
  // A buffer of 3 holds two letters and the closing zero. The position returned is where copying
  // stopped, offset 3 + 2 = 5.
  after = ScanCssIdentifier(text.data() + 3, text.data(), uint16_t(text.size()), buffer, 3);
  EXPECT_STREQ(buffer, "in");
  EXPECT_EQ(after, text.data() + 5);
}

}  // namespace

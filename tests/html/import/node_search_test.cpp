// Searches of the parsed tree, text node texts and the file-image list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"
#include "tests/html/import/css_test_rules.h"

namespace {

using csstest::FindElement;

// Pins down the order in which the searches visit a parsed tree, and what they give when nothing
// fits. Several searches take a node to start after, a text position or a found flag that carries
// over from call to call, and the expected nodes show how these combine. The later tests turn a
// text node into a bounded string and look up entries of a linked list by either of two names.
// TextOf turns a missing node into "(none)", so a failed search shows as a plain mismatch.
std::string TextOf(const testsupport::ParsedHtml& parsed, const html_node* node) {
  return node ? parsed.Text(node) : "(none)";
}

TEST(NodeSearch, NamedNodesSiblingsBeforeSubtrees) {
  const auto parsed = testsupport::ParseHtmlText(
      "<body><div><p>a</p><span><b>inner</b></span></div><b>outer</b><i>z</i></body>");
  html_node* div = FindElement(parsed->root, "div");
  html_node* inner = FindElement(parsed->root, "b", 0);
  html_node* outer = FindElement(parsed->root, "b", 1);
  int found = 0;
  // The siblings of the div are looked at before its inside, so the outer b wins although the
  // inner one comes first in the page. The name's case doesn't matter.
  EXPECT_EQ(FindNamedNode(div, "B", nullptr, nullptr, &found), outer);
  // Either of the two names will do, and the outer b stands before the i.
  EXPECT_EQ(FindNamedNode(div, "i", "b", nullptr, &found), outer);
  // The skip node is met among the siblings and sets found. Only then is the inside of the div
  // searched, which gives the inner b.
  EXPECT_EQ(FindNamedNode(div, "b", nullptr, outer, &found), inner);
  EXPECT_EQ(found, 1);
  found = 0;
  // Here the outer b is met while found is still 0, so it doesn't count. The skip node comes later
  // and nothing follows it.
  EXPECT_EQ(FindNamedNode(div, "b", nullptr, inner, &found), nullptr);
  EXPECT_EQ(found, 1);
  found = 1;  // already past the skip node
  EXPECT_EQ(FindNamedNode(div, "b", nullptr, inner, &found), outer);
  // The found flag may be null when there is no node to skip.
  EXPECT_EQ(FindNamedNode(div, "table", nullptr, nullptr, nullptr), nullptr);
}

TEST(NodeSearch, ElementsWithAnAttributeValue) {
  const auto parsed = testsupport::ParseHtmlText(
      "<body><div><a href='X.GIF'>1</a></div><a href=y.gif>2</a><a href=other>3</a></body>");
  html_node* div = FindElement(parsed->root, "div");
  // With a last argument of 0 the whole value has to match, whatever its case.
  EXPECT_EQ(FindElementWithAttribute(div, "a", "href", "x.gif", 0), FindElement(parsed->root, "a", 0));
  // With 1 a part of the value is enough. The result is y.gif beside the div, not X.GIF inside it.
  EXPECT_EQ(FindElementWithAttribute(div, "A", "HREF", "gif", 1), FindElement(parsed->root, "a", 1));
  EXPECT_EQ(FindElementWithAttribute(div, "a", "href", "gif", 0), nullptr);
  EXPECT_EQ(FindElementWithAttribute(div, "a", "name", "x", 1), nullptr);
}

TEST(NodeSearch, DescendantsByTagDepthAndOrder) {
  const auto parsed = testsupport::ParseHtmlText("<div><p><b>deep</b></p><i>x</i><b>shallow</b></div>");
  html_node* div = FindElement(parsed->root, "div");
  html_node* deep = FindElement(parsed->root, "b", 0);
  html_node* shallow = FindElement(parsed->root, "b", 1);
  // The search compares tag entries, not names, so the entry is taken from a parsed node.
  const html_tag* b = deep->tag;
  ASSERT_NE(b, nullptr);
  // The last argument sets the order: 1 goes into the p before looking at its siblings and meets
  // the deep b, while 0 finishes the upper level first.
  EXPECT_EQ(FindDescendantByTag(div, b, 2, 1), deep);
  EXPECT_EQ(FindDescendantByTag(div, b, 2, 0), shallow);
  // The third argument is the number of levels to go down. One level reaches the div's own
  // children but not the b inside the p.
  EXPECT_EQ(FindDescendantByTag(div, b, 1, 1), shallow);
  EXPECT_EQ(FindDescendantByTag(div, b, 0, 1), nullptr);
  // The start node itself counts, so depth 0 can still give a result.
  EXPECT_EQ(FindDescendantByTag(deep, b, 0, 0), deep);
  EXPECT_EQ(FindDescendantByTag(div, FindElement(parsed->root, "i")->tag, 5, 0), FindElement(parsed->root, "i"));
}

TEST(NodeSearch, TextNodesAfterANodeOrAPosition) {
  // The pre element keeps the blanks inside the i, which gives the tests a text node of blanks
  // only.
  const auto parsed = testsupport::ParseHtmlText("<pre>a<b>bb</b>c<i>   </i>d</pre>");
  html_node* p = FindElement(parsed->root, "pre");
  html_node* a = csstest::FirstText(p);
  html_node* bb = csstest::FirstText(FindElement(parsed->root, "b"));
  html_node* blank = csstest::FirstText(FindElement(parsed->root, "i"));
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(TextOf(*parsed, FindTextNodeAfter(p, nullptr, 0)), "a");
  EXPECT_EQ(TextOf(*parsed, FindTextNodeAfter(p, a, 0)), "bb");
  // Without a position, nodes before the after node count as well.
  EXPECT_EQ(TextOf(*parsed, FindTextNodeAfter(p, bb, 0)), "a");
  // Both conditions apply together: the text must come after bb and start no earlier than the end
  // of a.
  EXPECT_EQ(TextOf(*parsed, FindTextNodeAfter(p, bb, a->end)), "c");
  EXPECT_EQ(TextOf(*parsed, FindTextNodeAfter(p, nullptr, a->end)), "bb");
  // The last child is the text "d", and no text starts at or after its end.
  EXPECT_EQ(FindTextNodeAfter(p, nullptr, p->last_child->end), nullptr);
  html_node* c = FindElement(parsed->root, "i")->previous;
  EXPECT_EQ(TextOf(*parsed, FindTextNodeAfter(p, c, c->start)), "   ");
  EXPECT_EQ(TextOf(*parsed, FindNonBlankTextNode(parsed->lexer, p, c, c->start)), "d");
  // The start node is the blank text itself and has nothing below it to fall back on.
  EXPECT_EQ(FindNonBlankTextNode(parsed->lexer, blank, nullptr, 0), nullptr);
}

TEST(NodeSearch, TextNodesWithAText) {
  const auto parsed = testsupport::ParseHtmlText(
      "<table><tr><td><b>Name</b></td><td><b>Other</b><i>Name</i></td><td>Other<i>Name</i></td></tr></table>");
  html_node* first = FindElement(parsed->root, "td", 0);
  html_node* second = FindElement(parsed->root, "td", 1);
  html_node* third = FindElement(parsed->root, "td", 2);
  html_lexer* lexer = parsed->lexer;
  EXPECT_EQ(TextOf(*parsed, FindTextNodeWithText(lexer, first, nullptr, "Name", 0)), "Name");
  // A last argument of 1 accepts a part of the node's text, which 0 refuses.
  EXPECT_EQ(TextOf(*parsed, FindTextNodeWithText(lexer, first, nullptr, "Nam", 1)), "Name");
  EXPECT_EQ(FindTextNodeWithText(lexer, first, nullptr, "Nam", 0), nullptr);
  EXPECT_EQ(FindTextNodeWithText(lexer, first, nullptr, "Nome", 0), nullptr);
  // A level whose text is another word gives up that level only.
  EXPECT_EQ(FindTextNodeWithText(lexer, second, nullptr, "Name", 0), FindElement(parsed->root, "i", 0)->first_child);
  // "Other" stands directly in this cell, so its level is given up together with the i beside it.
  EXPECT_EQ(FindTextNodeWithText(lexer, third, nullptr, "Name", 0), nullptr);
  html_node* name = csstest::FirstText(first);
  // A start node that is a text node is tested itself, unless it is also the node to search after,
  // as below.
  EXPECT_EQ(FindTextNodeWithText(lexer, name, nullptr, "Name", 0), name);
  EXPECT_EQ(FindTextNodeWithText(lexer, first, name, "Name", 0), nullptr);
}

TEST(NodeSearch, TextOfATextNode) {
  const auto parsed = testsupport::ParseHtmlText("<p>abcdef</p><b>  x y  </b><i>   </i><u>\xC3\xA9t\xC3\xA9</u>");
  html_import_context import{};
  import.lexer = parsed->lexer;
  html_node* text = csstest::FirstText(FindElement(parsed->root, "p"));
  char buffer[64];
  // The rows cover the edges: a skip of 6 uses up all of "abcdef" and is therefore ignored, a text
  // that trims to nothing gives the fallback, as does an element, and a null fallback gives an
  // empty string.
  struct Case {
    const html_node* node;
    uint16_t size;
    const char* fallback;
    int trim;
    uint16_t skip;
    const char* expected;
  } cases[] = {
      {text, 64, "-", 0, 0, "abcdef"},
      {text, 64, "-", 0, 2, "cdef"},
      {text, 64, "-", 0, 6, "abcdef"},
      {csstest::FirstText(FindElement(parsed->root, "b")), 64, "-", 1, 0, "x y"},
      {csstest::FirstText(FindElement(parsed->root, "i")), 64, "*", 1, 0, "*"},
      {FindElement(parsed->root, "p"), 64, "default", 0, 0, "default"},
      {nullptr, 64, nullptr, 0, 0, ""},
  };
  for (const Case& c : cases) {
    const uint16_t n = GetTextNodeText(&import, c.node, buffer, c.size, c.fallback, c.trim, c.skip);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(n, std::strlen(c.expected));
  }
  // A small buffer takes what fits of the text.
  const uint16_t cut = GetTextNodeText(&import, text, buffer, 4, "-", 0, 0);
  EXPECT_LE(cut, 3);
  EXPECT_GT(cut, 0);
  EXPECT_EQ(std::string("abcdef").substr(0, cut), buffer);
  // The parser's text is UTF-8 whatever set the page declares.
  for (const uint16_t declared : {uint16_t(0), CharsetNameToID("iso-8859-1", 0), CharsetNameToID("us-ascii", 0)}) {
    import.charset = declared;
    GetTextNodeText(&import, csstest::FirstText(FindElement(parsed->root, "u")), buffer, 64, "", 0, 0);
    // The result is LMBCS made from UTF-8 in each case. If the declared set were applied, the
    // accented letters would come out differently.
    EXPECT_EQ(std::string(buffer), plat::Utf8ToLmbcs("\xC3\xA9t\xC3\xA9")) << declared;
  }
}

TEST(NodeSearch, NamedEntriesInUse) {
  // Zeroed entries have empty names, are not in use and end the list. They live in this array, so
  // nothing is freed.
  mime_file_image entries[3] = {};
  std::strcpy(entries[0].name, "a.gif");
  std::strcpy(entries[1].name, "clean.gif");
  std::strcpy(entries[1].second_name, "a.gif");
  entries[1].in_use = 1;
  std::strcpy(entries[2].second_name, "b.gif");
  entries[2].in_use = 1;
  entries[0].next = &entries[1];
  entries[1].next = &entries[2];
  // The first entry has the right name but is not in use, so the second one is found through its
  // second name.
  EXPECT_EQ(FindNamedListEntry(entries, "a.gif"), &entries[1]);
  EXPECT_EQ(FindNamedListEntry(entries, "b.gif"), &entries[2]);
  // Unlike element names, these names are matched with their case.
  EXPECT_EQ(FindNamedListEntry(entries, "B.GIF"), nullptr);
  // The third entry is in use and its first name is empty, yet an empty name finds nothing.
  EXPECT_EQ(FindNamedListEntry(entries, ""), nullptr);
}

}  // namespace

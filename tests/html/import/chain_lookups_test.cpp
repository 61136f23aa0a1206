// The paragraph and border words of an element are the same whether the
// walk's style chain answers for the elements without CSS or every look-up
// searches in full.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/import/borders.h"
#include "html/import/import_context.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/style_chain.h"
#include "tests/html/import/css_test_rules.h"

namespace {

using csstest::Class;
using csstest::Element;
using csstest::Id;

class ChainLookupWords : public ::testing::Test {
 protected:
  ChainLookupWords() : sheet_(csstest::NewSheet()) {
    std::memset(&import_, 0, sizeof import_);
    SetImportUnitFactors(&import_, nullptr);
    csstest::File(sheet_.get(), {Class("boxed")}, "border-top-width: 3px; padding-left: 6px; text-align: right");
    csstest::File(sheet_.get(), {Element("blockquote")}, "margin-left: 2em; text-indent: 10%");
    csstest::File(sheet_.get(), {Id("pad", "div")}, "padding-top: 8px; margin-right: 5px");
    csstest::File(sheet_.get(), {Element("li")}, "border-left-color: green");
    import_.style_sheet = sheet_.get();
  }
  ~ChainLookupWords() override { ReleaseStyleChain(&import_); }

  // The paragraph words and the border words (with and without zero
  // suppression) of the node.
  std::string Words(html_node* node) {
    return CalcParagraphFromHTML(&import_, node) + " |" + CalcBorderSetFromHTML(&import_, node, 1) + " |" +
           CalcBorderSetFromHTML(&import_, node, 0);
  }

  html_import_context import_;
  csstest::Sheet sheet_;
};

TEST_F(ChainLookupWords, SameWordsInsideAWalk) {
  struct Case {
    const char* html;
    const char* element;
    int n;
  } cases[] = {
      {"<body><p>x</p></body>", "p", 0},
      // CSS on an enclosing block that the walk up from a block reaches.
      {"<div class=boxed><div><p>x</p></div></div>", "p", 0},
      {"<blockquote><div><p>x</p></div></blockquote>", "p", 0},
      // Paddings of the enclosing blocks of a table, which its walk does not reach.
      {"<div id=pad><div><table border=1><tr><td>x</td></tr></table></div></div>", "table", 0},
      {"<div style='border-color: red; padding-right: 9px'><table border=2><tr><td>x</td></tr></table></div>",
       "table", 0},
      {"<table class=boxed><tr><td><p>x</p></td></tr></table>", "td", 0},
      // An element that is neither block nor table part walks to the root.
      {"<div class=boxed><ul><li><ul><li>x</li></ul></li></ul></div>", "li", 1},
      {"<div class=boxed><img hspace=4 src=a.gif></div>", "img", 0},
      {"<div style='margin-top: 3px'><img vspace=2 class=boxed src=a.gif></div>", "img", 0},
      // A rendered section's content div has no CSS for the look-ups.
      {"<div class='sctnc1' style='margin-left: 1in; border-top-width: 2px'><p>x</p></div>", "p", 0},
  };
  for (const Case& c : cases) {
    auto parsed = testsupport::ParseHtmlText(c.html);
    html_node* node = csstest::FindElement(parsed->root, c.element, c.n);
    ASSERT_NE(node, nullptr) << c.html;
    ReleaseStyleChain(&import_);
    const std::string searched = Words(node);
    StartStyleChain(&import_);
    EXPECT_EQ(Words(node), searched) << c.html;
    // Again with the chain left on another element.
    WalkStyleChain(&import_)->Reach(&import_, csstest::FindElement(parsed->root, "body"));
    EXPECT_EQ(Words(node), searched) << c.html;
  }
}

}  // namespace

// The walk's style chain answers the walks up the tree as StyleAttrElem
// made afresh does, for elements that CSS reaches and for those it cannot
// (whose HTML attributes and names answer alone), whatever branch the chain
// read before.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/import/import_context.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/style_chain.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "tests/html/import/css_test_rules.h"

namespace {

using csstest::Class;
using csstest::Element;

// The look-ups of the walks and what StyleAttrElem is asked for each.
struct WalkCase {
  StyleLook look;
  const char* property;
  const char* attribute;
  const char* names[4];
};
constexpr WalkCase kWalkCases[] = {
    {kLookWeight, "font-weight", nullptr, {"b", "strong", nullptr, nullptr}},
    {kLookStyle, "font-style", nullptr, {"i", "em", "var", "dfn"}},
    {kLookColour, "color", "color", {nullptr, nullptr, nullptr, nullptr}},
    {kLookDirection, "direction", "dir", {nullptr, nullptr, nullptr, nullptr}},
    {kLookShorthand, "font", nullptr, {nullptr, nullptr, nullptr, nullptr}},
};

class StyleChainWalks : public ::testing::Test {
 protected:
  StyleChainWalks() : sheet_(csstest::NewSheet()) {
    std::memset(&import_, 0, sizeof import_);
    csstest::File(sheet_.get(), {Class("hot")}, "font-weight: bold; font: 12px serif");
    csstest::File(sheet_.get(), {Element("cite")}, "color: green; font-style: normal");
    import_.style_sheet = sheet_.get();
  }
  ~StyleChainWalks() override { ReleaseStyleChain(&import_); }

  // Every walk's answer from the node, as "text/source" per walk.
  std::string Fresh(html_node* node) {
    std::string out;
    for (const WalkCase& w : kWalkCases) {
      uint16_t source = 0;
      int32_t owned = 0;
      char* text = StyleAttrElem(node, w.property, w.attribute, w.names[0], w.names[1], w.names[2], w.names[3],
                                 &source, 1, &owned, import_.style_sheet, nullptr);
      out += std::string(text ? text : "-") + "/" + std::to_string(source) + " ";
      if (text && owned) HtmlFree(text);
    }
    return out;
  }
  std::string FromChain(html_node* node) {
    StyleChain* chain = WalkStyleChain(&import_);
    std::string out;
    for (const WalkCase& w : kWalkCases) {
      chain->Reach(&import_, node);
      const StyleValue value = chain->Walk(&import_, w.look);
      out += std::string(value ? value.get() : "-") + "/" + std::to_string(value.source()) + " ";
    }
    return out;
  }

  html_import_context import_;
  csstest::Sheet sheet_;
};

TEST_F(StyleChainWalks, AnswerAsAFreshLookUp) {
  struct Case {
    const char* html;
    const char* element;
  } cases[] = {
      // No CSS anywhere: attributes and names answer, nearest first.
      {"<body><b><font color=red><span dir=rtl><i>x</i></span></font></b></body>", "i"},
      {"<body><B><EM>x</EM></B></body>", "em"},
      {"<body><span dir><dfn color=blue>x</dfn></span></body>", "dfn"},
      // A style attribute above, and a rule on an element between.
      {"<div style='color: blue; direction: rtl'><p><strong>x</strong></p></div>", "strong"},
      {"<div><p class=hot><var dir=ltr>x</var></p></div>", "var"},
      {"<div><cite color=red><u>x</u></cite></div>", "u"},
      // Walks held among blocks or among table parts.
      {"<div dir=ltr style='font-style: italic'><center><p color=navy>x</p></center></div>", "p"},
      {"<table dir=rtl><tr class=hot><td><p><em>x</em></p></td></tr></table>", "td"},
      {"<table><tr><td style='direction: rtl'><p><var>x</var></p></td></tr></table>", "var"},
      // Elements of no kind and without CSS between the answering levels.
      {"<div dir=rtl><b><ins><q><div><abbr><em>x</em></abbr></div></q></ins></b></div>", "em"},
  };
  for (const Case& c : cases) {
    auto parsed = testsupport::ParseHtmlText(c.html);
    html_node* node = csstest::FindElement(parsed->root, c.element);
    ASSERT_NE(node, nullptr) << c.html;
    const std::string fresh = Fresh(node);
    StartStyleChain(&import_);
    EXPECT_EQ(FromChain(node), fresh) << c.html;
    // Again from the chain's kept answers, and after it read another branch.
    EXPECT_EQ(FromChain(node), fresh) << c.html;
    WalkStyleChain(&import_)->Reach(&import_, csstest::FindElement(parsed->root, "body"));
    EXPECT_EQ(FromChain(node), fresh) << c.html;
  }
}

// The nearest level whose own value the fonts' walks take, counted from the
// tree's root (0; html 1, body 2); -1 for none.
TEST_F(StyleChainWalks, NearestOwnValueFollowsEachWalksRules) {
  struct Case {
    const char* html;
    const char* element;
    StyleLook look;
    int32_t level;
  } cases[] = {
      // A decoration on the paragraph, passed over u and a.
      {"<p style='text-decoration: underline'><u><a href=x><span>x</span></a></u></p>", "span", kLookDecoration, 3},
      {"<p><u style='text-decoration: none'><span>x</span></u></p>", "span", kLookDecoration, -1},
      // A size ends at a font with a size, whether or not it has one itself.
      {"<div style='font-size: 9pt'><font size=3><span>x</span></font></div>", "span", kLookSize, -1},
      {"<div style='font-size: 9pt'><font color=red><span>x</span></font></div>", "span", kLookSize, 3},
      // A family ends after a code element's own look-up, and at a font with a face.
      {"<div style='font-family: serif'><code><span>x</span></code></div>", "span", kLookFamily, -1},
      {"<div><code style='font-family: serif'><span>x</span></code></div>", "span", kLookFamily, 4},
      {"<div style='font-family: serif'><font face=Arial><i>x</i></font></div>", "i", kLookFamily, -1},
      // A highlight stops before a cell (no tbody is made).
      {"<table style='background-color: yellow'><tr><td><span>x</span></td></tr></table>", "span", kLookBackground,
       -1},
      {"<table><tr><td><b class=hot style='background-color: pink'><span>x</span></b></td></tr></table>", "span",
       kLookBackground, 6},
      // The element's own value.
      {"<div><span style='text-shadow: 1px 1px'>x</span></div>", "span", kLookShadow, 4},
      // Through elements of no kind and without CSS.
      {"<div style='font-size: 9pt'><ins><q><span>x</span></q></ins></div>", "span", kLookSize, 3},
  };
  for (const Case& c : cases) {
    auto parsed = testsupport::ParseHtmlText(c.html);
    html_node* node = csstest::FindElement(parsed->root, c.element);
    ASSERT_NE(node, nullptr) << c.html;
    StartStyleChain(&import_);
    StyleChain* chain = WalkStyleChain(&import_);
    chain->Reach(&import_, node);
    EXPECT_EQ(chain->Nearest(&import_, c.look), c.level) << c.html;
    // The same from what the chain keeps, after it read another branch.
    chain->Reach(&import_, csstest::FindElement(parsed->root, "body"));
    chain->Reach(&import_, node);
    EXPECT_EQ(chain->Nearest(&import_, c.look), c.level) << c.html;
  }
}

}  // namespace

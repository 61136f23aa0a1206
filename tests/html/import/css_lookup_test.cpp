// Property look-ups: within one declaration list (with the shorthands), and
// for elements from their style attributes and the style sheets.
#include <gtest/gtest.h>

#include <string>

#include "html/import/css_lookup.h"
#include "tests/html/import/css_test_rules.h"

namespace {

using csstest::Class;
using csstest::Element;
using csstest::File;
using csstest::Id;

// The result of a look-up, copied so that it outlives the declaration list. The flag starts at -1,
// a value no case expects, to show whether the look-up set it.
struct Found {
  bool present = false;
  std::string value;
  int32_t owned = -1;
};

// Parses the declarations, looks up one property and cleans up. A value flagged 1 is an allocation
// of its own and is freed here; one flagged 0 is not the caller's to free. The text is therefore
// copied before the list is released.
Found Lookup(const char* declarations, const std::string& name) {
  style_property* list = ParseStyleText(nullptr, declarations);
  Found found;
  if (char* value = LookupStyleProperty(list, name.c_str(), &found.owned)) {
    found.present = true;
    found.value = value;
    if (found.owned == 1) HtmlFree(value);
  }
  FreeStyleProperties(list);
  return found;
}

TEST(CssShorthands, ValuesDerivedFromTheirFamilies) {
  // Sides follow the CSS order top, right, bottom, left, and a missing one is taken from its
  // opposite: "1px 2px 3px" has no fourth value, so the left side gets the 2px of the right. With
  // "1in 2in" the bottom repeats the top's 1in. The border shorthand is taken apart by the kind of
  // each word, so "solid 2pt" gives its width although the style comes first.
  struct Case {
    const char* declarations;
    const char* name;
    bool present;
    const char* value;
    int32_t owned;
  } cases[] = {
      {"color: red", "COLOR", true, "red", 1},
      {"border: 1px solid #ff0000", "border-width", true, "1px", 1},
      {"border: 1px solid #ff0000", "border-style", true, "solid", 1},
      {"border: 1px solid #ff0000", "border-color", true, "#ff0000", 1},
      {"border: 1px solid #ff0000", "border-top-width", true, "1px", 1},
      {"border: 1px solid #ff0000", "border-left-color", true, "#ff0000", 1},
      {"border: solid 2pt", "border-width", true, "2pt", 1},
      {"border: thick", "border-width", true, "1px", 1},
      {"border: thick", "border-style", false, "", 0},
      {"border: none", "border-width", true, "none", 1},
      // Named colours count as colours of the border shorthand.
      {"border: 1px solid red", "border-color", true, "red", 1},
      {"border: 1px solid red", "border-top-color", true, "red", 1},
      {"border: 1px solid red", "border-bottom-color", true, "red", 1},
      {"border: 1px solid", "border-color", false, "", 0},
      {"border-top: 2px dotted rgb(0, 255, 0)", "border-top-color", true, "rgb(0, 255, 0)", 1},
      {"border-top: 2px dotted blue", "border-top-style", true, "dotted", 1},
      {"border-top: thin", "border-top-width", true, "thin", 0},
      {"border-width: 1px 2px 3px", "border-left", true, "2px", 1},
      {"border-width: 1px 2px 3px", "border-bottom-width", true, "3px", 1},
      {"border-color: red green", "border-right-color", true, "green", 1},
      {"border-top-width: 3px", "border-left", true, "3px", 0},
      {"border-top-width: 3px", "border-width", false, "", 0},
      {"margin: 1in 2in", "margin-left", true, "2in", 1},
      {"margin: 1in 2in", "margin-bottom", true, "1in", 1},
      {"margin: 1in 2in", "margin-start", true, "0in", 1},
      {"padding: 1px 2px 3px 4px", "padding-left", true, "4px", 1},
      {"margin: 1in", "padding-left", false, "", 0},
      {"background: url(a.gif) no-repeat", "background-image", true, "url(a.gif)", 1},
      {"background: url(a.gif) no-repeat", "background-repeat", true, "no-repeat", 1},
      {"background: url(a.gif) no-repeat", "background-color", true, "", 1},
      {"background: rgb(1, 2, 3) top left", "background-color", true, "rgb(1,2,3)", 1},
      {"background: #fff url(b.png) center top", "background-position", true, "center top", 1},
      {"list-style: disc", "list-style-type", false, "", 0},
      {"font-size: 10pt", "font", false, "", 0},
  };
  for (const Case& c : cases) {
    const Found found = Lookup(c.declarations, c.name);
    EXPECT_EQ(found.present, c.present) << c.declarations << " / " << c.name;
    // An absent property has no value or flag to compare; the flag column of those cases is not
    // checked.
    if (!c.present || !found.present) continue;
    EXPECT_EQ(found.value, c.value) << c.declarations << " / " << c.name;
    EXPECT_EQ(found.owned, c.owned) << c.declarations << " / " << c.name;
  }
}

// A value derived from a shorthand is the shorthand's text whole, however
// long: an address is not cut, nor a side or a border part.
TEST(CssShorthands, DerivedValuesAreWhole) {
  // These are much longer than usual values, so a derivation that went through a short fixed
  // buffer would cut them. The colour also has blanks inside its parentheses, where it must not be
  // split.
  const std::string url = "url(http://h/" + std::string(200, 'p') + ".gif)";
  const std::string side = "1.0000000000000000000000000000000001in";
  const std::string colour = "rgb(100.255%, 100.255%, 100.255%)";
  const struct {
    std::string declarations;
    const char* name;
    std::string value;
  } cases[] = {
      {"background: " + url + " no-repeat", "background-image", url},
      {"background: #fff " + url, "background-color", "#fff"},
      {"margin: 1in " + side, "margin-left", side},
      {"border-width: 1px " + side, "border-left", side},
      {"border-top: " + side + " solid", "border-top-width", side},
      {"border-top: 2px solid " + colour, "border-top-color", colour},
  };
  for (const auto& c : cases) {
    const Found found = Lookup(c.declarations.c_str(), c.name);
    EXPECT_TRUE(found.present) << c.declarations << " / " << c.name;
    EXPECT_EQ(found.value, c.value) << c.declarations << " / " << c.name;
  }
}

TEST(CssShorthands, LongNamesAreCutAndNoFlagMeansExactNamesOnly) {
  const std::string name(119, 'x');
  const std::string declarations = name + ": 5";
  // The name asked for has 123 characters and the property 119. They match because the look-up
  // cuts the name to 119 characters, so longer names that differ only after that point are one and
  // the same.
  EXPECT_EQ(Lookup(declarations.c_str(), name + "yyyy").value, "5");
  style_property* list = ParseStyleText(nullptr, "margin: 1in; color: red");
  // A derived value is a new allocation, and without the flag the caller could not be told to free
  // it. The look-up then answers from exact names and ignores the margin shorthand.
  EXPECT_EQ(LookupStyleProperty(list, "margin-left", nullptr), nullptr);
  // Not freed here, unlike the copy that the same look-up gives when a flag is passed. The text
  // must be read before the list is released.
  char* exact = LookupStyleProperty(list, "color", nullptr);
  ASSERT_NE(exact, nullptr);
  EXPECT_STREQ(exact, "red");
  EXPECT_EQ(LookupStyleProperty(nullptr, "color", nullptr), nullptr);
  FreeStyleProperties(list);
}

// Looks up values for elements of a parsed text. The sheet lasts for the whole test while a new
// Parse replaces the tree, so nodes found earlier must be looked up again after it.
class CssLookup : public ::testing::Test {
 protected:
  void Parse(const char* html) { parsed_ = testsupport::ParseHtmlText(html); }
  html_node* Find(const char* name, int n = 0) { return csstest::FindElement(parsed_->root, name, n); }
  Found Value(html_node* node, const char* name, css_stylesheet* sheet, css_stylesheet* second = nullptr) {
    Found found;
    // Starts at 0 instead of the -1 of Found, because any other value makes the code below free
    // the text. A look-up that leaves the flag untouched must not lead to a free.
    found.owned = 0;
    if (char* value = GetStyleValue(node, name, &found.owned, sheet, second)) {
      found.present = true;
      found.value = value;
      if (found.owned) HtmlFree(value);
    }
    return found;
  }
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
  csstest::Sheet sheet_ = csstest::NewSheet();
};

TEST_F(CssLookup, InlineStyleThenIdClassAndElementRules) {
  Parse(
      "<p id=x class=y style='color: red'>a</p><p id=x class=y>b</p><P class=y>c</P>"
      "<p class='a z'>d</p><div class=abc>e</div><div class='a b'>f</div><span id=x>g</span>");
  // The rules are filed in an order unlike their precedence: the element rule with green comes
  // after the class rule with blue, and blue must still win.
  File(sheet_.get(), {Class("y")}, "color: blue");
  File(sheet_.get(), {Id("x")}, "margin-left: 1in");
  File(sheet_.get(), {Element("p")}, "margin-top: 2pt; color: green");
  File(sheet_.get(), {Class("a")}, "margin-left: 3px");
  File(sheet_.get(), {Class("b")}, "text-align: center");
  File(sheet_.get(), {Class("z")}, "text-indent: 4px");
  // Precedence is settled for each property, not for the element as a whole: the second paragraph
  // takes its left margin from the id rule, its colour from the class rule and its top margin from
  // the element rule.
  struct Case {
    const char* element;
    int n;
    const char* property;
    const char* value;  // null: none
    int32_t owned;
  } cases[] = {
      {"p", 0, "color", "red", 1},           // inline style wins, as a copy
      {"p", 1, "color", "blue", 1},          // the id rule lacks it: the class rule gives it
      {"p", 1, "margin-left", "1in", 1},     // the id rule
      {"p", 1, "margin-top", "2pt", 1},      // neither id nor class: the element rule
      {"p", 2, "margin-top", "2pt", 1},      // P and p are one name
      {"p", 3, "text-indent", "4px", 1},     // a later class of several is still reached
      {"p", 3, "margin-left", "3px", 1},
      {"div", 0, "text-align", nullptr, 0},  // "b" is inside "abc" but is not one of its words
      {"div", 1, "text-align", "center", 1},
      {"span", 0, "margin-left", "1in", 1},
      {"span", 0, "color", nullptr, 0},
  };
  for (const Case& c : cases) {
    const Found found = Value(Find(c.element, c.n), c.property, sheet_.get());
    EXPECT_EQ(found.present, c.value != nullptr) << c.element << c.n << " " << c.property;
    if (c.value && found.present) {
      EXPECT_EQ(found.value, c.value) << c.element << c.n << " " << c.property;
      EXPECT_EQ(found.owned, c.owned) << c.element << c.n << " " << c.property;
    }
  }
}

TEST_F(CssLookup, TextNodesSectionsAndMissingSheets) {
  Parse("<p style='color: red' class=y>text</p><div class=sctnc1 style='color: red'>s</div>");
  File(sheet_.get(), {Class("y")}, "color: blue");
  html_node* text = csstest::FirstText(Find("p"));
  ASSERT_NE(text, nullptr);
  // A text node is answered through the rules that match its paragraph, but not from the
  // paragraph's style attribute: blue from the class and not the inline red. With no sheet there
  // is nothing left to answer.
  EXPECT_EQ(Value(text, "color", sheet_.get()).value, "blue");
  EXPECT_FALSE(Value(text, "color", nullptr).present);
  EXPECT_EQ(Value(Find("p"), "color", nullptr).value, "red");
  // The content div of a rendered section gives no value, not even from its own style attribute.
  EXPECT_FALSE(Value(Find("div"), "color", sheet_.get()).present);
  EXPECT_FALSE(Value(nullptr, "color", sheet_.get()).present);
  EXPECT_FALSE(Value(Find("p"), "", sheet_.get()).present);

  // The second sheet answers only what the first does not.
  csstest::Sheet second = csstest::NewSheet();
  // Both sheets have a colour, and the first one's blue stands. The top margin is missing from the
  // first and comes from here.
  File(second.get(), {Element("p")}, "color: green; margin-top: 1in");
  EXPECT_EQ(Value(text, "color", sheet_.get(), second.get()).value, "blue");
  EXPECT_EQ(Value(text, "margin-top", sheet_.get(), second.get()).value, "1in");
}

TEST_F(CssLookup, RuleDeclarationsAreParsedOnceAndKept) {
  Parse("<p>x</p>");
  css_rule* rule = File(sheet_.get(), {Element("p")}, "color: blue");
  EXPECT_EQ(Value(Find("p"), "color", sheet_.get()).value, "blue");
  ASSERT_NE(rule->declarations, nullptr);
  // The look-up above has already parsed the rule's text into its list, and text appended later is
  // not parsed again. A rule's declarations must therefore be complete before the first look-up
  // reaches it. The 13 is the length of the appended text.
  AppendCssRuleDeclarations(rule, "; margin: 1px", 13);
  EXPECT_FALSE(Value(Find("p"), "margin", sheet_.get()).present);
}

// The blanks before a semicolon or the end of a block are no part of a
// value, in a style attribute and in a rule alike; those inside it are.
TEST_F(CssLookup, BlanksAfterAValueAreNoPartOfIt) {
  // The font name has a blank before its closing quote, which is inside the value and stays, while
  // the one after the quote goes.
  Parse("<p class=y style='color: red ; font-family: \"a b \" ;x:1'>a</p>");
  File(sheet_.get(), {Class("y")}, "vertical-align: bottom\n\t; margin: 1px  2px \n");
  const struct {
    const char* property;
    const char* value;
  } cases[] = {
      {"color", "red"},
      {"font-family", "\"a b \""},
      {"vertical-align", "bottom"},
      {"margin", "1px  2px"},
      {"margin-right", "2px"},  // derived from the shorthand
  };
  for (const auto& c : cases) EXPECT_EQ(Value(Find("p"), c.property, sheet_.get()).value, c.value) << c.property;
}

TEST_F(CssLookup, IntegersAndSectionStyles) {
  Parse(
      "<p style='width: 12px; left: -3; top: x'>a</p>"
      "<div class=RTSection1><div class=sctnh>h</div><div class=sctnc2 style='border-color: red'>c</div></div>"
      "<div class=RTSection2><div class=other style='border-color: red'>c</div></div>");
  html_node* p = Find("p");
  // The number is read up to the first character that does not belong to it, so 12px gives 12 and
  // a value without digits gives 0. The last argument is the answer for a property that is not
  // set.
  EXPECT_EQ(GetStyleInteger(p, "width", nullptr, nullptr, 7), 12);
  EXPECT_EQ(GetStyleInteger(p, "left", nullptr, nullptr, 7), -3);
  EXPECT_EQ(GetStyleInteger(p, "top", nullptr, nullptr, 7), 0);
  EXPECT_EQ(GetStyleInteger(p, "height", nullptr, nullptr, 7), 7);
  // Without a node or a property name the answer is 0 and not the default passed in.
  EXPECT_EQ(GetStyleInteger(nullptr, "height", nullptr, nullptr, 7), 0);
  EXPECT_EQ(GetStyleInteger(p, "", nullptr, nullptr, 7), 0);
  // Numbers past the 32-bit range keep to its nearer end.
  Parse("<p style='z-index: 99999999999; left: -99999999999; top: 4294967297'>a</p>");
  // The Parse above replaced the tree, so the old node pointer is no longer valid.
  p = Find("p");
  EXPECT_EQ(GetStyleInteger(p, "z-index", nullptr, nullptr, 7), 2147483647);
  // Written as a subtraction because the literal 2147483648 does not fit a 32-bit int before the
  // minus is applied.
  EXPECT_EQ(GetStyleInteger(p, "left", nullptr, nullptr, 7), -2147483647 - 1);
  // This is 2 to the power of 32 plus 1, which would turn into 1 if the upper bits were just
  // dropped.
  EXPECT_EQ(GetStyleInteger(p, "top", nullptr, nullptr, 7), 2147483647);
  Parse(
      "<div class=RTSection1><div class=sctnh>h</div><div class=sctnc2 style='border-color: red'>c</div></div>"
      "<div class=RTSection2><div class=other style='border-color: red'>c</div></div>");

  int32_t owned = 0;
  // The section itself has no border colour. The value comes from its content div, the third div
  // of the text, past the header div that stands before it.
  char* value = GetSectionStyleValue(Find("div", 0), "border-color", &owned);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "red");
  if (owned) HtmlFree(value);
  // The second section has a child with the colour, but that child's class does not mark a content
  // div. The div asked next is that child itself, which is no section.
  EXPECT_EQ(GetSectionStyleValue(Find("div", 3), "border-color", &owned), nullptr);
  EXPECT_EQ(GetSectionStyleValue(Find("div", 4), "border-color", &owned), nullptr);
}

// The integer look-up differs here from the text look-up, which gives nothing for such a div: the
// div's own 4 is found and wins over the 5 of the element rule. The default of -1 would show a
// value that was missed.
TEST_F(CssLookup, IntegersAreReadAlsoFromARenderedSectionsContentDiv) {
  Parse("<div class=sctnc1 style='z-index: 4'>c</div><div class=plain>d</div>");
  File(sheet_.get(), {Element("div")}, "z-index: 5");
  struct Case {
    int n;
    int32_t expected;
  } cases[] = {
      {0, 4},  // the content div's own style, as for any element
      {1, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetStyleInteger(Find("div", c.n), "z-index", sheet_.get(), nullptr, -1), c.expected) << c.n;
}

}  // namespace

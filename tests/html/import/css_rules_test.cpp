// The rule store: filing order, finding equal selectors, declaration texts,
// selector matching and the at-rule scanners.
#include <gtest/gtest.h>

#include <string>

#include "tests/html/import/css_test_rules.h"

namespace {

using csstest::Class;
using csstest::Element;
using csstest::File;
using csstest::Id;
using csstest::Simple;

// The keys of a list: id or class values, element names, "*" for a rule
// without one, and the rule's declarations after a colon when it has any.
std::string Keys(const css_rule* rule) {
  std::string out;
  for (; rule; rule = rule->next) {
    const css_selector* s = rule->selector;
    // An id wins over a class and a class over the element name, so "p" with class "x" shows as
    // "x".
    std::string key = CssSelectorIdKey(s)      ? CssSelectorIdKey(s)
                      : CssSelectorClassKey(s) ? CssSelectorClassKey(s)
                      : *s->element            ? s->element
                                               : "*";
    if (rule->declaration_text) key += std::string(":") + rule->declaration_text;
    out += (out.empty() ? "" : " ") + key;
  }
  return out;
}

// Each text is the filing number of its rule, so the expected strings show both the key order and
// where a rule lands among those with an equal key.
TEST(CssRuleStore, ClassRulesStandInKeyOrderWithEqualKeysTogether) {
  auto sheet = csstest::NewSheet();
  File(sheet.get(), {Class("b")}, "1");
  File(sheet.get(), {Class("a")}, "2");
  File(sheet.get(), {Class("c")}, "3");
  EXPECT_EQ(Keys(sheet->class_rules), "a:2 b:1 c:3");
  File(sheet.get(), {Class("a")}, "4");
  // The second "a" meets its equal at the head of the list and goes behind it.
  EXPECT_EQ(Keys(sheet->class_rules), "a:2 a:4 b:1 c:3");
  File(sheet.get(), {Class("b")}, "5");
  // The second "b" meets its equal further down and goes in front of it, so equal keys are not
  // simply in filing order.
  EXPECT_EQ(Keys(sheet->class_rules), "a:2 a:4 b:5 b:1 c:3");
  EXPECT_EQ(sheet->id_rules, nullptr);
  EXPECT_EQ(sheet->element_rules, nullptr);
}

// Rules without an element name show as "*". They gather at the end, the newer in front of the
// older, and named rules filed later still go before them.
TEST(CssRuleStore, ElementListKeepsAttributeRulesBehindTheFirstRule) {
  auto sheet = csstest::NewSheet();
  File(sheet.get(), {Element("div")});
  File(sheet.get(), {Simple{"", {{"title", nullptr, kCssConditionPresent}}}}, "t");
  File(sheet.get(), {Simple{"", {{"href", nullptr, kCssConditionPresent}}}}, "h");
  EXPECT_EQ(Keys(sheet->element_rules), "div *:h *:t");
  File(sheet.get(), {Element("p")});
  File(sheet.get(), {Element("P")}, "second");
  File(sheet.get(), {Element("a")});
  // "P" and "p" count as one name and stand together, the newer first, while the rule keeps the
  // spelling it was filed with.
  EXPECT_EQ(Keys(sheet->element_rules), "a div P:second p *:h *:t");
}

TEST(CssRuleStore, IdKeysKeepTheirCase) {
  auto sheet = csstest::NewSheet();
  File(sheet.get(), {Id("a")}, "lower");
  File(sheet.get(), {Id("A")}, "upper");
  // The two ids are different keys, in character code order: "A" comes before "a".
  EXPECT_EQ(Keys(sheet->id_rules), "A:upper a:lower");
  // A class condition of the wrong type, or an empty id, files as an element rule.
  File(sheet.get(), {Simple{"p", {{"id", "", kCssConditionEquals}}}});
  EXPECT_EQ(Keys(sheet->element_rules), "p");
}

// Equal means the whole chain: the element, the conditions and the combinator must agree. "div p"
// is found for the same descendant chain, but not for the child combinator or with "span" in
// front. The rule with only a title condition is in the sheet, yet the search does not find it.
TEST(CssRuleStore, FindsRulesWithEqualSelectors) {
  auto sheet = csstest::NewSheet();
  File(sheet.get(), {Id("a")});
  css_rule* b = File(sheet.get(), {Id("b")});
  css_rule* x = File(sheet.get(), {Class("x")});
  css_rule* div_p = File(sheet.get(), {Element("div"), {"P", {}, kCssDescendant}});
  File(sheet.get(), {Simple{"", {{"title", nullptr, kCssConditionPresent}}}});
  // An empty id is no key: the rule stands in the element list.
  css_rule* p_empty_id = File(sheet.get(), {Simple{"p", {{"id", "", kCssConditionEquals}}}});

  struct Case {
    std::vector<Simple> chain;
    css_rule* expected;
  } cases[] = {
      {{Id("b")}, b},
      {{Id("c")}, nullptr},
      {{Class("x")}, x},
      {{Class("x", "p")}, nullptr},
      {{Element("div"), {"p", {}, kCssDescendant}}, div_p},
      {{Element("div"), {"p", {}, kCssChild}}, nullptr},
      {{Element("span"), {"p", {}, kCssDescendant}}, nullptr},
      {{Simple{"", {{"title", nullptr, kCssConditionPresent}}}}, nullptr},
      {{Simple{"p", {{"id", "", kCssConditionEquals}}}}, p_empty_id},
  };
  for (const Case& c : cases) {
    // The probe is built anew and not filed, so a hit can only come from comparing contents. The
    // sheet does not own it, so it is deleted here.
    css_rule* probe = csstest::MakeRule(c.chain);
    EXPECT_EQ(FindCssRule(sheet.get(), probe->selector, 0), c.expected);
    DeleteCssRule(probe);
  }
}

// Rule b differs from a in the case of its element name, the order of its conditions and one extra
// pseudo condition; c differs from a only in the case of a value.
TEST(CssRuleStore, SelectorEqualityComparesConditionsAsSetsAndPseudoOnRequest) {
  css_rule* a = csstest::MakeRule({Simple{"p", {{"class", "x", 3}, {"lang", "en", 4}}}});
  css_rule* b = csstest::MakeRule({Simple{"P", {{"lang", "en", 4}, {"class", "x", 3}, {"before", nullptr, 5}}}});
  css_rule* c = csstest::MakeRule({Simple{"p", {{"lang", "EN", 4}, {"class", "x", 3}}}});
  EXPECT_FALSE(CssSelectorsEqual(a->selector, b->selector, 0));
  // With the last argument 1 the extra "before" no longer counts, and the order of conditions and
  // the case of the element name do not matter either.
  EXPECT_TRUE(CssSelectorsEqual(a->selector, b->selector, 1));
  // Condition values are compared with their case: "EN" is not "en".
  EXPECT_FALSE(CssSelectorsEqual(a->selector, c->selector, 1));
  EXPECT_FALSE(CssSelectorsEqual(a->selector, nullptr, 1));
  for (css_rule* r : {a, b, c}) DeleteCssRule(r);
}

// An empty value is refused for types 3 and 4 but kept for type 2, and types 1 and 5 need no
// value. Type 7 is refused even with a name and a value.
TEST(CssRuleStore, ConditionsAreRefusedWithoutNameTypeOrNeededValue) {
  css_selector* s = csstest::MakeSelector(Element("p"));
  struct Case {
    const char* name;
    const char* value;
    uint16_t type;
    int added;
  } cases[] = {
      {"", "x", 2, 0},       {nullptr, "x", 2, 0}, {"class", "", 3, 0}, {"lang", nullptr, 4, 0},
      {"id", "", 2, 1},      {"title", nullptr, 1, 1}, {"x", "y", 7, 0},  {"before", nullptr, 5, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(AddCssCondition(s, c.name, c.value, c.type), c.added) << c.name;
  ASSERT_NE(s->conditions, nullptr);
  // New conditions go to the front: "title", added after "id", is first. "before" goes to the
  // separate pseudo list.
  EXPECT_STREQ(s->conditions->name, "title");
  EXPECT_EQ(s->conditions->value, nullptr);
  EXPECT_STREQ(s->conditions->next->value, "");
  EXPECT_STREQ(s->pseudo_conditions->name, "before");
  DeleteCssSelector(s);

  // This selector is on the stack, so it is initialised in place and not handed to
  // DeleteCssSelector. A null name leaves kCssNoElement as its element.
  css_selector unnamed{};
  ASSERT_EQ(InitCssSelector(&unnamed, nullptr, 2), &unnamed);
  EXPECT_EQ(unnamed.element, kCssNoElement);
  EXPECT_EQ(unnamed.combinator, 2u);
}

TEST(CssRuleStore, DeclarationTextsAreTakenWholeAtAnyLength) {
  css_rule* rule = csstest::MakeRule({Element("p")});
  // The text is 70011 characters long, more than a 16-bit length can count, so a length narrowed
  // on the way would show as a cut text.
  const std::string long_text = "color: red;" + std::string(70000, ' ');
  SetCssRuleDeclarations(rule, long_text.data(), uint32_t(long_text.size()));
  ASSERT_NE(rule->declaration_text, nullptr);
  EXPECT_EQ(std::string(rule->declaration_text), long_text);
  SetCssRuleDeclarations(rule, "color: red", 10);
  EXPECT_STREQ(rule->declaration_text, "color: red");
  // The length decides, not the terminator: 9 characters are "margin: 0", and ";junk" stays out.
  // One blank joins the new text to the old.
  AppendCssRuleDeclarations(rule, "margin: 0;junk", 9);
  EXPECT_STREQ(rule->declaration_text, "color: red margin: 0");
  // An append of length 0 or from null changes nothing; not even the joining blank is added.
  AppendCssRuleDeclarations(rule, "x", 0);
  AppendCssRuleDeclarations(rule, nullptr, 4);
  EXPECT_STREQ(rule->declaration_text, "color: red margin: 0");
  AppendCssRuleDeclarations(rule, long_text.data(), uint32_t(long_text.size()));
  EXPECT_EQ(std::string(rule->declaration_text), "color: red margin: 0 " + long_text);
  SetCssRuleDeclarations(rule, "a: b", 4);
  EXPECT_STREQ(rule->declaration_text, "a: b");
  DeleteCssRule(rule);
}

// A result of 0 means that the sheet did not take the rule, so the caller still owns it; File()
// relies on this when it deletes a refused rule. Here the rule is on the stack and needs no
// freeing.
TEST(CssRuleStore, RulesWithoutSelectorAreNotFiled) {
  auto sheet = csstest::NewSheet();
  css_rule bare{};
  EXPECT_EQ(InsertCssRule(sheet.get(), &bare), 0);
  EXPECT_EQ(InsertCssElementRule(sheet.get(), &bare), 0);
  EXPECT_EQ(InsertCssRule(sheet.get(), nullptr), 0);
  EXPECT_EQ(sheet->element_rules, nullptr);
}

// Parse a page first, then find a node in it and match a chain against it. The nodes belong to
// parsed_, so another Parse makes earlier ones invalid.
class CssMatching : public ::testing::Test {
 protected:
  void Parse(const char* html) { parsed_ = testsupport::ParseHtmlText(html); }
  html_node* Find(const char* name, int n = 0) { return csstest::FindElement(parsed_->root, name, n); }
  // The rule lives for one call and is filed in no sheet, so only the match itself is tested.
  int Matches(const std::vector<Simple>& chain, html_node* node, int refuse_id = 0, int refuse_class = 0,
              int pseudo = 0) {
    css_rule* rule = csstest::MakeRule(chain);
    const int result = CssRuleMatchesNode(rule, node, refuse_id, refuse_class, pseudo);
    DeleteCssRule(rule);
    return result;
  }
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
};

TEST_F(CssMatching, AttributeConditionsByType) {
  Parse(
      "<p><a rel=en>1</a><a rel=en-GB>2</a><a rel=english>3</a>"
      "<a class='a b'>4</a><a class='ab b'>5</a><a class=abc>6</a><a id=X title>7</a></p>");
  // "en" matches "en" and "en-GB" but not "english", and an element without the attribute does not
  // match.
  const Simple hyphen{"a", {{"rel", "en", kCssConditionHyphenPrefix}}};
  // In "ab b" the search must go on past the "b" that ends "ab" to reach the word of its own.
  const Simple word{"", {{"class", "b", kCssConditionContainsWord}}};
  // The value "x" matches id=X: matching ignores the case here, although the store files ids by
  // their case.
  const Simple id{"", {{"id", "x", kCssConditionEquals}}};
  const Simple title{"", {{"title", nullptr, kCssConditionPresent}}};
  // A title attribute without a value counts as equal to the empty text.
  const Simple empty_title{"", {{"title", "", kCssConditionEquals}}};
  struct Case {
    Simple selector;
    int a_index;
    int expected;
  } cases[] = {
      {hyphen, 0, 1}, {hyphen, 1, 1}, {hyphen, 2, 0}, {hyphen, 3, 0},
      {word, 3, 1},   {word, 4, 1},   {word, 5, 0},   {word, 0, 0},
      {id, 6, 1},     {id, 5, 0},     {title, 6, 1},  {title, 0, 0},
      {empty_title, 6, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Matches({c.selector}, Find("a", c.a_index)), c.expected) << "a #" << c.a_index;
}

TEST_F(CssMatching, CombinatorsTestParentOrAncestor) {
  Parse("<div><p>direct</p><blockquote><p>nested</p></blockquote></div><p>outside</p>");
  html_node* direct = Find("p", 0);
  html_node* nested = Find("p", 1);
  html_node* outside = Find("p", 2);
  // The combinator stands on the right-hand selector and ties it to the one before. The nested p
  // has a blockquote as its parent, so the child rule fails there while the descendant rule still
  // reaches the div.
  const std::vector<Simple> child{Element("div"), {"p", {}, kCssChild}};
  const std::vector<Simple> descendant{Element("DIV"), {"p", {}, kCssDescendant}};
  EXPECT_EQ(Matches(child, direct), 1);
  EXPECT_EQ(Matches(child, nested), 0);
  EXPECT_EQ(Matches(descendant, direct), 1);
  EXPECT_EQ(Matches(descendant, nested), 1);
  EXPECT_EQ(Matches(descendant, outside), 0);
  EXPECT_EQ(Matches({Element("p")}, csstest::FirstText(direct)), 0);
}

TEST_F(CssMatching, RefuseFlagsPseudoFlagAndEmptySelectors) {
  Parse("<p id=x class=y>t</p>");
  html_node* p = Find("p");
  EXPECT_EQ(Matches({Id("x")}, p), 1);
  // A refuse flag rejects a rule that would otherwise match because it has an id or a class
  // condition; a class rule is untouched by the id flag.
  EXPECT_EQ(Matches({Id("x")}, p, 1, 0), 0);
  EXPECT_EQ(Matches({Class("y")}, p), 1);
  EXPECT_EQ(Matches({Class("y")}, p, 0, 1), 0);
  EXPECT_EQ(Matches({Class("y", "p")}, p, 1, 0), 1);
  const Simple before{"p", {{"before", nullptr, kCssConditionPseudoClass}}};
  EXPECT_EQ(Matches({before}, p), 0);
  // The pseudo flag turns the choice round: a rule with a pseudo condition matches only with it,
  // and a plain rule only without it.
  EXPECT_EQ(Matches({before}, p, 0, 0, 1), 1);
  EXPECT_EQ(Matches({Element("p")}, p, 0, 0, 1), 0);
  // Neither a name nor a condition: nothing is evidence of a match.
  EXPECT_EQ(Matches({Element("")}, p), 0);
  // A rule with no selector at all matches, unlike one whose selector is empty.
  css_rule bare{};
  EXPECT_EQ(CssRuleMatchesNode(&bare, p, 0, 0, 0), 1);
}

TEST(CssText, BlanksAndAtRuleStatements) {
  const std::string text = "@import url(x.css); p{a:b}";
  // Both scanners return an offset into the text: here the "x" at 3, after three blanks, and the
  // length itself when nothing but blanks is left.
  EXPECT_EQ(SkipCssBlanks(0, " \n x", 4), 3u);
  EXPECT_EQ(SkipCssBlanks(0, "  ", 2), 2u);
  // The statement ends just after its semicolon, at offset 19.
  EXPECT_EQ(SkipCssStatement(0, text.data(), uint32_t(text.size())), 19u);
  const std::string media = "@media print { p { color: red } h1 { x: y } } div{}";
  // Inner braces are counted, so the end is the brace that closes @media, not the first one.
  EXPECT_EQ(media.substr(SkipCssStatement(0, media.data(), uint32_t(media.size()))), " div{}");
  const std::string open = "@media print { p {";
  EXPECT_EQ(SkipCssStatement(0, open.data(), uint32_t(open.size())), open.size());
  // A start past the end gives the length, not the start.
  EXPECT_EQ(SkipCssStatement(5, "ab", 2), 2u);
}

}  // namespace

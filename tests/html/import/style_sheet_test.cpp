// The style-sheet reader: which selectors become rules, how blocks are
// filed, what is passed over, and the sheet the reader fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/import/css_lookup.h"
#include "html/import/import_context.h"
#include "html/import/style_sheet.h"
#include "tests/html/import/css_test_rules.h"

namespace {

// Writes one selector without its ancestors. The conditions are printed back to front: .c.d is
// held as .d, .c and so reads as written, while p#a.b is held as #a, .b and comes out as p.b#a.
std::string Part(const css_selector* s) {
  std::string out = s->element ? s->element : "";
  std::vector<std::string> conditions;
  for (const css_condition* c = s->conditions; c; c = c->next)
    conditions.insert(conditions.begin(), std::string(std::string(c->name) == "id" ? "#" : ".") + c->value);
  for (const std::string& c : conditions) out += c;
  if (s->pseudo_conditions) out += std::string(":") + s->pseudo_conditions->name;
  return out;
}

// Every rule of the sheet, list by list: its chain leftmost first, then its
// block in braces.
std::string Describe(const css_stylesheet* sheet) {
  // A missing sheet gets its own text, so it can't be confused with a sheet without rules, which
  // gives an empty string. The fixed order id, class, element explains why "h1, p.x, #y" is
  // expected back as #y, p.x, h1.
  if (!sheet) return "(no sheet)";
  std::string out;
  for (const css_rule* list : {sheet->id_rules, sheet->class_rules, sheet->element_rules}) {
    for (const css_rule* rule = list; rule; rule = rule->next) {
      std::string chain;
      // The chain starts at the innermost selector and leads outwards, so each part is put in
      // front: "b", then "p b", then "div p b".
      for (const css_selector* s = rule->selector; s; s = s->enclosing) chain = Part(s) + (chain.empty() ? "" : " ") + chain;
      out += (out.empty() ? "" : " | ") + chain + "{" + (rule->declaration_text ? rule->declaration_text : "") + "}";
    }
  }
  return out;
}

// Passes no import, so the reader makes the sheet through the pointer, and this function has to
// delete it after describing it.
std::string Read(const std::string& css) {
  css_stylesheet* sheet = nullptr;
  EXPECT_EQ(ParseStyleSheet(nullptr, &sheet, css.data(), uint32_t(css.size())), 0);
  std::string out = Describe(sheet);
  DeleteCssStyleSheet(sheet);
  return out;
}

// A selector the reader does not take is dropped alone: "a, b:hover" keeps a, and i is still read
// after four rejected rules. Blocks for the same selector are joined with a space, and a block
// that is never closed gives no rule.
TEST(StyleSheetReader, SelectorsAndBlocks) {
  struct Case {
    const char* css;
    const char* rules;
  } cases[] = {
      {"h1, p.x, #y {color:red}", "#y{color:red} | p.x{color:red} | h1{color:red}"},
      {"p {a:1} p {b:2}", "p{a:1 b:2}"},
      {"#a{x:1}.b{y:2}p:before{z:3}", "#a{x:1} | .b{y:2} | p:before{z:3}"},
      {"div p b{x:1}", "div p b{x:1}"},
      {"p#a.b {x:1} .c.d{x:2}", "p.b#a{x:1} | .c.d{x:2}"},
      {"a-b{x:1} c_d{x:2} ul>li{x:3} a[href]{x:4} i{x:5}", "i{x:5}"},
      {"a:hover{x:1} a:link{x:2} a, b:hover {x:3}", "a{x:3}"},
      {"/* c } */ @charset \"utf-8\"; @import url(x.css); @font-face{font-family:x} b{x:1}", "b{x:1}"},
      {"<!-- p{x:1} --> b{x:2}", "b{x:2}"},
      {"{lost} p{x:1} } , q{x:2}", "p{x:1} | q{x:2}"},
      {"{ --> p{x:1} q{x:2}", "p{x:1} | q{x:2}"},
      {"p{x:1", ""},
      {"p", ""},
      {"", ""},
      {"   \n\t ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.css), c.rules) << c.css;
}

// A long block is the rule's whole: "p{color:red;...}" never becomes "p{}".
TEST(StyleSheetReader, LongBlocksAreStoredWhole) {
  // The block is 5,020 bytes long, and the second check appends it to a rule that already has a
  // block.
  const std::string big = "color:red;" + std::string(5000, ' ') + "margin:1px";
  EXPECT_EQ(Read("p{" + big + "}"), "p{" + big + "}");
  EXPECT_EQ(Read("p{a:1} p{" + big + "}"), "p{a:1 " + big + "}");
}

// Nothing is cut at 65,535 bytes: a rule behind a long comment is read.
TEST(StyleSheetReader, TextsPastSixteenBitLengthsAreReadWhole) {
  // The text has 70,011 bytes. A 16-bit length would wrap to 4,475, which ends inside the comment,
  // and p would never be seen.
  const std::string css = "/*" + std::string(70000, 'c') + "*/ p{x:1}";
  EXPECT_EQ(Read(css), "p{x:1}");
}

// With no sheet pointer given, the sheet is stored in the import. The rows then look values up on
// real elements, numbered from 0 in document order: both .x blocks answer for the first paragraph,
// and class='y x' satisfies .x.y whatever the order of the names.
TEST(StyleSheetReader, FillsTheImportsSheetAndLookupsSeeRepeatedBlocks) {
  html_import_context import{};
  const std::string css = ".x{color:blue;} .x{font-size:9pt} #i.x{width:7px} .x.y{height:3px}";
  EXPECT_EQ(ParseStyleSheet(&import, nullptr, css.data(), uint32_t(css.size())), 0);
  ASSERT_NE(import.style_sheet, nullptr);
  const auto parsed = testsupport::ParseHtmlText(
      "<div><p class=x>t</p><p id=i class=x>u</p><p id=j>v</p><p class='y x'>w</p>"
      "<p id=i class=z>a</p><p id=i>b</p><p id=i class='z x'>c</p></div>");
  struct Case {
    int p;
    const char* name;
    const char* value;
  } cases[] = {{0, "color", "blue"}, {0, "font-size", "9pt"}, {1, "width", "7px"}, {2, "width", nullptr},
               {3, "height", "3px"}, {0, "height", nullptr},
               // "#i.x" asks for the id and the class together.
               {4, "width", nullptr}, {5, "width", nullptr}, {6, "width", "7px"}};
  for (const Case& c : cases) {
    html_node* p = csstest::FindElement(parsed->root, "p", c.p);
    ASSERT_NE(p, nullptr);
    // Set by the look-up when the returned text belongs to the caller, who must then free it with
    // HtmlFree.
    int32_t owned = 0;
    char* value = GetStyleValue(p, c.name, &owned, import.style_sheet, nullptr);
    EXPECT_EQ(value ? std::string(value) : "(none)", c.value ? c.value : "(none)") << c.p << " " << c.name;
    if (value && owned) HtmlFree(value);
  }
  DeleteCssStyleSheet(import.style_sheet);
}

TEST(StyleSheetReader, EmptyTextStillMakesTheSheetOnce) {
  css_stylesheet* sheet = nullptr;
  EXPECT_EQ(ParseStyleSheet(nullptr, &sheet, "", 0), 0);
  ASSERT_NE(sheet, nullptr);
  css_stylesheet* first = sheet;
  EXPECT_EQ(ParseStyleSheet(nullptr, &sheet, "p{x:1}", 6), 0);
  // A second text is added to the sheet already there. The pointer must stay the same, since a
  // replacement would leave first dangling or leaked.
  EXPECT_EQ(sheet, first);
  EXPECT_EQ(Describe(sheet), "p{x:1}");
  DeleteCssStyleSheet(sheet);
  // With neither an import nor a sheet pointer there is nowhere to put the rules, and the call
  // still reports success.
  EXPECT_EQ(ParseStyleSheet(nullptr, nullptr, "p{x:1}", 6), 0);
}

}  // namespace

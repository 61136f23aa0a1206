// Declaration texts and presentational markup as declarations.
#include "tests/html/parser/tree_fixture.h"

namespace parser_test {
namespace {

using StyleTextTest = ParserTest;

// Runs `body` inside a parser operation (the parser's memory is taken there).
template <typename Body>
void InOperation(Body&& body) {
  // ASSERT_EQ returns from the enclosing function, which has to return void. Keeping it in this
  // helper lets Normalised, which returns a string, use it too. A failed operation is recorded as
  // a fatal failure, but the caller goes on after InOperation returns, so Normalised then gives
  // back whatever `out` holds, at first an empty string.
  ASSERT_EQ(RunHtmlParserOperation(body), 0);
}

// Parses the text and writes it out again, so one comparison covers both the reader and the
// writer. Both results are freed inside the same operation that made them.
std::string Normalised(const char* text) {
  std::string out;
  InOperation([&] {
    style_property* list = ParseStyleText(nullptr, text);
    char* formatted = FormatStyleProperties(list);
    // The assignment copies the characters, so it has to come before HtmlFree. It also needs a
    // terminated, non-null string, even for a text without declarations such as "bold".
    out = formatted;
    HtmlFree(formatted);
    FreeStyleProperties(list);
  });
  return out;
}

// Tells a missing attribute from one without a value by two marker texts, so a test can compare
// either with EXPECT_EQ and never builds a string from a null pointer.
std::string AttributeValue(const html_node* node, const char* name) {
  const html_attribute* attribute = GetNodeAttribute(node, name);
  if (!attribute) return "(none)";
  return attribute->value ? attribute->value : "(no value)";
}

TEST_F(StyleTextTest, ReadingAndWriting) {
  struct Case {
    const char* text;
    // Declarations come out sorted by name, and the first of a repeated name wins: "b: 1; a: 2; b:
    // 3" gives "a: 2; b: 1". A semicolon inside quotes or url() does not end a value, a blank
    // before a semicolon stays with the value, and a piece without a colon is dropped.
    const char* normalised;
  } cases[] = {
      {"font-family: 'a;b'; color: red", "color: red; font-family: 'a;b'"},
      {"color : red ;x:1", "color: red ; x: 1"},
      {"bold", ""},
      {"", ""},
      {"b: 1; a: 2; b: 3", "a: 2; b: 1"},
      {":x; y:", ": x; y: "},
      {"a: \"q;\" ; \n\tb:2", "a: \"q;\" ; b: 2"},
      {"\xC3\xA9: 1; z: 2", "\xC3\xA9: 1; z: 2"},  // a byte of 128 or more sorts first
      {"background: url(data:image/gif;base64,R0l=); color: red", "background: url(data:image/gif;base64,R0l=); color: red"},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalised(c.text), c.normalised) << c.text;
}

TEST_F(StyleTextTest, Merging) {
  InOperation([] {
    // On a clash the first text wins, so color stays red; margin and z-index are taken from
    // whichever text has them, and the result is sorted.
    char* merged = MergeStyleTexts("z-index: 1; color: red", "color: blue; margin: 0");
    EXPECT_STREQ(merged, "color: red; margin: 0; z-index: 1");
    HtmlFree(merged);
  });
}

TEST_F(StyleTextTest, NodeStyles) {
  InOperation([] {
    // A text-align already in the style beats the align attribute, which is removed all the same.
    html_node* p = NewElement("p", {{"style", "text-align: left"}, {"align", "center"}});
    AlignAttributeToStyle(p);
    EXPECT_EQ(AttributeValue(p, "style"), "text-align: left");
    EXPECT_EQ(AttributeValue(p, "align"), "(none)");

    // Without a style of its own the div gets one made from align, with the value in lower case.
    html_node* div = NewElement("div", {{"align", "RIGHT"}});
    AlignAttributeToStyle(div);
    EXPECT_EQ(AttributeValue(div, "style"), "text-align: right");
    EXPECT_STREQ(div->attributes->name, "style");

    html_node* child = NewElement("span", {{"style", "color: red; margin: 1"}});
    html_node* parent = NewElement("span", {{"style", "color: blue"}});
    // The parent's own color is kept, and only the margin it lacks comes over from the child.
    MergeChildStyle(parent, child);
    EXPECT_EQ(AttributeValue(parent, "style"), "color: blue; margin: 1");

    html_node* classed = NewElement("ul", {{"class", "a"}});
    AddClassName(classed, "noindent");
    EXPECT_EQ(AttributeValue(classed, "class"), "a noindent");
    html_node* bare = NewElement("ul");
    AddClassName(bare, "noindent");
    EXPECT_EQ(AttributeValue(bare, "class"), "noindent");
    // The test never links these nodes to each other, so each one is destroyed by itself.
    for (html_node* node : {p, div, child, parent, classed, bare}) DestroyNodeList(node);
  });
}

// A signed digit multiplies by 1.2 or 0.8 per step and cuts off the fraction: "+3" is 172.8, so
// 172%, and "-3" is 51.2, so 51%. An unsigned digit has a fixed percentage, and only the first
// digit counts, so "12" gives the same as "1". A 7 or something that is no digit gives "larger",
// or "smaller" after a minus.
TEST_F(StyleTextTest, FontSizes) {
  struct Case {
    const char* size;
    const char* css;  // null: none
  } cases[] = {
      {"-3", "51%"},  {"+2", "144%"}, {"3", nullptr}, {"big", "larger"}, {"-x", "smaller"}, {"", "larger"},
      {"0", "60%"},   {"1", "70%"},   {"2", "80%"},   {"4", "120%"},     {"5", "150%"},      {"6", "200%"},
      {"12", "70%"},  {"-0", "100%"}, {"-1", "80%"},  {"-2", "64%"},     {"-4", "40%"},      {"-5", "32%"},
      {"-6", "26%"},  {"+0", "100%"}, {"+1", "120%"}, {"+3", "172%"},    {"+4", "207%"},     {"+5", "248%"},
      {"+6", "298%"}, {"7", "larger"}, {"+7", "larger"},
  };
  for (const Case& c : cases) {
    const char* css = FontSizeToCss(c.size);
    if (!c.css) EXPECT_EQ(css, nullptr) << c.size;
    else EXPECT_STREQ(css, c.css) << c.size;
  }
}

TEST_F(StyleTextTest, FontAttributes) {
  InOperation([] {
    html_node* p = NewElement("p");
    // Size 6 on a p turns the element itself into an h1, name and tag together, and no style is
    // added; the div below gets the percentage instead.
    AddFontSizeStyle(p, "6");
    EXPECT_STREQ(p->element, "h1");
    EXPECT_EQ(p->tag, g_tags.h1);
    EXPECT_EQ(AttributeValue(p, "style"), "(none)");
    html_node* div = NewElement("div");
    AddFontSizeStyle(div, "6");
    EXPECT_EQ(AttributeValue(div, "style"), "font-size: 200%");

    // The last of a name in the source decides (the first in the list).
    html_node* font = NewElement("font", {{"size", "1"}, {"face", "Arial"}, {"color", "red"}, {"size", "-3"}});
    html_node* span = NewElement("span");
    AddFontAttributeStyles(span, font->attributes);
    // The order is that of the property names, not of the attributes in the source. The 51%
    // belongs to size "-3", so the size "1" written earlier has no effect.
    EXPECT_EQ(AttributeValue(span, "style"), "color: red; font-family: Arial; font-size: 51%");
    for (html_node* node : {p, div, font, span}) DestroyNodeList(node);
  });
}

// Values longer than a declaration buffer of about a kilobyte are kept whole.
TEST_F(StyleTextTest, LongValuesAreKeptWhole) {
  InOperation([] {
    const std::string face(5000, 'f');
    // Upper-case letters in the align value show that lower-casing reaches the last of the 3000
    // characters.
    const std::string align(3000, 'C');
    html_node* span = NewElement("span");
    AddFontFaceStyle(span, face.c_str());
    AddFontColorStyle(span, face.c_str());
    EXPECT_EQ(AttributeValue(span, "style"), "color: " + face + "; font-family: " + face);
    html_node* div = NewElement("div", {{"align", align.c_str()}});
    AlignAttributeToStyle(div);
    EXPECT_EQ(AttributeValue(div, "style"), "text-align: " + std::string(3000, 'c'));
    DestroyNodeList(span);
    DestroyNodeList(div);
  });
}

}  // namespace
}  // namespace parser_test

// The attribute checks at the end of a start tag: the versions they narrow,
// the reports they give and the repairs they make.
#include <functional>
#include <string>
#include <vector>

#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

using Attributes = std::vector<std::pair<const char*, const char*>>;

// Each row describes one start tag and what CheckElementAttributes must leave behind for it.
// ElementOf builds the node by hand, without parsing any markup, and the Checks test compares the
// lexer's warning count, version mask and markup bits, then the report texts and the repaired
// attributes. Rows that depend on an option or on a doctype set it through prepare, which may be
// null. The tests after the table call single checks directly, where the sum of all checks would
// hide what one of them does.
struct CheckCase {
  const char* label;
  const char* element;
  Attributes attributes;             // in source order
  std::function<void(html_lexer&)> prepare;
  int warnings;
  // A set of version bits that the checks can only shrink by masking. A row that expects 0x1DF
  // says that nothing narrowed the lexer's starting set.
  uint32_t versions;                 // after the checks
  uint32_t markup_bits;
  std::vector<std::string> written;  // report texts, in order
  std::vector<std::pair<const char*, const char*>> attributes_after;  // name, value (null: absent)
};

class AttributeCheckTest : public ParserTest, public ::testing::WithParamInterface<CheckCase> {};

// Builds the node that the lexer would have handed over. The tag is assigned only after the
// element name is set, because the lookup goes by that name. The caller owns the node and frees it
// with DestroyNodeList.
html_node* ElementOf(const CheckCase& c) {
  html_node* node = AllocateNode();
  node->type = StartTag;
  node->element = HtmlStrDup(c.element);
  AssignNodeTag(node);
  for (const auto& [name, value] : c.attributes) {
    html_attribute* record = NewAttributeRecord();
    record->name = HtmlStrDup(name);
    record->value = HtmlStrDup(value);
    record->quote = '"';
    // The lookup is case-sensitive, so "Width" gets no definition here and counts as unknown,
    // although the repeat check takes it for the same name as "width".
    record->definition = LookupAttribute(name);
    // Prepending reverses the list: the last attribute of the row becomes the head. For {alt, src}
    // the node holds src, then alt.
    record->next = node->attributes;
    node->attributes = record;
  }
  return node;
}

TEST_P(AttributeCheckTest, Checks) {
  const CheckCase& c = GetParam();
  g_parser_options.show_warnings = 1;
  MemoryOutput output;
  html_lexer lexer = NewTestLexer();
  lexer.error_output = output.file();
  // Must run before the element is built and checked, since both may depend on the options and the
  // lexer state that it changes.
  if (c.prepare) c.prepare(lexer);
  html_node* node = ElementOf(c);
  CheckElementAttributes(&lexer, node);

  EXPECT_EQ(lexer.warnings, c.warnings);
  EXPECT_EQ(lexer.errors, 0);
  EXPECT_EQ(lexer.versions, c.versions);
  EXPECT_EQ(lexer.markup_bits, c.markup_bits);
  const std::string text = output.Text();
  // The search position moves past each text that is found, so the texts must appear in row order
  // and two equal texts would need two occurrences. After a miss it stays where it was, so the
  // remaining texts still get a fair search. Reports beyond the listed ones show up only in the
  // warning count.
  size_t at = 0;
  for (const std::string& expected : c.written) {
    const size_t found = text.find(expected, at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << expected << "\" in:\n" << text;
    if (found != std::string::npos) at = found + expected.size();
  }
  for (const auto& [name, value] : c.attributes_after) {
    const html_attribute* record = GetNodeAttribute(node, name);
    // A null value in the row means that the attribute must be missing altogether, not that it is
    // present without a value.
    if (!value) {
      EXPECT_EQ(record, nullptr) << name;
    } else {
      // Has to be an ASSERT, as the next line reads through the record.
      ASSERT_NE(record, nullptr) << name;
      EXPECT_STREQ(record->value, value) << name;
    }
  }
  DestroyNodeList(node);
}

// Bit 0x02 stands for HTML 3.2: with it as the doctype's version, a table without a summary gives
// no warning and sets no markup bit.
void Html32Doctype(html_lexer& lexer) { lexer.doctype_version = 0x02; }
// Supplies a text for the missing alt. The row using it still expects the warning and markup bit
// 0x1, so the repair does not silence the report.
void AltText(html_lexer&) { g_parser_options.alt_text = HtmlStrDup("picture"); }
// The fixture leaves this option on, which is why the row without a prepare function expects "x\y"
// to become "x/y".
void NoFixBackslash(html_lexer&) { g_parser_options.fix_backslash = 0; }
void OutputXml(html_lexer&) { g_parser_options.output_xml = 1; }

// Version masks combine by AND. From 0x1DF, an attribute with versions 0x1F leaves 0x1F, and a
// proprietary value with 0x1C0 then leaves 0x1F & 0x1C0 = 0, as in the absmiddle row. Single bits
// can be read off the same way: width on img drops 0x01 (HTML 2.0), and width on td drops 0x04
// (strict), giving 0x1DB. An unknown attribute narrows nothing. Elements with a checker of their
// own can treat an attribute differently from the general check, so valign without a value is
// silent on td but reported on tr.
const CheckCase kCases[] = {
    {"img without alt and src", "img", {}, nullptr, 2, 0x1DF, 0x1,
     {"line 1 column 1 - Warning: <img> lacks \"alt\" attribute\n", "Warning: <img> lacks \"src\" attribute\n"},
     {{"alt", nullptr}}},
    {"img gains the alt text", "img", {{"src", "a.gif"}}, AltText, 1, 0x1F, 0x1, {}, {{"alt", "picture"}}},
    {"img with datafld needs no src", "img", {{"alt", "x"}, {"datafld", "f"}}, nullptr, 0, 0x0, 0, {}, {}},
    {"img width drops HTML 2.0", "img", {{"alt", "x"}, {"src", "s"}, {"width", "3"}}, nullptr, 0, 0x1E, 0, {}, {}},
    {"ismap without usemap", "img", {{"alt", "x"}, {"src", "s"}, {"ismap", nullptr}}, nullptr, 1, 0x1F, 0x8,
     {"Warning: <img> should use client-side image map\n"}, {}},
    // align's own versions (0x1F) narrow first, the proprietary value then leaves none
    {"align absmiddle on img", "img", {{"alt", "x"}, {"src", "s"}, {"align", "absmiddle"}}, nullptr, 1, 0x0, 0,
     {"Warning: <img> proprietary attribute value \"absmiddle\""}, {}},
    {"align left on img", "img", {{"alt", "x"}, {"src", "s"}, {"align", "left"}}, nullptr, 0, 0x1F, 0, {}, {}},
    {"align left on div (general check)", "div", {{"align", "left"}}, nullptr, 0, 0x1F, 0, {}, {}},
    {"align bogus on div", "div", {{"align", "bogus"}}, nullptr, 1, 0x1F, 0,
     {"Warning: <div> unknown attribute value \"bogus\""}, {}},
    {"valign without value", "td", {{"valign", nullptr}}, nullptr, 0, 0x1DF, 0, {}, {}},
    {"valign without value, general check", "tr", {{"valign", nullptr}}, nullptr, 1, 0x1E, 0,
     {"Warning: <tr> attribute \"valign\" lacks value"}, {}},
    {"script in another language gets no type", "script", {{"language", "VBScript"}}, nullptr, 0, 0x1DF, 0, {},
     {{"type", nullptr}}},
    {"script in JavaScript with a version", "script", {{"language", "JavaScript1.2"}}, nullptr, 0, 0x1DF, 0, {},
     {{"type", "text/javascript"}}},
    {"script in JScript", "script", {{"language", "jscript"}}, nullptr, 0, 0x1DF, 0, {}, {{"type", "text/javascript"}}},
    {"script with a language without value", "script", {{"language", nullptr}}, nullptr, 0, 0x1DF, 0, {},
     {{"type", "text/javascript"}}},
    {"script without language", "script", {}, nullptr, 0, 0x1DF, 0, {}, {{"type", "text/javascript"}}},
    {"script with a type keeps it", "script", {{"type", "text/vbscript"}}, nullptr, 0, 0x1DF, 0, {},
     {{"type", "text/vbscript"}}},
    {"link rel StyleSheet gets no type", "link", {{"rel", "StyleSheet"}}, nullptr, 0, 0x1DF, 0, {}, {{"type", nullptr}}},
    {"link rel stylesheet", "link", {{"rel", "stylesheet"}}, nullptr, 1, 0x1DF, 0,
     {"Warning: <link> lacks \"type\" attribute"}, {{"type", "text/css"}}},
    {"style without type", "style", {}, nullptr, 1, 0x1DF, 0, {"Warning: <style> lacks \"type\" attribute"},
     {{"type", "text/css"}}},
    {"table without summary", "table", {}, nullptr, 1, 0x1DF, 0x4, {"Warning: <table> lacks \"summary\" attribute"}, {}},
    {"table without summary under HTML 3.2", "table", {}, Html32Doctype, 0, 0x1DF, 0, {}, {}},
    {"table border in XML output", "table", {{"summary", "s"}, {"border", nullptr}}, OutputXml, 0, 0x1C, 0, {},
     {{"border", "1"}}},
    {"three attributes of one name", "table", {{"summary", "s"}, {"Width", "1"}, {"WIDTH", "2"}, {"width", "3"}},
     // the element check, the table's checker and each attribute's own check
     // (2 each), and the unknown names Width and WIDTH (the lexer would have
     // lower-cased them)
     nullptr, 8, 0x1C, 0, {"repeated attribute \"width\"", "repeated attribute \"WIDTH\""}, {}},
    {"unknown attribute on layer", "layer", {{"bogus", "1"}}, nullptr, 0, 0x1DF, 0, {}, {}},
    {"unknown attribute on p", "p", {{"bogus", "1"}}, nullptr, 1, 0x1DF, 0, {"Warning: unknown attribute \"bogus\""}, {}},
    {"backslashes in href", "a", {{"href", "a\\b\\c"}}, nullptr, 0, 0x1DF, 0, {}, {{"href", "a\\b\\c"}}},
    {"backslashes in a general check", "div", {{"style", "x"}, {"cite", "x\\y"}}, nullptr, 0, 0x1C, 0, {},
     {{"cite", "x/y"}}},
    {"backslashes kept without fix-backslash", "div", {{"cite", "x\\y"}}, NoFixBackslash, 0, 0x1C, 0, {},
     {{"cite", "x\\y"}}},
    {"url without value", "q", {{"cite", nullptr}}, nullptr, 1, 0x1C, 0, {"attribute \"cite\" lacks value"}, {}},
    {"title on a div", "div", {{"title", "t"}}, nullptr, 0, 0x1C, 0, {}, {}},
    {"xml:lang in HTML", "div", {{"xml:lang", "en"}}, nullptr, 1, 0x1DF, 0, {"has XML attribute \"xml:lang\""}, {}},
    {"xml:lang in XML output", "div", {{"xml:lang", "en"}}, OutputXml, 0, 0x1DF, 0, {}, {}},
    {"td width drops strict", "td", {{"width", "10"}}, nullptr, 0, 0x1DB, 0, {}, {}},
    {"area without alt and href", "area", {}, nullptr, 2, 0x1DF, 0x2,
     {"<area> lacks \"alt\" attribute", "<area> lacks \"href\" attribute"}, {}},
    {"caption left", "caption", {{"align", "left"}}, nullptr, 0, 0x18, 0, {}, {}},
    {"caption bottom", "caption", {{"align", "Bottom"}}, nullptr, 0, 0x1E, 0, {}, {}},
    {"caption middle", "caption", {{"align", "middle"}}, nullptr, 1, 0x1DF, 0,
     {"<caption> unknown attribute value \"middle\""}, {}},
    {"hr with src", "hr", {{"src", "x"}, {"bogus", "y"}}, nullptr, 1, 0x1DF, 0,
     {"<hr> proprietary attribute value \"src\""}, {}},
    {"html with xmlns", "html", {{"xmlns", "http://www.w3.org/1999/xhtml"}}, nullptr, 0, 0x1F, 0, {}, {}},
    {"unknown element", "blah", {{"bogus", "1"}}, nullptr, 0, 0x1DF, 0, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AttributeCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so "xml:lang in HTML" becomes "xml_lang_in_HTML". Two labels
                           // that differ only in punctuation would collide.
                           std::string name;
                           // The cast to unsigned char matters because isalnum is undefined for
                           // negative values.
                           for (const char* c = info.param.label; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// Three spellings of one name form three pairs but give two reports, so the check must stop at the
// first match for each occurrence instead of counting pairs.
TEST_F(ParserTest, RepeatedAttributesGiveOneReportPerEarlierOccurrence) {
  html_lexer lexer = NewTestLexer();
  html_node* node = NewElement("div", {{"class", "a"}, {"CLASS", "b"}, {"Class", "c"}});
  CheckRepeatedAttributes(&lexer, node);
  EXPECT_EQ(lexer.warnings, 2);
  DestroyNodeList(node);
}

// Few attributes are compared pair by pair and many through a set of their
// names: either way each earlier occurrence of a name is reported once,
// case aside, and server blocks among them are no names.
TEST_F(ParserTest, RepeatedAttributesAreFoundWhateverTheirNumber) {
  // One block on the stack serves all the records. They are told apart from ordinary attributes by
  // having asp set and no name given.
  html_node block{};
  block.type = AspBlock;
  // With the two repeats added below, 14, 15 and 16 make 16, 17 and 18 named attributes, while 2
  // and 40 lie well to either side. A change to the size at which the method switches should keep
  // values on both sides of it.
  for (int distinct : {2, 14, 15, 16, 40}) {
    html_lexer lexer = NewTestLexer();
    html_node* node = NewElement("div");
    std::vector<std::string> names;
    for (int i = 0; i < distinct; ++i) names.push_back("data-n" + std::to_string(i));
    names.insert(names.begin() + distinct / 2, "");  // a server block
    // data-n0 now occurs three times, case aside, hence two reports at every size. From 11
    // distinct names on, data-n1 and data-n10 are both present, so a comparison by prefix would
    // report too many.
    names.push_back("DATA-N0");
    names.push_back("data-n0");
    for (const std::string& name : names) {
      html_attribute* record = NewAttributeRecord();
      if (name.empty()) record->asp = &block;
      else record->name = HtmlStrDup(name.c_str());
      // Prepending puts the repeats at the head of the list and the first data-n0 at its tail, so
      // a match has to be found across the whole length.
      record->next = node->attributes;
      node->attributes = record;
    }
    CheckRepeatedAttributes(&lexer, node);
    EXPECT_EQ(lexer.warnings, 2) << distinct << " distinct names";
    DestroyNodeList(node);
  }
}

TEST_F(ParserTest, TitleOnAnchorsAndLinksNarrowsToTheStandardVersions) {
  for (const char* element : {"a", "link", "div"}) {
    // A new lexer for each element is needed because narrowing accumulates: after div's 0x1C, no
    // later element could show 0x1F.
    html_lexer lexer = NewTestLexer();
    html_node* node = NewElement(element, {{"title", "t"}});
    EXPECT_EQ(CheckOneAttribute(&lexer, node, node->attributes), g_attrs.title);
    // The same definition narrows differently by element: 0x1DF & 0x1F = 0x1F on a and link, and
    // 0x1DF & 0x1C = 0x1C on div.
    EXPECT_EQ(lexer.versions, std::string(element) == "div" ? 0x1Cu : 0x1Fu) << element;
    DestroyNodeList(node);
  }
}

// Calls the value check alone, so align's own versions do not narrow first. The result is 0x1DF &
// 0x1C0 = 0x1C0, where the full check in the table ends at 0. The mixed-case value shows that
// values are compared without regard to case.
TEST_F(ParserTest, ProprietaryAlignValuesNarrowToTheProprietaryVersions) {
  html_lexer lexer = NewTestLexer();
  html_node* node = NewElement("img", {{"align", "AbsMiddle"}});
  CheckValignAttribute(&lexer, node, node->attributes);
  EXPECT_EQ(lexer.versions, 0x1C0u);
  EXPECT_EQ(lexer.warnings, 1);
  DestroyNodeList(node);
}

TEST_F(ParserTest, TheHtmlElementNotesItsNamespace) {
  html_lexer lexer = NewTestLexer();
  html_node* node = NewElement("html", {{"xmlns", "http://www.w3.org/1999/xhtml"}});
  // The namespace is noted on the lexer as a side effect of the element's check. The table row
  // with the same attribute sees only the version mask.
  CheckElementAttributes(&lexer, node);
  EXPECT_EQ(lexer.declares_xhtml, 1);
  DestroyNodeList(node);
}

TEST_F(ParserTest, ServerBlocksAmongAttributesAreNeitherRepeatedNorUnknown) {
  html_lexer lexer = NewTestLexer();
  html_node* node = NewElement("p");
  html_node block{};
  block.type = AspBlock;
  // Two blocks are needed: a single one could never be mistaken for a repeat. Both records lack a
  // name and a definition, so a check that skipped the asp test would have nothing to compare or
  // look up.
  for (int i = 0; i < 2; ++i) {
    html_attribute* record = NewAttributeRecord();
    record->asp = &block;
    record->next = node->attributes;
    node->attributes = record;
  }
  CheckElementAttributes(&lexer, node);
  EXPECT_EQ(lexer.warnings, 0);
  DestroyNodeList(node);
}

}  // namespace
}  // namespace parser_test

// The options: reconciliation, the reset before a parse, stickiness across
// parses, and option files.
#include <set>
#include <string>

#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

using OptionsTest = ParserTest;

// The words of an import's option text, as a set-up applies them.
void ApplyWords(std::initializer_list<const char*> words) {
  parser_options& o = g_parser_options;
  for (std::string word : words) {
    // Sets both fields, as "indent: auto" does in an option file.
    if (word == "indent") o.indent = o.smart_indent = 1;
    if (word == "xml") o.input_xml = 1;
    if (word == "asxhtml") o.output_xhtml = 1;
    if (word == "omit") o.hide_endtags = 1;
    if (word == "upper") o.uppercase_tags = 1;
    if (word == "errors") o.no_markup = 1;
  }
  // Set for every parse, even with an empty word list, and therefore after the loop.
  o.write_back = 1;
}

// One parse's set-up: reset, words, reconciliation.
void SetUpParse(std::initializer_list<const char*> words) {
  // The order matters. The reset has to come first, or it would clear what the words set; the
  // reconciliation comes last, because it derives further options from them.
  ResetHtmlParser();
  ApplyWords(words);
  ReconcileParserOptions();
}

TEST_F(OptionsTest, Reconciliation) {
  // A wrap of 0 turns into the largest int32_t, so no line reaches the limit; other widths, such
  // as 68, pass through unchanged.
  g_parser_options.wrap = 0;
  ReconcileParserOptions();
  EXPECT_EQ(g_parser_options.wrap, 2147483647);
  g_parser_options.wrap = 68;
  ReconcileParserOptions();
  EXPECT_EQ(g_parser_options.wrap, 68);

  // XHTML output overrules the other two words: uppercase_tags and hide_endtags end at 0 although
  // "upper" and "omit" had set them, while output_xml and quote_ampersand are switched on.
  SetUpParse({"asxhtml", "upper", "omit"});
  EXPECT_EQ(g_parser_options.output_xml, 1);
  EXPECT_EQ(g_parser_options.quote_ampersand, 1);
  EXPECT_EQ(g_parser_options.uppercase_tags, 0);
  EXPECT_EQ(g_parser_options.hide_endtags, 0);
  EXPECT_EQ(g_parser_options.assume_xml_procins, 0);

  // asxhtml sticks: a later parse without it still writes XHTML
  SetUpParse({"upper"});
  EXPECT_EQ(g_parser_options.output_xhtml, 1);
  EXPECT_EQ(g_parser_options.output_xml, 1);
  EXPECT_EQ(g_parser_options.uppercase_tags, 0);

  // Here the input is XML, which sets assume_xml_procins; in the asxhtml set-up above it stayed 0.
  SetUpParse({"xml"});
  EXPECT_EQ(g_parser_options.assume_xml_procins, 1);
  EXPECT_EQ(g_parser_options.output_xml, 1);

  // Each of these brings something else with it: enclose_block_text sets enclose_text,
  // smart_indent sets indent although that was put to 0, and word_2000 declares the tag o:p.
  g_parser_options.enclose_block_text = 1;
  g_parser_options.smart_indent = 1;
  g_parser_options.indent = 0;
  g_parser_options.word_2000 = 1;
  ReconcileParserOptions();
  EXPECT_EQ(g_parser_options.enclose_text, 1);
  EXPECT_EQ(g_parser_options.indent, 1);
  ASSERT_NE(LookupTag("o:p"), nullptr);
  EXPECT_EQ(LookupTag("o:p")->model, 0x140010u);
}

TEST_F(OptionsTest, IndentSticksAcrossParses) {
  SetUpParse({"indent"});
  // The second set-up has no words, so both values can only have survived from the first.
  SetUpParse({});
  EXPECT_EQ(g_parser_options.indent, 1);
  EXPECT_EQ(g_parser_options.smart_indent, 1);
}

// Every option set away from its default: the reset changes exactly the
// per-parse ones.
TEST_F(OptionsTest, TheResetClearsExactlyThePerParseOptions) {
  for (uint32_t i = 0; i < kOptionRowCount; ++i) {
    const html_option& row = kOptionRows[i];
    // The row's parser tells the type behind the untyped variable pointer: these two mean a char*,
    // the others an int32_t. The old text is freed before its pointer is overwritten.
    if (row.parser == ParseStringOption || row.parser == ParseNameOption) {
      char*& text = *static_cast<char**>(row.variable);
      HtmlFree(text);
      text = HtmlStrDup("x");
    } else if (row.variable) {
      *static_cast<int32_t*>(row.variable) = 77;
    }
  }
  g_parser_options.doctype_text = HtmlStrDup("dt");
  g_parser_options.smart_indent = 77;
  ResetHtmlParser();
  // The options the reset must clear, by name. Each other row that has a variable must still hold
  // "x" or 77, so this list has to change together with the reset.
  const std::set<std::string> cleared = {"markup", "write-back", "clean", "uppercase-tags", "hide-endtags",
                                         "output-xml", "input-xml", "error-file"};
  for (uint32_t i = 0; i < kOptionRowCount; ++i) {
    const html_option& row = kOptionRows[i];
    if (!row.variable) continue;
    SCOPED_TRACE(row.name);
    const bool reset = cleared.count(row.name) != 0;
    if (row.parser == ParseStringOption || row.parser == ParseNameOption) {
      const char* text = *static_cast<char**>(row.variable);
      if (reset) EXPECT_EQ(text, nullptr);
      else EXPECT_STREQ(text, "x");
    } else {
      EXPECT_EQ(*static_cast<int32_t*>(row.variable), reset ? 0 : 77);
    }
  }
  EXPECT_STREQ(g_parser_options.doctype_text, "dt");
  EXPECT_EQ(g_parser_options.smart_indent, 77);
  // the shutdown frees the slide-style, doctype and error-file texts, not the others
  ShutdownHtmlParser();
  EXPECT_EQ(g_parser_options.slide_style, nullptr);
  EXPECT_EQ(g_parser_options.doctype_text, nullptr);
  EXPECT_STREQ(g_parser_options.alt_text, "x");
  EXPECT_EQ(g_parser_options.wrap, 77);
}

}  // namespace
}  // namespace parser_test

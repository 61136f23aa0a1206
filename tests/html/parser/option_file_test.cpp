// Option files: each value kind, comments, unknown names, continuation
// lines, and long names and values.
#include <string>

#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

// Feeds option text to ReadOptionFile through an in-memory file and checks the fields of
// g_parser_options and the number of bad values. Read does the feeding and returns how many bad
// values that text added. The options live in a global that Read does not reset, so values carry
// over from one Read to the next within a test; some checks rely on this, and the table test
// restores the defaults before each row.
class OptionFileTest : public ParserTest {
 protected:
  // Reads `text` as an option file; the bad values it counted.
  int32_t Read(const std::string& text) {
    source_ = text;
    // The counter is global and runs on over several reads, so the result is the difference and
    // not the count itself.
    const int32_t before = g_parser_runtime.bad_option_values;
    std::FILE* file = fmemopen(source_.data(), source_.size(), "r");
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(RunHtmlParserOperation([&] { ReadOptionFile(file); }), 0);
    return g_parser_runtime.bad_option_values - before;
  }
  std::string source_;
};

TEST_F(OptionFileTest, ValueKinds) {
  // One row: the option line, the field it should change as a member pointer, the value expected
  // there and the number of bad values.
  struct Case {
    const char* text;
    int32_t parser_options::*field;
    int32_t expected;
    int32_t bad;
  };
  // The option markup is stored inverted, so "no" sets no_markup to 1. A bad value is counted and
  // leaves the field at its default, as tab-size 0 leaves 4. A number too large for the field is
  // not counted as bad: 99999999999999 becomes 2147483647. An unknown doctype word gives mode 1
  // without a count, an empty one gives 1 with a count.
  const Case cases[] = {
      {"markup: no\n", &parser_options::no_markup, 1, 0},
      {"markup: Yes\n", &parser_options::no_markup, 0, 0},
      {"markup: 0\n", &parser_options::no_markup, 1, 1},
      {"show-warnings: 1\n", &parser_options::show_warnings, 1, 0},
      {"quiet: n\n", &parser_options::quiet, 0, 0},
      {"quiet: maybe\n", &parser_options::quiet, 0, 1},
      {"wrap: 72\n", &parser_options::wrap, 72, 0},
      {"wrap:\n", &parser_options::wrap, 0, 1},
      {"wrap: 99999999999999\n", &parser_options::wrap, 2147483647, 0},
      {"tab-size: 8\n", &parser_options::tab_size, 8, 0},
      {"tab-size: 0\n", &parser_options::tab_size, 4, 1},
      {"tab-size: x\n", &parser_options::tab_size, 4, 1},
      {"char-encoding: Latin1\n", &parser_options::char_encoding, 2, 0},
      {"char-encoding: US-ASCII\n", &parser_options::char_encoding, 1, 0},
      {"char-encoding: mac\n", &parser_options::char_encoding, 5, 0},
      {"char-encoding: ebcdic\n", &parser_options::char_encoding, 3, 1},
      {"indent: auto\n", &parser_options::smart_indent, 1, 0},
      {"indent: TRUE\n", &parser_options::smart_indent, 0, 0},
      {"doctype: strict\n", &parser_options::doctype_mode, 2, 0},
      {"doctype: Transitional\n", &parser_options::doctype_mode, 3, 0},
      {"doctype: omit\n", &parser_options::doctype_mode, 0, 0},
      {"doctype: whatever\n", &parser_options::doctype_mode, 1, 0},
      {"doctype:\n", &parser_options::doctype_mode, 1, 1},
      {"add-xml-pi: y\n", &parser_options::add_xml_decl, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this, a rejected value would show what an earlier row had set: "tab-size: 0" would
    // leave 8 from "tab-size: 8" and not the expected 4.
    RestoreDefaultOptions();
    EXPECT_EQ(Read(c.text), c.bad);
    EXPECT_EQ(g_parser_options.*c.field, c.expected);
  }
  RestoreDefaultOptions();
  // The word auto sets two fields; the table row checks only smart_indent.
  Read("indent: auto\n");
  EXPECT_EQ(g_parser_options.indent, 1);
}

TEST_F(OptionFileTest, TextsNamesAndTagLists) {
  // Nothing here counts as bad. The line starting with a slash, the unknown name and the line
  // without a colon are skipped, so wrap stays 68. A line that starts with a space continues the
  // one before it: baz joins the inline tags, and "one" and "two" become one value. A quoted text
  // ends at its closing quote, which drops "trailing", and slide-style keeps only its first word.
  EXPECT_EQ(Read("/ a comment: wrap: 1\n"
                 "unknown-option: 5\n"
                 "wrap 5\n"
                 "alt-text: \"a  b\" trailing\n"
                 "slide-style: fancy  extra\n"
                 "new-inline-tags: foo, BAR\n"
                 "  baz\n"
                 "new-empty-tags: x-empty\n"
                 "doctype: \"-//W3C//DTD HTML 4.01//EN\"\n"
                 "error-file: one\n"
                 " two\n"),
            0);
  EXPECT_EQ(g_parser_options.wrap, 68);
  EXPECT_STREQ(g_parser_options.alt_text, "a  b");
  EXPECT_STREQ(g_parser_options.slide_style, "fancy");
  for (const char* name : {"foo", "bar", "baz"}) {
    ASSERT_NE(LookupTag(name), nullptr) << name;
    EXPECT_EQ(LookupTag(name)->model, 0x140010u) << name;
  }
  // Tag names are stored in lower case and LookupTag compares exactly, so BAR is found as "bar"
  // only.
  EXPECT_EQ(LookupTag("BAR"), nullptr);
  EXPECT_EQ(LookupTag("x-empty")->model, 0x140001u);
  EXPECT_STREQ(g_parser_options.doctype_text, "-//W3C//DTD HTML 4.01//EN");
  EXPECT_EQ(g_parser_options.doctype_mode, kDoctypeUser);
  EXPECT_STREQ(g_parser_options.error_file, "one two");

  // In an unquoted text the leading spaces go and a tab becomes a space, but the two spaces inside
  // stay.
  Read("alt-text:   plain\ttext  here\n");
  EXPECT_STREQ(g_parser_options.alt_text, "plain text  here");
  Read("alt-text: 'single'");
  EXPECT_STREQ(g_parser_options.alt_text, "single");
  // An empty name leaves the earlier value in place.
  Read("slide-style:\n");
  EXPECT_STREQ(g_parser_options.slide_style, "fancy");
}

TEST_F(OptionFileTest, LongValuesAreReadWhole) {
  const std::string long_name(70, 'w');
  // The overlong unknown name is passed over up to its line end, so the wrap line after it is
  // still read.
  EXPECT_EQ(Read(long_name + ": 5\nwrap: 9\n"), 0);
  EXPECT_EQ(g_parser_options.wrap, 9);

  // A name and a tag name are read whole: a longer one is not cut to another.
  Read("slide-style: " + std::string(300, 's') + "\n");
  EXPECT_EQ(std::string(g_parser_options.slide_style), std::string(300, 's'));

  Read("new-blocklevel-tags: " + std::string(2000, 't') + " short\n");
  EXPECT_NE(LookupTag(std::string(2000, 't').c_str()), nullptr);
  // The long name must not have been declared in a shortened form.
  EXPECT_EQ(LookupTag(std::string(1022, 't').c_str()), nullptr);
  EXPECT_NE(LookupTag("short"), nullptr);

  // A text is read whole: nothing of it is left to read as an option line.
  const int32_t wrap = g_parser_options.wrap;
  // The value holds "wrap: 5" on the same line after 8190 letters. If reading stopped there, the
  // rest would look like an option and set wrap to 5.
  Read("alt-text: " + std::string(8190, 'a') + "wrap: 5\n");
  EXPECT_EQ(std::string(g_parser_options.alt_text), std::string(8190, 'a') + "wrap: 5");
  EXPECT_EQ(g_parser_options.wrap, wrap);

  Read("char-encoding: " + std::string(100, 'u') + "\n");
  EXPECT_EQ(g_parser_options.char_encoding, 3);
}

TEST_F(OptionFileTest, LineEndsInEveryForm) {
  // The three lines end with CR LF, with a lone CR and with the end of the data; each must end a
  // value cleanly.
  EXPECT_EQ(Read("wrap: 1\r\ntab-size: 2\rquiet: no"), 0);
  EXPECT_EQ(g_parser_options.wrap, 1);
  EXPECT_EQ(g_parser_options.tab_size, 2);
  EXPECT_EQ(g_parser_options.quiet, 0);
  // Input made only of spaces or empty lines sets nothing and counts nothing as bad, and a null
  // file is accepted.
  EXPECT_EQ(Read(" "), 0);
  EXPECT_EQ(Read("\n\n   \n"), 0);
  ReadOptionFile(nullptr);
}

}  // namespace
}  // namespace parser_test

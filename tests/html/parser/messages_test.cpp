// The report functions: what they count and, with an error output, what
// they write.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

// Gives each test a lexer whose reports go to a buffer in memory, and an img element to report
// about. Tests then compare both the lexer's counters and the exact text, as a report may be
// counted without being written.
class MessagesTest : public ParserTest {
 protected:
  void SetUp() override {
    // The base class prepares the parser's state, so it comes before the lexer and the node are
    // made; TearDown runs the other way round.
    ParserTest::SetUp();
    lexer_ = NewTestLexer();
    lexer_.error_output = output_.file();
    node_ = NewElement("img");
  }
  void TearDown() override {
    DestroyNodeList(node_);
    // The environment belongs to the whole process. Clearing the variable here, and not at the end
    // of the test that sets it, also covers a test that stops at a failed ASSERT.
    unsetenv("TarnoDebug");
    ParserTest::TearDown();
  }
  // Declared before the lexer, which keeps a pointer to its file, so that it is destroyed after
  // it.
  MemoryOutput output_;
  html_lexer lexer_;
  html_node* node_ = nullptr;
};

// One report raises both counters. Its text is written although warnings are not shown, because it
// is an error.
TEST_F(MessagesTest, AMissingEndOfTagIsOneWarningAndOneError) {
  ReportAttributeProblem(&lexer_, node_, nullptr, kMissingEndOfTag);
  EXPECT_EQ(lexer_.warnings, 1);
  EXPECT_EQ(lexer_.errors, 1);
  EXPECT_EQ(output_.Text(), "line 1 column 1 - Error: <img> missing '>' for end of tag\n");
}

// The error counter stays at 7 while the warning counter goes on: eight reports give 7 and 8, nine
// give 7 and 9. So the number of errors is no measure of how many problems there were, and the
// warnings are.
TEST_F(MessagesTest, ErrorsStopAtSeven) {
  for (int i = 0; i < 8; ++i) ReportError(&lexer_, nullptr, nullptr, kErrorMissingQuoteMark);
  EXPECT_EQ(lexer_.errors, 7);
  EXPECT_EQ(lexer_.warnings, 8);
  // A second lexer starts again from zero, as the limit is kept in the lexer and not for the whole
  // process.
  html_lexer other = NewTestLexer();
  for (int i = 0; i < 9; ++i) ReportAttributeProblem(&other, node_, nullptr, kMissingEndOfTag);
  EXPECT_EQ(other.errors, 7);
  EXPECT_EQ(other.warnings, 9);
}

// Counting does not depend on writing: both reports raise the warning counter though the output
// stays empty.
TEST_F(MessagesTest, UnknownElementsAndAttributesWarnOnly) {
  ReportElementProblem(&lexer_, nullptr, node_, kUnknownElement);
  ReportAttributeProblem(&lexer_, node_, "bogus", kUnknownAttribute);
  EXPECT_EQ(lexer_.warnings, 2);
  EXPECT_EQ(lexer_.errors, 0);
  EXPECT_EQ(output_.Text(), "");  // show-warnings is off
}

TEST_F(MessagesTest, OnlyTheFirstElementReportIsWritten) {
  g_parser_options.show_warnings = 1;
  html_node* table = NewElement("table");
  // The first node is the element whose end tag is missing, the second the tag before which it was
  // missed. The second report is counted as well but leaves no line.
  ReportElementProblem(&lexer_, table, node_, kMissingEndTagBefore);
  ReportElementProblem(&lexer_, table, node_, kMissingEndTag);
  EXPECT_EQ(lexer_.warnings, 2);
  EXPECT_EQ(output_.Text(), "line 1 column 1 - Warning: missing </table> before <img>\n");
  DestroyNodeList(table);
}

// Each element report's text as the first report of a run.
TEST_F(MessagesTest, ElementReportTexts) {
  g_parser_options.show_warnings = 1;
  html_node* table = NewElement("table");
  html_node* dir = NewElement("dir");
  html_node* layer = NewElement("layer");
  // These three nodes live on the stack, zeroed by their braces, and must not be given to
  // DestroyNodeList; only the elements made by NewElement are destroyed at the end.
  html_node text{};
  text.type = TextNode;
  html_node doctype{};
  doctype.type = DoctypeNode;
  html_node end_tag{};
  end_tag.type = CloseTag;
  // The field is not const, but the literal behind it must never be written to. That holds here
  // because a report only reads the name.
  end_tag.element = const_cast<char*>("b");
  // Null stands in the place a message doesn't use, and it can change the wording: an unexpected
  // end tag names the surrounding element only if one is given. The kind of element counts too:
  // replacing dir speaks of an obsolete element, replacing table does not.
  struct Case {
    int32_t code;
    html_node* element;
    html_node* node;
    const char* expected;
  };
  const Case cases[] = {
      {kMissingEndTag, table, nullptr, "Warning: missing </table>"},
      {kDiscardingUnexpected, nullptr, &end_tag, "Warning: discarding unexpected </b>"},
      {kNestedEmphasis, nullptr, node_, "Warning: nested emphasis <img>"},
      {kCoerceToEndTag, table, node_, "Warning: replacing unexpected <img> by </table>"},
      {kNotAllowedIn, table, &text, "Warning: plain text isn't allowed in <table> elements"},
      {kMissingStartTag, nullptr, table, "Warning: missing <table>"},
      {kUnexpectedEndTag, table, &end_tag, "Warning: unexpected </b> in <table>"},
      {kUnexpectedEndTag, nullptr, &end_tag, "Warning: unexpected </b>"},
      {kUsingBreakInstead, nullptr, node_, "Warning: using <br> in place of <img>"},
      {kInsertingImplicit, nullptr, table, "Warning: inserting implicit <table>"},
      {kMissingTitle, nullptr, nullptr, "Warning: inserting missing 'title' element"},
      {kCantBeNested, nullptr, node_, "Warning: <img> can't be nested"},
      {kObsoleteElement, dir, table, "Warning: replacing obsolete element <dir> by <table>"},
      {kObsoleteElement, table, dir, "Warning: replacing element <table> by <dir>"},
      {kProprietaryElement, nullptr, layer, "Warning: <layer> is not approved by W3C"},
      {kTrimEmptyElement, table, nullptr, "Warning: trimming empty <table>"},
      {kMissingSlashInEndTag, nullptr, node_, "Warning: <img> is probably intended as </img>"},
      {kShouldNotBeNested, table, nullptr, "Warning: <table> shouldn't be nested"},
      {kNotInsideNoFrames, nullptr, node_, "Warning: <img> not inside 'noframes' element"},
      {kContentAfterBody, nullptr, nullptr, "Warning: content occurs after end of body"},
      {kDoctypeAfterTags, nullptr, &doctype, "Warning: <!DOCTYPE> isn't allowed after elements"},
      {kUnexpectedEndOfFile, table, nullptr, "Warning: unexpected end of file<table>"},
      {kTooManyElements, table, node_, "Warning: too many img elements in <table>"},
      {kMalformedComment, nullptr, nullptr, "Warning: adjacent hyphens within comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    MemoryOutput output;
    // A new lexer for each row is needed because only the first element report of a lexer is
    // written; with a shared one, all rows after the first would find an empty output.
    html_lexer lexer = NewTestLexer();
    lexer.error_output = output.file();
    ReportElementProblem(&lexer, c.element, c.node, c.code);
    EXPECT_EQ(output.Text(), std::string("line 1 column 1 - ") + c.expected + "\n");
    if (c.code == kProprietaryElement) {
      // Compared for equality, so the report may set this one advice bit and no other.
      EXPECT_EQ(lexer.advice_bits, kAdviceLayer);
    }
  }
  MemoryOutput silent;
  html_lexer lexer = NewTestLexer();
  lexer.error_output = silent.file();
  // Warnings are shown and this is the lexer's first report, so the silence comes from the code
  // itself: an unknown element is left to be counted only.
  ReportElementProblem(&lexer, nullptr, node_, kUnknownElement);
  EXPECT_EQ(silent.Text(), "");
  DestroyNodeList(table);
  DestroyNodeList(dir);
  DestroyNodeList(layer);
}

TEST_F(MessagesTest, AttributeCharacterAndEntityTexts) {
  g_parser_options.show_warnings = 1;
  lexer_.line = 3;
  lexer_.column = 7;
  ReportAttributeProblem(&lexer_, node_, "alt", kMissingAttribute);
  ReportCharacterProblem(&lexer_, kIllegalCharacterCode, 147);
  // The entity's name is printed as passed, ampersand included. The report of a bare ampersand has
  // a fixed text and so takes null.
  ReportEntityProblem(&lexer_, kEntityWithoutSemicolon, "&amp");
  ReportEntityProblem(&lexer_, kUnknownEntity, "&zork");
  ReportEntityProblem(&lexer_, kUnescapedAmpersand, nullptr);
  ReportAttributeProblem(&lexer_, node_, nullptr, kUnexpectedQuote);
  EXPECT_EQ(output_.Text(),
            "line 3 column 7 - Warning: <img> lacks \"alt\" attribute\n"
            "line 3 column 7 - Warning: replacing illegal character code 147\n"
            "line 3 column 7 - Warning: entity \"&amp\" doesn't end in ';'\n"
            "line 3 column 7 - Warning: unescaped & or unknown entity \"&zork\"\n"
            "line 3 column 7 - Warning: unescaped & which should be written as &amp;\n"
            "line 3 column 7 - Warning: <img> unexpected or duplicate quote mark\n");
  EXPECT_EQ(lexer_.character_bits, kCharactersReplaced);
  EXPECT_EQ(lexer_.warnings, 6);
}

TEST_F(MessagesTest, EndOfFileReportsTakeThePositionFromTheInput) {
  g_parser_options.show_warnings = 1;
  g_parser_options.gnu_emacs = 1;
  html_input* input = CreateMemoryInputStream("ab\ncd", 0);
  while (ReadInputChar(input) != kEndOfInput) {
  }
  lexer_.input = input;
  // Called without an output, this writes no heading but still remembers the page's name, which
  // the Emacs form puts before the position.
  ReportParseStart(nullptr, "v", "page.html");
  ReportAttributeProblem(&lexer_, node_, nullptr, kEndOfFileInAttributes);
  EXPECT_EQ(output_.Text(), "page.html:2:3: Warning: end of file while parsing attributes\n");
  HtmlFree(input);
}

TEST_F(MessagesTest, ClosingReports) {
  ReportParseStart(output_.file(), "4th August 2000", "inline text");
  lexer_.text = const_cast<char*>("HTML PUBLIC");
  lexer_.buffer_length = 11;
  html_node doctype{};
  doctype.type = DoctypeNode;
  // The doctype is a range in the lexer's text, from the zeroed start up to 11, the length of HTML
  // PUBLIC.
  doctype.end = 11;
  ReportDoctypeAndVersion(output_.file(), &lexer_, "inline text", &doctype);
  lexer_.versions = kVersionProprietary;  // no HTML version left
  // Without a doctype node the line about the given doctype is left out, and only the guess from
  // the content is written.
  ReportDoctypeAndVersion(output_.file(), &lexer_, "inline text", nullptr);
  // Adds nothing to the expected text here, nor does ReportGeneralInfo below.
  ReportWarningCount(output_.file());
  ReportDocumentErrors(output_.file());
  ReportGeneralInfo();
  EXPECT_EQ(output_.Text(),
            "\nHTMLGlean (vers 4th August 2000) Parsing \"inline text\"\n"
            "\ninline text: Doctype given is \"HTML PUBLIC\""
            "\ninline text: Document content looks like HTML 2.0\n"
            "\ninline text: Document content looks like HTML proprietary\n"
            "This document has errors that must be fixed before loading.\n");
  // Takes the borrowed literal out of the lexer again, which doesn't own it.
  lexer_.text = nullptr;
  ReportDocumentErrors(nullptr);  // nothing happens without an output
}

// The input name a parse start remembers is the caller's text, which ends
// with that parse: the next parse's positions do not read it.
TEST_F(MessagesTest, AResetForgetsTheInputNameOfTheParseBefore) {
  char* name = strdup("earlier.html");
  ReportParseStart(nullptr, "4th August 2000", name);
  // Freed on purpose before the reset: if the name were still used afterwards, the report would
  // read released memory. The expected line starts with a colon, as the name is now empty.
  std::free(name);
  ResetHtmlParser();
  g_parser_options.gnu_emacs = 1;
  g_parser_options.show_warnings = 1;
  ReportEntityProblem(&lexer_, kUnescapedAmpersand, nullptr);
  EXPECT_EQ(output_.Text(), ":1:1: Warning: unescaped & which should be written as &amp;\n");
}

// The same lexer is summarised twice, and only the debug level differs. All five advice bits are
// set, so at level 3 the whole text must appear.
TEST_F(MessagesTest, ParseSummaryOnlyFromDebugLevelThree) {
  lexer_.advice_bits = kAdviceSpacer | kAdviceLayer | kAdviceFont | kAdviceNobr | kAdviceColours;
  setenv("TarnoDebug", "2", 1);
  ReportParseSummary(&lexer_);
  EXPECT_EQ(output_.Text(), "");
  setenv("TarnoDebug", "3", 1);
  ReportParseSummary(&lexer_);
  const std::string text = output_.Text();
  // The order of the paragraphs is fixed by the summary, not by the order in which the bits are
  // named above: layers come before white space.
  const char* starts[] = {"The Cascading Style Sheets (CSS) Positioning mechanism\n",
                          "You are recommended to use CSS for controlling white\n",
                          "You are recommended to use CSS to specify the font and\n",
                          "You are recommended to use CSS to control line wrapping.\n",
                          "You are recommended to use CSS to specify page and link colors\n"};
  size_t at = 0;
  for (const char* start : starts) {
    const size_t found = text.find(start);
    ASSERT_NE(found, std::string::npos) << start;
    // Each search starts from the beginning, so a paragraph in the wrong place is found before the
    // previous one and fails here.
    EXPECT_GE(found, at) << start;
    at = found;
  }
  EXPECT_NE(text.find("the size of HTML files and make them easier maintain\n"), std::string::npos);
  const std::string last = "page and link colors\n";
  // Must hold before the subtraction below, which is unsigned and would wrap to a huge position if
  // the text were shorter.
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

// The result is the number of digits without the closing NUL. Zero still gives one digit, and the
// largest 32-bit value needs 10 digits plus the NUL, which fits the 16 bytes.
TEST_F(MessagesTest, FormatDecimal) {
  char buffer[16];
  EXPECT_EQ(FormatDecimal(0, buffer), 1);
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(FormatDecimal(147, buffer), 3);
  EXPECT_STREQ(buffer, "147");
  EXPECT_EQ(FormatDecimal(2147483647, buffer), 10);
  EXPECT_STREQ(buffer, "2147483647");
}

TEST_F(MessagesTest, MessagesNoOperationCalls) {
  // These messages take no lexer, so they write to the output kept in the runtime.
  g_parser_runtime.error_output = output_.file();
  ReportCannotOpen("a.html");
  ReportCannotOpenFile("prog", "b.html");
  ReportNoBodyForSlides();
  ReportSlideCount(3);
  ReportUnknownOption('q');
  CountBadOptionValue();
  // This call only counts; no line for it appears in the text below.
  EXPECT_EQ(g_parser_runtime.bad_option_values, 1);
  EXPECT_EQ(output_.Text(),
            "Can't open \"a.html\"\nprog: can't open file \"b.html\"\n"
            "Can't create slides - document is missing a body element.\n3 Slides found\n"
            "unrecognized option -q use -help to list options\n");
  // The runtime outlives the test's buffer, so its pointer must not be left behind for the next
  // test.
  g_parser_runtime.error_output = nullptr;
}

}  // namespace
}  // namespace parser_test

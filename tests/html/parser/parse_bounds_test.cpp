// What a parse may cost: a failed allocation anywhere abandons it cleanly,
// deep nesting uses no stack, and what it builds stays bounded by its input.
#include <string>

#include "tests/html/parser/tree_fixture.h"

namespace parser_test {
namespace {

using ParseBoundsTest = TreeTest;

constexpr const char* kSmallPage =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<html><head><title>A page</title><style>p { color: red }</style></head>\n"
    "<body bgcolor=white><h1 align=center>Heading &amp; more</h1>\n"
    "<p class=a>Hello <b>bold <i>both</p><p>again</b> text<br>\n"
    "<table border=1><tr><td>a<td>b</tr>x<tr><th>c</table>\n"
    "<ul><li>one<li>two</ul><dl><dt>t<dd>d</dl><pre>\n pre  text</pre>\n"
    "<form><select><option>o</select><textarea> t </textarea></form>\n"
    "<!-- a comment --><p <% server %>>end&nbsp;</body></html>";

std::string Repeat(const std::string& piece, int count) {
  std::string out;
  out.reserve(piece.size() * size_t(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

TEST_F(ParseBoundsTest, AFailedAllocationAnywhereAbandonsTheParse) {
  const std::string reference = testsupport::DumpHtmlTree(*testsupport::ParseHtmlText(kSmallPage));
  int failures = 0;
  for (int64_t at = 0;; ++at) {
    ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
    const size_t log_before = LogText().size();
    HtmlFailAllocationAfter(at);
    const auto parsed = testsupport::ParseHtmlText(kSmallPage);
    HtmlFailAllocationAfter(-1);
    if (parsed->status == 0) {
      EXPECT_EQ(testsupport::DumpHtmlTree(*parsed), reference);
      break;
    }
    ++failures;
    SCOPED_TRACE(at);
    ASSERT_EQ(parsed->status, kStatusBadInput);
    EXPECT_EQ(parsed->root, nullptr);
    EXPECT_NE(LogText().find("Fatal error: Out of memory!", log_before), std::string::npos);
    // The parser was shut down and nothing of the parse is left.
    EXPECT_EQ(g_parser_runtime.initialised, 0);
    EXPECT_EQ(HtmlLiveBlockCount(), 0u);
    const auto next = testsupport::ParseHtmlText(kSmallPage);
    ASSERT_EQ(next->status, 0);
    EXPECT_EQ(testsupport::DumpHtmlTree(*next), reference);
  }
  EXPECT_GT(failures, 100);
}

// Nesting costs heap, not stack: each of these gives a tree (or the status
// of tables nested too deep) that holds together.
struct NestingCase {
  const char* name;
  std::string (*html)();
  plat::STATUS status;
  bool xml = false;
};

const NestingCase kNestingCases[] = {
    {"b", [] { return Repeat("<b>", 100000) + "x"; }, 0},
    {"div", [] { return Repeat("<div>", 100000) + "x"; }, 0},
    {"li", [] { return Repeat("<li>", 100000) + "x"; }, 0},
    {"font", [] { return Repeat("<font size=2>", 100000) + "x"; }, 0},
    {"table", [] { return Repeat("<table><tr><td>", 10000) + "x"; }, kStatusTablesTooDeep},
    {"ul", [] { return Repeat("<ul><li>", 20000) + "x"; }, 0},
    {"closed div", [] { return Repeat("<div>", 20000) + "x" + Repeat("</div>", 20000); }, 0},
    {"xml", [] { return Repeat("<a>", 100000) + "x" + Repeat("</a>", 100000); }, 0, true},
};

class DeepNestingTest : public TreeTest, public ::testing::WithParamInterface<NestingCase> {};

TEST_P(DeepNestingTest, GivesATree) {
  const NestingCase& c = GetParam();
  testsupport::HtmlParseSettings settings;
  settings.xml = c.xml;
  const auto parsed = testsupport::ParseHtmlText(c.html(), settings);
  EXPECT_EQ(parsed->status, c.status);
  ASSERT_NE(parsed->root, nullptr);
  if (c.xml) {
    EXPECT_EQ(VerifyTreeLinks(parsed->root), 1);
    EXPECT_EQ(parsed->lexer->errors, 0);
  } else {
    EXPECT_EQ(testsupport::CheckImportTree(parsed->root), "");
  }
}

void CleanAndFontTags() {
  g_parser_options.clean = 1;
  g_parser_options.drop_font_tags = 1;
  g_parser_options.logical_emphasis = 1;
  g_parser_options.word_2000 = 1;
  // Indentation grows with the depth: at 2 blanks a level, 100,000 levels
  // would print some 10 GB of blanks.
  g_parser_options.indent_spaces = 0;
}

// The clean-up passes and both printers walk such trees without recursion.
TEST_P(DeepNestingTest, GoesThroughThePassesAndBothPrinters) {
  const NestingCase& c = GetParam();
  testsupport::HtmlParseSettings settings;
  settings.xml = c.xml;
  settings.passes = kImportMemoryText;
  settings.adjust = CleanAndFontTags;
  const auto parsed = testsupport::ParseHtmlText(c.html(), settings);
  ASSERT_NE(parsed->root, nullptr);
  EXPECT_EQ(VerifyTreeLinks(parsed->root), 1);
  for (bool xml : {true, false}) {
    MemoryOutput output;
    html_output out{};
    InitFileOutputStream(&out, output.file(), kEncodingUtf8);
    EXPECT_EQ(RunHtmlParserOperation([&] {
                if (xml) PrintNodeAsXml(&out, 0, 0, parsed->lexer, parsed->root);
                else PrintNodeAsHtml(&out, 0, 0, parsed->lexer, parsed->root);
                EndOutputLineIfAny(&out, 0);
              }),
              0);
    EXPECT_NE(output.Text().find('x'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Elements, DeepNestingTest, ::testing::ValuesIn(kNestingCases),
                         [](const ::testing::TestParamInfo<NestingCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

// Each block reopens the inline elements left open; past a multiple of the
// input the parse ends with 257 instead of building N times M copies.
TEST_F(ParseBoundsTest, ReopenedInlineElementsAreBounded) {
  const size_t blocks_before = HtmlLiveBlockCount();
  {
    const std::string html = Repeat("<font color=red>", 1000) + Repeat("<p>x", 1000);
    const size_t log_before = LogText().size();
    const auto parsed = testsupport::ParseHtmlText(html);
    EXPECT_EQ(parsed->status, kStatusBadInput);
    EXPECT_NE(LogText().find("Fatal error: Too many inline elements to reopen!", log_before), std::string::npos);
    EXPECT_EQ(HtmlLiveBlockCount(), 0u);
  }
  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  EXPECT_EQ(HtmlLiveBlockCount(), blocks_before);
  // A few open elements over many paragraphs are reopened in each.
  const auto parsed = testsupport::ParseHtmlText("<b><i>" + Repeat("<p>x", 2000));
  EXPECT_EQ(parsed->status, 0);
  EXPECT_EQ(testsupport::CheckImportTree(parsed->root), "");
}

// Time is for the benchmark; here what grows with the input is counted.
TEST_F(ParseBoundsTest, ManyUnclosedInlineElementsStayLinear) {
  for (int count : {1000, 10000}) {
    SCOPED_TRACE(count);
    const std::string html = Repeat("<i>x<b>y<font>z", count);
    const uint64_t nodes_before = HtmlNodesMade();
    HtmlResetPeakBytes();
    const uint64_t bytes_before = HtmlLiveBytes();
    const auto parsed = testsupport::ParseHtmlText(html);
    EXPECT_EQ(parsed->status, 0);
    EXPECT_LE(HtmlNodesMade() - nodes_before, 2 * html.size());
    EXPECT_LE(HtmlPeakBytes() - bytes_before, 256 * html.size());
  }
}

}  // namespace
}  // namespace parser_test

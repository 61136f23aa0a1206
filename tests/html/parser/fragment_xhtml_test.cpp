// HTML fragments printed back as XHTML: what a fragment becomes, that the
// caller's parser options stay as they were, and a refusal while the parser
// is busy.
#include <string>

#include <gtest/gtest.h>

#include "html/parser/parser.h"

namespace {

// The printed fragment without the line ends it closes with.
std::string Xhtml(const std::string& html) {
  std::string out;
  EXPECT_TRUE(HtmlFragmentAsXhtml(html, out)) << html;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(FragmentXhtml, FragmentsComeBackWellFormed) {
  const struct {
    std::string html, xhtml;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"<B>a</B><I>b</I>", "<b>a</b><i>b</i>"},
      {"a<BR>", "a<br />"},  // no break added after the fragment's last
      {"<TD>x</TD></TR>y", "y<table><tr><td>x</td></tr></table>"},  // as HTML readers take it
      {"\xC3\xA9&eacute;&nbsp;", "&#233;&#233;&#160;"},  // a blank at the end is kept
      {"a&nbsp;<b>b</b>&nbsp;&nbsp;", "a&#160;<b>b</b>&#160;&#160;"},
      {"<script>a<b</script>", "<script type=\"text/javascript\">//<![CDATA[\na<b\n//]]></script>"},
      {"<body class=x>in</body>", "in"},
  };
  for (const auto& k : cases) EXPECT_EQ(Xhtml(k.html), k.xhtml) << k.html;
}

// A comment, CDATA section or marked section cannot carry a reference as a
// character, but its text must still come out in ASCII: a letter beyond it
// goes out as the reference's text, never as a byte of the wrong encoding.
TEST(FragmentXhtml, CommentsComeBackInAscii) {
  const struct {
    std::string html, xhtml;
  } cases[] = {
      {"w<!-- caf\xC3\xA9 \xE2\x82\xAC -->x", "w<!-- caf&#233; &#8364; -->x"},
      {"a<!-- \xB6", "a<!-- &#182;-->"},  // a stray byte in a comment left open
      {"w<!--[if x]>\xC3\xA9<![endif]-->y", "w<!--[if x]>&#233;<![endif]-->y"},
  };
  for (const auto& k : cases) EXPECT_EQ(Xhtml(k.html), k.xhtml) << k.html;
}

TEST(FragmentXhtml, TheCallersOptionsStay) {
  const parser_options before = g_parser_options;
  g_parser_options.wrap = 40;
  g_parser_options.output_xhtml = 0;
  (void)Xhtml("<p>x</p>");
  EXPECT_EQ(g_parser_options.wrap, 40);
  EXPECT_EQ(g_parser_options.output_xhtml, 0);
  g_parser_options = before;
}

TEST(FragmentXhtml, RefusedWhileTheParserIsBusy) {
  bool served = true;
  std::string out = "old";
  ASSERT_EQ(RunHtmlParserOperation([&] { served = HtmlFragmentAsXhtml("<b>x</b>", out); }), 0);
  EXPECT_FALSE(served);
  EXPECT_EQ(out, "");
}

}  // namespace

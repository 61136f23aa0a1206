// HTML fragments printed back as XHTML: what a fragment becomes, that the
// caller's parser options stay as they were, and a refusal while the parser
// is busy.
#include <string>
#include <vector>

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
      // A section's end mark in the text is split across two sections.
      {"<script>]]><</script>", "<script type=\"text/javascript\">//<![CDATA[\n]]]]><![CDATA[><\n//]]></script>"},
      {"<script>a]]>b</script>", "<script type=\"text/javascript\">//<![CDATA[\na]]]]><![CDATA[>b\n//]]></script>"},
      // What looks like a script's start tag in a comment or an instruction
      // is none.
      {"a<!--<script>--><script>b</script>", "a<!--<script>--><script type=\"text/javascript\">b</script>"},
      {"a<?x <script b?><script>c</script>", "a<?x <script b?><script type=\"text/javascript\">c</script>"},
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

// A comment that the fragment leaves open is closed; a hyphen it ends with
// would stand before the closing hyphens, which XML does not allow.
TEST(FragmentXhtml, CommentsLeftOpenComeBackWellFormed) {
  const struct {
    std::string html, xhtml;
  } cases[] = {
      {"a<!-- b", "a<!-- b-->"},
      {"a<!-- b-", "a<!-- b=-->"},
      {"a<!-- b-\x06", "a<!-- b=-->"},  // a control character is no character of the print
  };
  for (const auto& k : cases) EXPECT_EQ(Xhtml(k.html), k.xhtml) << k.html;
}

// A fragment that ends inside a start tag keeps the attributes it gave and
// nothing more.
TEST(FragmentXhtml, StartTagsLeftOpenKeepTheirAttributes) {
  const struct {
    std::string html, xhtml;
  } cases[] = {
      {"<a href=\"x\" ", "<a href=\"x\"></a>"},
      {"<a x", "<a x=\"x\"></a>"},  // a name without a value, cut by the end
      {"<a x Y", "<a x=\"x\" y=\"y\"></a>"},
      {"<b>t<br ", "<b>t<br /></b>"},
      {"<a href=\"x", "<a href=\"x\"></a>"},
      {"<a name=x", "<a id=\"x\" name=\"x\"></a>"},  // a value the id is given too
  };
  for (const auto& k : cases) EXPECT_EQ(Xhtml(k.html), k.xhtml) << k.html;
}

// What the fragment holds comes back whole, whatever word marks its end
// while it is printed.
TEST(FragmentXhtml, WordsLikeTheEndMarkStay) {
  const struct {
    std::string html, xhtml;
  } cases[] = {
      {"zqFragmentEnd0qz<", "zqFragmentEnd0qz"},
      {"><?zqFragmentEnd0qz><", "&gt;<?zqFragmentEnd0qz?>"},
      {"<b title=\"zqfragmentend0qz\">zqFragmentEnd0qz1 x<", "<b title=\"zqfragmentend0qz\">zqFragmentEnd0qz1 x</b>"},
      // Spelled by references, or by texts an element dropped stood between,
      // where the fragment's end takes the word put after it as markup.
      {"&#122;qFragmentEnd0qz<", "zqFragmentEnd0qz"},
      {"<p title=\"&#122;qFragmentEnd0qz\">x<?y", "\n  <p title=\"zqFragmentEnd0qz\">x</p>"},
      {"zqFrag<b></b>mentEnd0qz</", "zqFragmentEnd0qz"},
      {"<a title=\"&#122;qFragmentEnd0qz\" x", "<a title=\"zqFragmentEnd0qz\" x=\"x\"></a>"},
      // Spelled in a cell, where the word put after the fragment goes in
      // front of the table.
      {"<table><tr><td>&#122;qFragmentEnd0qz</td></tr>", "<table><tr><td>zqFragmentEnd0qz</td></tr></table>"},
  };
  for (const auto& k : cases) EXPECT_EQ(Xhtml(k.html), k.xhtml) << k.html;
}

// XML has no marked section but the CDATA section: one comes back as the
// comment an HTML reader takes it for, its hyphens mended.
TEST(FragmentXhtml, MarkedSectionsComeBackAsComments) {
  const struct {
    std::string html, xhtml;
  } cases[] = {
      {"a<![ %x; [b<c]]>d", "a<!--[ %x; [b<c]]-->d"},
      {"<svg><![<![vg<>![C<>)[Ca]]>", "<!--[<![vg<>![C<>)[Ca]]-->"},
      {"<p>a<![if x--]>b</p>", "<p>a<!--[if x-=]-->b</p>"},
      {"<svg><![CDATA[a<b]]></svg>", "<![CDATA[a<b]]>"},
  };
  for (const auto& k : cases) EXPECT_EQ(Xhtml(k.html), k.xhtml) << k.html;
}

// Server code is no XML: it comes back as the comment it is kept in where
// it stands as content, as text in an attribute's value, and is left out
// among a tag's attributes.
TEST(FragmentXhtml, ServerCodeComesBackAsXml) {
  const struct {
    std::string html, xhtml;
  } cases[] = {
      {"X<%a%>", "X<!--%a%-->"},
      {"X<#a#>", "X<!--#a#-->"},
      {"X<%a--b-%>y", "X<!--%a-=b-%-->y"},
      {"X<#-#>", "X<!--#-#-->"},
      {"X<?php echo 1; ?>", "X<?php echo 1; ?>"},  // an instruction as it stands
      // An anchor whose attributes are all server code goes as one without
      // attributes does: its content stands in its place. Here the block
      // runs to the end, and the anchor holds nothing.
      {"<a <%b%>>y</a>", "y"},
      {"<a <?ef=\"x\">y</a>", ""},
      {"<a <?ef=\"x\"?> title=t>y</a>", "<a title=\"t\">y</a>"},
      {"<p title=\"<%= a & b %>\">x</p>", "<p title=\"&lt;%= a &amp; b %&gt;\">x</p>"},  // a value is text
      {"<a href=x <% if (a) %> title=t>y</a>", "<a href=\"x\" title=\"t\">y</a>"},
  };
  for (const auto& k : cases) EXPECT_EQ(Xhtml(k.html), k.xhtml) << k.html;
}

// HTML 4 markup as documents hold it comes back as XHTML 5 readers take
// it: presentational attributes and elements as CSS, head elements and
// attributes without a CSS form dropped, URLs as URIs.
TEST(FragmentXhtml, Html4MarkupComesBackAsXhtml5) {
  const struct {
    std::string html;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"<TABLE BORDER=2 CELLSPACING=3 CELLPADDING=4 BGCOLOR=#FFFFCC ALIGN=center WIDTH=\"100%\"><TR VALIGN=TOP>"
       "<TD NOWRAP WIDTH=120 ALIGN=right BACKGROUND=bg.gif>x</TD></TR></TABLE>",
       {"border=\"1\"", "border-width: 2px", "border-spacing: 3px", "padding: 4px", "background-color: #FFFFCC",
        "margin-left: auto", "width: 100%", "vertical-align: top", "white-space: nowrap", "width: 120px",
        "text-align: right", ">x</td>"},
       {"cellspacing", "cellpadding", "bgcolor", "align=", "valign", "nowrap=", "width=", "border=\"2\"", "bg.gif"}},
      {"<TABLE BORDER=0><TR><TD>x</TD></TR></TABLE>", {"<table>"}, {"border"}},
      {"<FONT FACE=Arial SIZE=2 COLOR=red>x</FONT>", {"<span", "font-family: Arial", "color: red", "font-size", ">x</span>"},
       {"<font", "face=", "size="}},
      {"<CENTER>x</CENTER>", {"<div", "text-align: center"}, {"<center"}},
      {"<STRIKE>a</STRIKE><TT>b</TT><BIG>c</BIG>", {"line-through", "monospace", "larger"}, {"<strike", "<tt", "<big"}},
      {"<STYLE>p{color:red}</STYLE><META NAME=a CONTENT=b><LINK REL=stylesheet HREF=x.css>text",
       {"text"}, {"<style", "<meta", "<link", "color:red"}},
      {"<IMG SRC=\"a b.gif\" WIDTH=\"50%\" HEIGHT=10 BORDER=0 ALIGN=left HSPACE=4 NAME=pic>",
       {"src=\"a%20b.gif\"", "height=\"10\"", "width: 50%", "border-style: none", "float: left", "margin-left: 4px"},
       {"width=", "border=", "align=", "hspace", "name="}},
      {"<A HREF=\"javascript:go( 'x y' )\" NAME=n>Go</A>", {"href=\"javascript:go(%20'x%20y'%20)\"", "name=\"n\""}, {}},
      {"<HR NOSHADE SIZE=1>", {"height: 1px"}, {"noshade", "size="}},
      {"<UL TYPE=square><LI>x</UL>", {"list-style-type: square"}, {"type="}},
      {"a<BR CLEAR=all>b", {"clear: both"}, {"clear="}},
      // A value a reader does not know aligns nothing: it gives no style.
      {"<TABLE><TR><TD VALIGN=x>a<TD VALIGN=Bottom>b</TABLE>", {"<td>a</td>", "vertical-align: bottom"},
       {"vertical-align: x", "valign"}},
      {"a<BR CLEAR=x>b", {"a<br />b"}, {"clear"}},
      // A colour is one a reader takes, or none.
      {"<TABLE><TR><TD BGCOLOR=FFFFCC>a<TD BGCOLOR=lightBlue>b<TD BGCOLOR=\"red; top: 0\">c<TD BGCOLOR=#12>d</TABLE>",
       {"background-color: #FFFFCC", "background-color: lightBlue", "<td>c</td>", "<td>d</td>"},
       {"red", "top", "#12", "bgcolor"}},
      // Nor does one the fragment's end leaves open, nor what marks that end.
      {"<td valign=", {"<td>"}, {"vertical-align", "valign", "fragmentend"}},
      {"a<br clear=", {"a<br />"}, {"clear", "fragmentend"}},
      {"<td bgcolor=", {"<td>"}, {"background", "bgcolor", "fragmentend"}},
      {"<SCRIPT LANGUAGE=JavaScript>f()</SCRIPT>", {"<script"}, {"language"}},
      // An applet goes; what it shows without its program stays, and an
      // object keeps its parameters.
      {"<APPLET CODE=A.class WIDTH=9 HEIGHT=9><PARAM NAME=p VALUE=v><B>Shown without Java</B></APPLET>after"
       "<OBJECT DATA=x.svg><PARAM NAME=q VALUE=w></OBJECT>",
       {"<b>Shown without Java</b>after", "<param name=\"q\""}, {"applet", "A.class", "name=\"p\""}},
  };
  for (const auto& k : cases) {
    const std::string out = Xhtml(k.html);
    for (const std::string& p : k.present) EXPECT_NE(out.find(p), std::string::npos) << p << "\n" << out;
    for (const std::string& a : k.absent) EXPECT_EQ(out.find(a), std::string::npos) << a << "\n" << out;
  }
}

TEST(FragmentXhtml, ScriptsAreFoundAndPicturesGoAsTheCheckSays) {
  const struct {
    std::string html;
    bool scripted;
  } cases[] = {
      {"<b>x</b>", false},
      {"<A HREF=x ONCLICK=\"f()\">x</A>", true},
      {"<SCRIPT>f()</SCRIPT>", true},
  };
  for (const auto& k : cases) {
    std::string out;
    xhtml5_findings found;
    ASSERT_TRUE(HtmlFragmentAsXhtml(k.html, out, {}, &found));
    EXPECT_EQ(found.scripted, k.scripted) << k.html;
  }
  std::string out;
  const PictureSourceCheck check = [](const std::string& source) {
    return source == "x.gif" ? std::string("pics/x.gif") : std::string();
  };
  ASSERT_TRUE(HtmlFragmentAsXhtml("<IMG SRC=gone.gif ALT=g>a<IMG SRC=x.gif>", out, check));
  EXPECT_EQ(out.find("gone.gif"), std::string::npos) << out;
  EXPECT_NE(out.find("<img src=\"pics/x.gif\""), std::string::npos) << out;
}

// A link whose target the check refuses keeps its text and is no link; the
// others keep their targets.
TEST(FragmentXhtml, RefusedLinkTargetsAreLeftOut) {
  const LinkTargetCheck check = [](const std::string& target) { return target != "gone.html"; };
  std::string out;
  ASSERT_TRUE(HtmlFragmentAsXhtml("<TD><A HREF=gone.html>Gone</A> <A HREF=#here>Here</A>", out, {}, nullptr, check));
  EXPECT_EQ(out.find("gone.html"), std::string::npos) << out;
  EXPECT_NE(out.find("<a>Gone</a>"), std::string::npos) << out;
  EXPECT_NE(out.find("<a href=\"#here\">Here</a>"), std::string::npos) << out;
}

TEST(FragmentXhtml, UrlsAreWrittenAsUris) {
  const struct {
    std::string url, uri;
  } cases[] = {
      {"a b.gif", "a%20b.gif"},         {"x%41y", "x%41y"},       {"100%", "100%25"},
      {"a#b#c", "a#b%23c"},             {"caf\xC3\xA9", "caf%C3%A9"}, {"q?a=1&b=2", "q?a=1&b=2"},
      {"javascript:f(\"a\")", "javascript:f(%22a%22)"},
  };
  for (const auto& k : cases) EXPECT_EQ(UrlAsUri(k.url), k.uri) << k.url;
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

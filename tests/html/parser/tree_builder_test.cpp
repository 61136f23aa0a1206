// The HTML tree builders: small documents, the trees they give and the
// codes they report.
#include "tests/html/parser/tree_fixture.h"

namespace parser_test {
namespace {

using TreeBuilderTest = TreeTest;

// One small document with the tree and the reports expected of it. In the dump each level is
// indented by two blanks, a text stands in quotes, and a line end within a text is written as \n.
// A star marks an element that does not stand in the input under that name: one the parser put in,
// such as an implied body, an inline element it reopened, or one it renamed, such as a dir that
// became ul.
struct TreeCase {
  // Shown by SCOPED_TRACE when a row fails. A name that begins with dots continues the name of a
  // row above it, so such rows have to keep their place.
  const char* name;
  const char* input;
  // The frameset row is the exception: its only body stands inside noframes, and the dump expected
  // there is the whole document from #document down.
  const char* body;      // the body's dump (see TreeTest::Body)
  // The codes in the order they are reported, with one blank between them. In these rows E10 comes
  // once for each inline element reopened: the nested fonts row reopens two fonts and one b after
  // the p start tag, so it ends with three of them. E18 comes once for each empty element dropped:
  // in "<h1>a<center></h1>" both the center and the rest of the split heading go, which makes two.
  const char* reports;
  // Changes the global parser options for one row. It is a plain function pointer, so only a
  // lambda without captures fits, and rows that leave it out get null and run with the defaults.
  void (*options)() = nullptr;
};

// Every case also passes CheckImportTree (in TreeTest::Tree).
const TreeCase kTreeCases[] = {
    {"a b open at a p start tag", "<b>x<p>y</p></b>z",
     "<body> *\n  <b>\n    \"x\"\n  <p>\n    <b> *\n      \"y\"\n  \"z\"", "E12 E2 E10 E3"},
    {"a p end tag without p gives two br", "a</p>b", "<body> *\n  \"a\"\n  <br> *\n  <br> *\n  \"b\"",
     "E12 E15"},
    {"... in a block", "<div>a</p>b</div>",
     "<body> *\n  <div>\n    \"a\"\n    <br> *\n    <br> *\n    \"b\"", "E12 E15"},
    {"... in inline content", "<b>a</p>b</b>", "<body> *\n  <b>\n    \"a\"\n    <br> *\n    <br> *\n    \"b\"",
     "E12 E15"},
    {"an empty p is dropped with drop-empty-paras on", "<p></p>x", "<body> *\n  \"x\"", "E12 E18"},
    {"an empty p gives two br with it off", "<p></p>x", "<body> *\n  <br> *\n  <br> *\n  \"x\"", "E12 E15",
     [] { g_parser_options.drop_empty_paras = 0; }},
    // A blank before a break stays, in a cell as anywhere.
    {"a no-break space before a br in a td stays", "<table><tr><td>a&nbsp;<br>b</td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        \"a\xC2\xA0\"\n        <br>\n        \"b\"", "A2 E12"},
    {"an empty div with an id stays", "<div id=a></div>", "<body> *\n  <div id=\"a\">", "E12"},
    {"h1 holding a div", "<h1>a<div>b</div>c</h1>",
     "<body> *\n  <h1>\n    \"a\"\n  <div>\n    <h1>\n      \"b\"\n      \"c\"", "E12 E6 E3"},
    // A heading that ends empty goes, and so does the div or center it
    // stood in only because the heading was split there.
    {"a div in an empty heading", "<h1><div></h1>x", "<body> *\n  \"x\"", "E12 E6 E18 E18"},
    {"a div at the end of a heading", "<h1>a<center></h1>", "<body> *\n  <h1>\n    \"a\"", "E12 E6 E18 E18"},
    {"an hr in a heading", "<h2>a<hr>b</h2>", "<body> *\n  <h2>\n    \"a\"\n  <hr>\n  <h2>\n    \"b\"", "E12 E6"},
    // The rest of a heading or a dt after a block put beside it, and of a
    // pre after a block moved out of it, reopens the inline elements left
    // open, as the content after a block does.
    {"... reopens the inline elements left open", "<h2><b>a<hr>b</h2>",
     "<body> *\n  <h2>\n    <b>\n      \"a\"\n  <hr>\n  <h2>\n    <b> *\n      \"b\"", "E12 E2 E6 E10"},
    {"an hr in a dt reopens the inline elements left open", "<dl><dt>a<i>b<hr>c</dl>",
     "<body> *\n  <dl>\n    <dt>\n      \"a\"\n      <i>\n        \"b\"\n    <dd> *\n      <hr>\n"
     "    <dt>\n      <i> *\n        \"c\"", "E12 E2 E6 E10"},
    {"a block moved out of a pre reopens the inline elements left open", "<pre><b>a<div>b</div>c</pre>",
     "<body> *\n  <pre>\n    <b>\n      \"a\"\n  <div>\n    <b> *\n      \"b\"\n  <pre> *\n    <b> *\n"
     "      \"c\"", "E12 E2 E2 E10 E10"},
    {"a body start tag in an inline element ends nothing; an implied body takes its attributes",
     "<s>a<body bgcolor=red>b", "<body bgcolor=\"red\"> *\n  <s>\n    \"a\"\n    \"b\"", "E12 E6 E1"},
    {"li outside a list", "<li>a", "<body> *\n  <ul class=\"noindent\"> *\n    <li>\n      \"a\"", "E12 E6 E1"},
    {"li in a div", "<div><li>a</div>",
     "<body> *\n  <div>\n    <ul class=\"noindent\"> *\n      <li>\n        \"a\"", "E12 E2 E2"},
    {"text in ul", "<ul>text<li>a</ul>",
     "<body> *\n  <ul>\n    <li style=\"list-style: none\"> *\n      \"text\"\n    <li>\n      \"a\"", "E12 E7"},
    {"a nested ul after a li's content", "<ul><li>a<ul><li>b</ul></ul>",
     "<body> *\n  <ul>\n    <li>\n      \"a\"\n      <ul>\n        <li>\n          \"b\"", "E12"},
    {"text between rows goes before the table", "<table><tr><td>a</td></tr>x<tr><td>b</td></tr></table>",
     "<body> *\n  \"x\"\n  <table>\n    <tr>\n      <td>\n        \"a\"\n    <tr>\n      <td>\n        \"b\"",
     "A2 E12 E6"},
    {"td in a table gets a tr", "<table><td>a</table>",
     "<body> *\n  <table>\n    <tr> *\n      <td>\n        \"a\"", "A2 E12 E7"},
    {"a row without cells gets one at its end", "<table><tr></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td> *", "A2 E12 E7"},
    {"a row left open without cells gets one when it has to stay", "<table><tr id=r></table>",
     "<body> *\n  <table>\n    <tr id=\"r\">\n      <td> *", "A2 E12 E7"},
    {"inline elements of one cell are not reopened in the next", "<table><tr><td><b>a<td>b</table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        <b>\n          \"a\"\n      <td>\n        \"b\"",
     "A2 E12 E2"},
    {"div in pre", "<pre>a<div>b</div>c</pre>",
     "<body> *\n  <pre>\n    \"a\"\n  <div>\n    \"b\"\n  <pre> *\n    \"c\"", "E12 E2"},
    {"a blank that begins an inline element in a pre stays at a break", "<pre><b> a<br>b</b></pre>",
     "<body> *\n  <pre>\n    <b>\n      \" a\"\n      <br>\n      \"b\"", "E12"},
    {"a first line end in pre goes, a second stays", "<pre>\n\nx</pre>", "<body> *\n  <pre>\n    \"\\nx\"",
     "E12"},
    {"dir and menu become ul", "<dir><li>a</dir><menu><li>b</menu>",
     "<body> *\n  <ul> *\n    <li>\n      \"a\"\n  <ul> *\n    <li>\n      \"b\"", "E12 E15 E15"},
    {"listing and xmp become pre", "<listing>a</listing><xmp>b</xmp>",
     "<body> *\n  <pre> *\n    \"a\"\n  <pre> *\n    \"b\"", "E12 E15 E15"},
    {"nested fonts are both reopened, a second b is not pushed",
     "<font size=1><font color=red><b><b>x<p>y</p>",
     "<body> *\n  <font size=\"1\">\n    <font color=\"red\">\n      <b>\n        <b>\n          \"x\"\n"
     "  <p>\n    <font size=\"1\"> *\n      <font color=\"red\"> *\n        <b> *\n          \"y\"",
     "E12 E4 E2 E2 E2 E2 E10 E10 E10"},
    {"a b's trailing blank moves after it", "<b>a </b>b", "<body> *\n  <b>\n    \"a\"\n  \" b\"", "E12"},
    {"... but not into the text after the block that ended it", "<div>a<span>x </div>yz",
     "<body> *\n  <div>\n    \"a\"\n    <span>\n      \"x\"\n  \"yz\"", "E12 E2"},
    // An empty element between two blanks goes: the blank it leaves at the
    // edge of the content is trimmed as the first one was.
    {"a blank after a dropped empty element at the start", "<p><label> <i></i> x</p>",
     "<body> *\n  <p>\n    <label>\n      \"x\"", "E12 E18 E2"},
    {"a blank before a dropped empty element at the end", "<p><label>x <i></i> </p>",
     "<body> *\n  <p>\n    <label>\n      \"x\"", "E12 E18 E2"},
    // Every blank at the edge goes, however the element ends: two written
    // as references, where an end tag trims twice, an ancestor's end once.
    {"referenced blanks at both edges of an a ended by a block", "<p>x<a name=n>&#32; y &#32;<div>z</div>",
     "<body> *\n  <p>\n    \"x \"\n    <a name=\"n\">\n      \"y\"\n  <div>\n    \"z\"", "E12 E2"},
    {"a monospace span keeps its blanks", "x<span style=\"font-family: monospace\"> a </span>y",
     "<body> *\n  \"x\"\n  <span style=\"font-family: monospace\">\n    \" a \"\n  \"y\"", "E12"},
    {"a td of one no-break space keeps it", "<table><tr><td>&nbsp;</td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        \"\xC2\xA0\"", "A2 E12"},
    // A paragraph of nothing but a no-break space is an empty line of the
    // text, as such a cell is.
    {"a p of one no-break space keeps it", "<p>a</p><p>&nbsp;</p><p>b</p>",
     "<body> *\n  <p>\n    \"a\"\n  <p>\n    \"\xC2\xA0\"\n  <p>\n    \"b\"", "E12"},
    // ... and so is one whose only text is that space inside inline elements.
    {"a p of one no-break space in a span keeps it", "<p>a</p><p><span>&nbsp;</span></p><p>b</p>",
     "<body> *\n  <p>\n    \"a\"\n  <p>\n    <span>\n      \"\xC2\xA0\"\n  <p>\n    \"b\"", "E12"},
    {"... in nested inline elements", "<p>a</p><p><b><i>&nbsp;</i></b></p><p>b</p>",
     "<body> *\n  <p>\n    \"a\"\n  <p>\n    <b>\n      <i>\n        \"\xC2\xA0\"\n  <p>\n    \"b\"", "E12"},
    {"... in a td", "<table><tr><td><span>&nbsp;</span></td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        <span>\n          \"\xC2\xA0\"", "A2 E12"},
    {"an a without attributes goes", "<a>x</a>", "<body> *\n  \"x\"", "E12 E3 E3"},
    {"a stray a end tag", "<b>x</a>y", "<body> *\n  <b>\n    \"x\"\n  \"y\"", "E12 E2 E3"},
    {"a dd for text in a dl", "<dl>a<dd>b</dl>",
     "<body> *\n  <dl>\n    <dt> *\n      \"a\"\n    <dd>\n      \"b\"", "E12 E7"},
    {"a center splits a dl", "<dl><dt>a<center>b</center><dd>c</dl>",
     "<body> *\n  <dl>\n    <dt>\n      \"a\"\n  <center>\n    \"b\"\n  <dl> *\n    <dd>\n      \"c\"", "E12"},
    {"select with options", "<select><option>a<option>b</select>",
     "<body> *\n  <select>\n    <option>\n      \"a\"\n    <option>\n      \"b\"", "E12"},
    {"a nested optgroup stays nested", "<select><optgroup><optgroup><option>a</select>x",
     "<body> *\n  <select>\n    <optgroup>\n      <optgroup>\n        <option>\n          \"a\"\n  \"x\"",
     "E12 E14"},
    {"a select ends at an ancestor's end tag", "<form><select><option>a</form>b",
     "<body> *\n  <form>\n    <select>\n      <option>\n        \"a\"\n  \"b\"", "E12 E2"},
    {"a textarea keeps its blanks", "<textarea>  a\n b</textarea>",
     "<body> *\n  <textarea>\n    \" a\\n b\"", "E12"},
    {"markup in a textarea is its text", "<textarea><b>x</b> &lt;\n</textarea>y",
     "<body> *\n  <textarea>\n    \"<b>x</b> <\\n\"\n  \"y\"", "E12"},
    {"a textarea without its end tag holds the rest", "<textarea>a<p>b",
     "<body> *\n  <textarea>\n    \"a<p>b\"", "E12 E1"},
    {"sections, footers and their kind are blocks", "a<section>b</section><footer>c</footer><figure>d</figure>",
     "<body> *\n  \"a\"\n  <section>\n    \"b\"\n  <footer>\n    \"c\"\n  <figure>\n    \"d\"", "E12"},
    {"head elements met in the body move to the head", "x<title>t</title><meta name=a>",
     "<body> *\n  \"x\"", "E12 E6 E6"},
    {"a frameset", "<frameset><frame src=a><noframes>x</noframes></frameset>",
     "#document\n  <!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">\n  <html> *\n    <head> *\n"
     "      <title> *\n    <frameset>\n      <frame src=\"a\">\n      <noframes>\n        <body> *\n"
     "          \"x\"",
     "E12"},
    {"content after the end of body", "<body>a</body>b", "<body>\n  \"a\"\n  \"b\"", "E12 E22"},
    {"a doctype inside the body moves before html", "x<!DOCTYPE html>y", "<body> *\n  \"x\"\n  \"y\"",
     "E12 E29"},
    {"stray frame tags in the body go", "a<frame>b", "<body> *\n  \"a\"\n  \"b\"", "E12 E6"},
    {"an option without select goes", "a<option>b", "<body> *\n  \"a\"\n  \"b\"", "E12 E6"},
    {"text only", "hello", "<body> *\n  \"hello\"", "E12"},
};

// Runs every row in one test. The checks are EXPECT and not ASSERT, so a row that fails does not
// keep the rows after it from running.
TEST_F(TreeBuilderTest, Table) {
  for (const TreeCase& c : kTreeCases) {
    SCOPED_TRACE(c.name);
    // The options are global, so a row that sets one, such as drop_empty_paras = 0, would
    // otherwise change the rows after it. The reset has to come before the row's own options, or
    // it would undo them.
    RestoreDefaultOptions();
    if (c.options) c.options();
    // This call does the parse, so it has to come before reports_ is read. In the first row,
    // "<b>x<p>y</p></b>z", the p start tag ends the open b. The p therefore becomes a sibling of
    // that b, a second b marked with a star is opened inside the p around "y", and "z" lands
    // directly in the body.
    EXPECT_EQ(Body(c.input), c.body) << c.input;
    // The codes are compared as one string, so a report that is missing, extra or out of order
    // fails the row even when the tree is right. Each row lists only the codes of its own input,
    // although reports_ is shared by all rounds of the loop.
    EXPECT_EQ(reports_.Text(), c.reports) << c.input;
  }
}

TEST_F(TreeBuilderTest, TextAloneGetsHtmlHeadTitleAndBody) {
  // Tree dumps from the document node down, so what is put in above the body shows here. The title
  // is made although there is no text for it, and it stays although it is empty. Bare text in the
  // body goes with the HTML 3.2 doctype here, while the test below, without body content, expects
  // 2.0.
  EXPECT_EQ(Tree("hello"),
            "#document\n  <!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n  <html> *\n    <head> *\n"
            "      <title> *\n    <body> *\n      \"hello\"");
  // The html, head, title and body put in around the text add no reports of their own; E12 is the
  // only one.
  EXPECT_EQ(reports_.Text(), "E12");
}

TEST_F(TreeBuilderTest, InputEndingAfterTheHeadGetsAnEmptyBody) {
  // The html, head and title were written in the input and carry no star. The body has one,
  // because it is made only when the input ends without any content for it.
  EXPECT_EQ(Tree("<html><head><title>t</title></head>"),
            "#document\n  <!DOCTYPE html PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n  <html>\n    <head>\n"
            "      <title>\n        \"t\"\n    <body> *");
}

TEST_F(TreeBuilderTest, MarkupInATitleIsItsText) {
  // The tags stay as characters of the text, but the reference is still decoded, so "&amp;"
  // becomes "&". Blanks are treated as in ordinary text: the two before the b tag become one, the
  // line end becomes a blank, and those at both ends go. A textarea in the table above also takes
  // markup as text but keeps its line ends.
  EXPECT_EQ(Tree("<title> a  <b>b</b>\n&amp; </title>x"),
            "#document\n  <!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n  <html> *\n    <head> *\n"
            "      <title>\n        \"a <b>b</b> &\"\n    <body> *\n      \"x\"");
}

TEST_F(TreeBuilderTest, EncloseTextWrapsBodyTextInParagraphs) {
  // Has to be set before Body is called, because the parse reads the option. The rows of the table
  // above do not depend on it, since each of them restores the defaults first.
  g_parser_options.enclose_text = 1;
  // Only text that stands directly in the body is wrapped, so "a" gets a p marked with a star
  // while "b" stays as it is in its div. With the default options such text stays bare, as the "a"
  // before the section does in the table above.
  EXPECT_EQ(Body("a<div>b</div>"), "<body> *\n  <p> *\n    \"a\"\n  <div>\n    \"b\"");
}

TEST_F(TreeBuilderTest, EmptyInputGivesAnEmptyDocument) {
  // With no input at all nothing is made up, neither a doctype nor html and body, unlike the
  // single word above that brings in the whole frame.
  EXPECT_EQ(Tree(""), "#document");
  // A comment alone is enough for a doctype, which goes before it, but not for an html element or
  // a body.
  EXPECT_EQ(Tree("<!-- only -->"), "#document\n  <!DOCTYPE html PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n  <!-- only -->");
}

TEST_F(TreeBuilderTest, TablesNestedDeeperThanNineAreReported) {
  std::string html;
  // No table is closed, so each one opens inside the cell of the one before. Ten rounds give ten
  // levels, one more than the nine that pass without a report.
  for (int i = 0; i < 10; ++i) html += "<table><tr><td>";
  html += "x";
  // Parsed directly and not through Tree, because the test needs the status, and Tree gives only
  // the dump. The result is kept in a variable so that its root can still be checked below.
  auto parsed = testsupport::ParseHtmlText(html);
  EXPECT_EQ(parsed->status, kStatusTablesTooDeep);
  // Nesting too deep is only reported: the parse still gives a tree, and it has to pass the same
  // check as the trees of the table. An empty string means that the check found nothing.
  EXPECT_EQ(testsupport::CheckImportTree(parsed->root), "");
  html = "<table><tr><td>x";
  // The depth and the status start afresh with each parse, so a single table right after the deep
  // document gives 0.
  EXPECT_EQ(testsupport::ParseHtmlText(html)->status, 0);
}

}  // namespace
}  // namespace parser_test

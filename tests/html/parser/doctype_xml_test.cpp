// The doctype and HTML version, and the XML tree builder.
#include "tests/html/parser/tree_fixture.h"

namespace parser_test {
namespace {

using DoctypeTest = TreeTest;
using XmlTreeTest = TreeTest;

// The first line under the document: the doctype as the output gets it.
std::string FirstChildLine(const std::string& dump) {
  // The first line break ends the "#document" line, and start + 3 skips it and the two blanks of
  // indent. In "#document\n  <a>\n" the breaks are at 9 and 15, so the result is the 15 - 9 - 3 =
  // 3 characters from 12 on. A dump of one line gives an empty string, and a doctype that runs
  // over two lines gives only its first.
  const size_t start = dump.find('\n');
  if (start == std::string::npos) return {};
  const size_t end = dump.find('\n', start + 1);
  return dump.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

TEST_F(DoctypeTest, VersionNamedByTheDoctype) {
  // Version 0 means that the doctype names no known version. "4.01x" belongs here because a name
  // must match as a whole, which also keeps "4.01 Transitional" from being taken for "4.01".
  struct Case {
    const char* doctype;
    uint32_t version;
  } cases[] = {
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", kVersionHtml40Strict},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", kVersionHtml40Loose},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.0 Frameset//EN\">", kVersionFrameset},
      {"<!DOCTYPE html PUBLIC \"-//IETF//DTD HTML 2.0//EN\">", kVersionHtml20},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01x//EN\">", 0},
      {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", 0},
      {"<!DOCTYPE html>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doctype);
    Tree(c.doctype);
    // Reads the version from the doctype alone; what the content allows is kept apart in the
    // lexer's version mask.
    EXPECT_EQ(parsed_->lexer->doctype_version, c.version);
  }
}

TEST_F(DoctypeTest, LowerCasePublicIsReportedAndRewritten) {
  g_parser_options.doctype_mode = kDoctypeAuto;
  const std::string dump = Tree("<!DOCTYPE html public \"-//W3C//DTD HTML 4.01 Transitional//EN\"><font>x</font>");
  // The report and the repair are separate results: E32 is given, and the keyword is put in
  // capitals while the identifier stays as it was.
  EXPECT_NE(reports_.Text().find("E32"), std::string::npos);
  EXPECT_EQ(FirstChildLine(dump), "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
}

// The font element is allowed in the transitional version, so the doctype given still fits the
// content and must not be replaced by an earlier version that would fit too.
TEST_F(DoctypeTest, AutoKeepsATransitionalDoctypeOverFontContent) {
  const std::string dump = Tree("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><font>x</font>");
  EXPECT_EQ(FirstChildLine(dump), "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  EXPECT_STREQ(HtmlVersionLabel(parsed_->lexer), "HTML 4.01 Transitional");
}

TEST_F(DoctypeTest, AutoRewritesAStrictDoctypeThatTheContentRulesOut) {
  const std::string dump = Tree("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><font>x</font>");
  // The font element rules out both strict HTML 4.01 and HTML 2.0, so the earliest version left is
  // 3.2.
  EXPECT_EQ(FirstChildLine(dump), "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\">");
  // Created after the parse, so it holds only what HtmlVersionLabel itself reports. Asking for the
  // label therefore has a side effect.
  ReportRecorder reports;
  EXPECT_STREQ(HtmlVersionLabel(parsed_->lexer), "HTML 3.2");
  EXPECT_EQ(reports.Text(), "E23");
}

TEST_F(DoctypeTest, AutoInsertsADoctypeAsFirstChild) {
  Tree("<p>x</p>");
  const html_node* first = parsed_->root->first_child;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type, DoctypeNode);
  // A plain paragraph is allowed in every version, and the earliest one, HTML 2.0, is chosen.
  EXPECT_EQ(parsed_->Text(first), "html PUBLIC \"-//IETF//DTD HTML 2.0//EN\"");
  // Inserting before the existing first child changes the links of the parent and of the sibling;
  // both directions are verified here, and the next line checks the neighbour.
  EXPECT_EQ(VerifyTreeLinks(parsed_->root), 1);
  EXPECT_EQ(first->next, GetHtmlElement(parsed_->root));
}

TEST_F(DoctypeTest, ANewDoctypeFollowsAnXmlDeclaration) {
  testsupport::HtmlParseSettings settings;
  settings.output_xhtml = true;
  const std::string dump = Tree("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p>x</p>", settings);
  // Cuts the dump just before the html element, so the comparison covers all that precedes it. XML
  // allows nothing before its declaration, so the doctype has to come second.
  EXPECT_EQ(dump.substr(0, dump.find("\n  <html")),
            "#document\n  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "  <!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\n"
            "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">");
  EXPECT_EQ(VerifyTreeLinks(parsed_->root), 1);
}

// Every row starts from the same HTML 3.2 doctype, so each result shows the mode overriding what
// the document says.
TEST_F(DoctypeTest, ModesOmitStrictLooseAndUser) {
  struct Case {
    int32_t mode;
    const char* first;
  } cases[] = {
      {kDoctypeOmit, "<html> *"},
      {kDoctypeStrict, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"},
      {kDoctypeLoose, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"},
      {kDoctypeUser, "<!DOCTYPE html PUBLIC \"-//ACME//DTD X//EN\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The lambda below captures nothing and so cannot read the loop variable, but it can use a
    // static one. It must be set before Tree runs the lambda.
    static int32_t mode;
    mode = c.mode;
    testsupport::HtmlParseSettings settings;
    settings.adjust = [] {
      g_parser_options.doctype_mode = mode;
      // The option owns its string, so the old one is freed before the new one takes its place.
      // The text is set in every mode, and only kDoctypeUser may use it.
      HtmlFree(g_parser_options.doctype_text);
      g_parser_options.doctype_text = HtmlStrDup("\"-//ACME//DTD X//EN\"");
    };
    EXPECT_EQ(FirstChildLine(Tree("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><p>x", settings)), c.first);
  }
}

TEST_F(DoctypeTest, XhtmlAutoForStrictContent) {
  testsupport::HtmlParseSettings settings;
  settings.output_xhtml = true;
  const std::string dump = Tree("<html><head><title>t</title></head><body><p>x</p></body></html>", settings);
  // The line break and the four blanks are part of the doctype's own text and not added by the
  // dump.
  EXPECT_EQ(parsed_->Text(GetDoctypeNode(parsed_->root)),
            "html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\n"
            "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"");
  EXPECT_NE(dump.find("<html xmlns=\"http://www.w3.org/1999/xhtml\">"), std::string::npos);
  // Transitional for content that rules strict out; a differing xmlns is reported and replaced.
  const std::string loose = Tree("<html xmlns=\"urn:x\"><body><font>x</font></body></html>", settings);
  // FirstChildLine stops at the break inside the doctype, so only the public identifier can be
  // looked for here.
  EXPECT_NE(FirstChildLine(loose).find("XHTML 1.0 Transitional//EN"), std::string::npos);
  EXPECT_NE(loose.find("<html xmlns=\"http://www.w3.org/1999/xhtml\">"), std::string::npos);
  EXPECT_NE(reports_.Text().find("E28"), std::string::npos);
}

TEST_F(DoctypeTest, NoSecondXmlDeclaration) {
  testsupport::HtmlParseSettings settings;
  settings.xml = true;
  // Asks for a declaration although the first input already has one. The second input has none, so
  // there the same setting must add it.
  settings.adjust = [] { g_parser_options.add_xml_decl = 1; };
  Tree("<?xml version=\"1.0\"?><a/>", settings);
  const html_node* first = parsed_->root->first_child;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type, PiNode);
  // A lone self-closing root leaves no node, as the XML table shows, so the instruction is the
  // only child. A second declaration would appear here.
  EXPECT_EQ(first->next, nullptr);
  // Calling it again with the declaration in place succeeds without adding another.
  EXPECT_EQ(EnsureXmlDeclaration(parsed_->lexer, parsed_->root), 1);
  Tree("<a/>", settings);
  ASSERT_NE(parsed_->root->first_child, nullptr);
  EXPECT_EQ(parsed_->Text(parsed_->root->first_child), "xml version=\"1.0\"");
  EXPECT_EQ(VerifyTreeLinks(parsed_->root), 1);
}

TEST_F(DoctypeTest, KeywordCase) {
  // Only whole keywords are judged: "html pub" passes because pub is merely the start of one, and
  // a text without keywords passes too.
  for (const char* good : {"html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"", "html", "html SYSTEM", "html pub"})
    EXPECT_TRUE(DoctypeKeywordsWellCased(good, uint32_t(std::strlen(good)))) << good;
  // One wrong keyword is enough, whether it is public, w3c or en. In the last text something
  // follows the keyword, unlike in the check at the end.
  for (const char* bad : {"html public \"x\"", "html PUBLIC \"-//w3c//DTD", "html PUBLIC \"//en\" x"})
    EXPECT_FALSE(DoctypeKeywordsWellCased(bad, uint32_t(std::strlen(bad)))) << bad;
  // A keyword that would end the text does not count.
  EXPECT_TRUE(DoctypeKeywordsWellCased("x //en", 6));
}

// Both the tree and the reports are compared as whole strings, so an empty reports field demands
// silence.
struct XmlCase {
  const char* name;
  const char* input;
  const char* tree;
  const char* reports;
};

// In the first row </B> does not match <b>, so it is dropped with X8, and the text before and
// after it stays two nodes. xsl:text is taken as empty: its text becomes a sibling, and its end
// tag then has nothing to close and gives X8. Edge blanks are kept by xml:space="preserve" or by
// the name pre, and an explicit xml:space="default" overrides the name.
const XmlCase kXmlCases[] = {
    {"an end tag differing in case is dropped", "<a><b>x</B>y</b></a>",
     "#document\n  <a>\n    <b>\n      \"x\"\n      \"y\"", "X8"},
    {"names keep their case", "<Doc Attr=\"V\"><Item/></Doc>", "#document\n  <Doc Attr=\"V\">\n    <Item/>", ""},
    {"xml:space preserve keeps the edge blanks", "<a xml:space=\"preserve\"> x </a>",
     "#document\n  <a xml:space=\"preserve\">\n    \" x \"", ""},
    {"pre keeps them", "<pre> x </pre>", "#document\n  <pre>\n    \" x \"", ""},
    {"xml:space default on a pre loses them", "<pre xml:space=\"default\"> x </pre>",
     "#document\n  <pre xml:space=\"default\">\n    \"x\"", ""},
    {"a lone self-closing root", "<a/>", "#document", ""},
    {"xsl:text is empty, its text follows it", "<r><xsl:text>a</xsl:text></r>",
     "#document\n  <r>\n    <xsl:text>\n    \"a\"", "X8"},
    {"a stray end tag at the top", "</x><a>y</a>", "#document\n  <a>\n    \"y\"", "E8"},
    {"a missing end tag is silent", "<a><b>y", "#document\n  <a>\n    <b>\n      \"y\"", ""},
    {"comments, instructions and CDATA stay", "<?xml version=\"1.0\"?><a><!--c--><![CDATA[<x>]]></a>",
     "#document\n  <?xml version=\"1.0\"?>\n  <a>\n    <!--c-->\n    <![CDATA[<x>]]>", ""},
};

TEST_F(XmlTreeTest, Table) {
  testsupport::HtmlParseSettings settings;
  settings.xml = true;
  for (const XmlCase& c : kXmlCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tree(c.input, settings), c.tree);
    // Exact comparison works because the reports start anew with each Tree call; otherwise the
    // codes of earlier rows would pile up.
    EXPECT_EQ(reports_.Text(), c.reports);
    EXPECT_EQ(VerifyTreeLinks(parsed_->root), 1);
  }
}

TEST_F(XmlTreeTest, KeepsWhiteSpace) {
  // The nodes are made, used and freed within one parser operation, and input_xml is set before
  // they are created because tags are assigned with that option in view. An expected 0 shows that
  // the body ran to its end.
  ASSERT_EQ(RunHtmlParserOperation([] {
              g_parser_options.input_xml = 1;
              html_node* listing = NewElement("listing");
              html_node* div = NewElement("div");
              html_node* preserved = NewElement("div", {{"xml:space", "preserve"}});
              EXPECT_TRUE(KeepsXmlWhiteSpace(listing));
              EXPECT_FALSE(KeepsXmlWhiteSpace(div));
              EXPECT_TRUE(KeepsXmlWhiteSpace(preserved));
              for (html_node* node : {listing, div, preserved}) DestroyNodeList(node);
            }),
            0);
}

}  // namespace
}  // namespace parser_test

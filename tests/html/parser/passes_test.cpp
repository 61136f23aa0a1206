// The clean-up passes: each case is a page parsed as an import kind does
// it, with the options it sets, and the body it leaves.
#include <string>

#include "tests/html/parser/tree_fixture.h"

namespace parser_test {
namespace {

// One row of the table: a page, how to process it and what must be left. A row that names neither
// a kind nor an option setter runs the passes of the memory import and sets no option of its own,
// so rows spell out only what departs from that.
struct PassCase {
  // Also becomes the test's name once its other characters are turned into underscores, so two
  // rows must not differ in punctuation alone.
  const char* name;
  const char* html;
  // Two blanks stand for each level below body, texts are in quotes, and " *" marks an element
  // that the parse implied, as the body of a page without a body tag. There is no newline at the
  // end. The comparison is exact, so a blank that moves from one text to another fails the case.
  const char* body;            // the body's dump after the passes
  // Selects the passes by import kind, as the kinds differ: a bare div around a p goes for the
  // memory import and stays for the rich text import. kRestyleOnly is the one value that is not an
  // import kind.
  int32_t kind = kImportMemoryText;
  // Handed on as the settings' adjust hook; null sets nothing. It is a plain function pointer, so
  // a setter can't capture anything and works on the global options.
  void (*options)() = nullptr;
};

// Each of these setters turns on a single option and leaves the others alone, so a case shows the
// effect of that option by itself.
void Word2000() { g_parser_options.word_2000 = 1; }
void Logical() { g_parser_options.logical_emphasis = 1; }
void Clean() { g_parser_options.clean = 1; }
void DropFontTags() { g_parser_options.drop_font_tags = 1; }
// The restyling rules alone (without the classes of the clean option),
// run on the tree that the passes of no kind touched.
constexpr int32_t kRestyleOnly = -2;

constexpr const char* kWordHtml = "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><body>";

// Some results need arithmetic. Each list or blockquote level that turns into indentation adds
// 2em, so a ul around a blockquote gives 4em. A rowspan is cut to the rows that remain: 5 in the
// first of two rows becomes 2, and 3 in the last row would become 1, so the attribute goes. A
// dropped moz declaration takes its semicolon but not the blanks around it, which is why "color:
// red; -moz-user-select: none; margin: 0" keeps two blanks before margin.
const PassCase kPassCases[] = {
    // nesting that adds nothing
    {"b in b keeps one", "<b><b>x</b></b>", "<body> *\n  <b>\n    \"x\""},
    {"b in span in b stays", "<b><span><b>x</b></span></b>",
     "<body> *\n  <b>\n    <span>\n      <b>\n        \"x\""},
    {"i in i in i keeps one", "<i><i><i>x</i></i></i>", "<body> *\n  <i>\n    \"x\""},
    {"bare div around p and table goes", "<div><p>a</p><table><tr><td>b</td></tr></table></div>",
     "<body> *\n  <p>\n    \"a\"\n  <table>\n    <tr>\n      <td>\n        \"b\""},
    {"bare divs nested around a p all go", "<div><div><p>a</p></div><div>b</div></div>",
     "<body> *\n  <p>\n    \"a\"\n  <div>\n    \"b\""},
    {"div with a class stays", "<div class=k><p>a</p></div>",
     "<body> *\n  <div class=\"k\">\n    <p>\n      \"a\""},
    {"bare div stays for the rich text import", "<div><p>a</p></div>", "<body> *\n  <div>\n    <p>\n      \"a\"",
     kImportRichText},
    // indentation
    {"ul of text becomes a div of 2em", "<ul>text</ul>",
     "<body> *\n  <div style=\"margin-left: 2em\"> *\n    \"text\""},
    {"two levels become 4em", "<ul><ul>text</ul></ul>",
     "<body> *\n  <div style=\"margin-left: 4em\"> *\n    \"text\""},
    {"a ul's class stays before the margin", "<ul class=k>text</ul>",
     "<body> *\n  <div style=\"margin-left: 2em\" class=\"k\"> *\n    \"text\""},
    {"a blockquote absorbed into the indent keeps its style and id",
     "<ul><blockquote style='color:red' id=q>x</blockquote></ul>",
     "<body> *\n  <div id=\"q\" style=\"color: red; margin-left: 4em\"> *\n    \"x\""},
    {"a ul with items stays", "<ul><li>a<li>b</ul>", "<body> *\n  <ul>\n    <li>\n      \"a\"\n    <li>\n      \"b\""},
    // emphasis
    {"logical emphasis", "<b>a</b><i>b</i>", "<body> *\n  <strong>\n    \"a\"\n  <em>\n    \"b\"",
     kImportMemoryText, Logical},
    // blanks where two texts meet
    {"a pre keeps both, an iframe in it folds them", "<pre>a <e> b<iframe><p>x <e> y</p></iframe></pre>",
     "<body> *\n  <pre>\n    \"a \"\n    \" b\"\n    <iframe>\n      <p>\n        \"x \"\n        \"y\""},
    // row groups and spans
    {"tbody rows stand in the table", "<table><tbody><tr><td>a</td></tr></tbody></table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        \"a\""},
    {"an empty row group that was all its table held takes the table",
     "<p>a</p><table id=t><tbody id=x></tbody></table><tbody name=n></tbody>b",
     "<body> *\n  <p>\n    \"a\"\n  <table id=\"t\">\n  \"b\""},
    // trailing breaks
    {"td ending in a br", "<table><tr><td>text<br></td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        \"text\""},
    {"td ending in p holding a br", "<table><tr><td>x<p><br></p></td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        \"x\""},
    {"li ending in a br", "<ul><li>a<br><li>b</ul>", "<body> *\n  <ul>\n    <li>\n      \"a\"\n    <li>\n      \"b\""},
    {"body ending in p span br", "<p>a</p><p><span><br></span></p>", "<body> *\n  <p>\n    \"a\""},
    {"body ending in a br", "a<br>", "<body> *\n  \"a\""},
    {"br space p keeps the br", "a<br> <p>b</p>", "<body> *\n  \"a\"\n  <br>\n  <p>\n    \"b\""},
    {"rowspan past the rows is lowered", "<table><tr><td rowspan=5>a</td></tr><tr><td>b</td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td rowspan=\"2\">\n        \"a\"\n    <tr>\n      <td>\n        \"b\"",
     kImportFile},
    {"rowspan in the last row goes", "<table><tr><td>a</td></tr><tr><td rowspan=3>b</td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        \"a\"\n    <tr>\n      <td>\n        \"b\"", kImportFile},
    {"rowspan 0 and abc go", "<table><tr><td rowspan=0>a</td><td rowspan=abc>b</td></tr><tr><td>c</td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td>\n        \"a\"\n      <td>\n        \"b\"\n    <tr>\n      <td>\n        \"c\"",
     kImportFile},
    {"rowspan stays for the memory import", "<table><tr><td rowspan=5>a</td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td rowspan=\"5\">\n        \"a\""},
    // word processor HTML
    {"conditional sections go with their content",
     "<html xmlns:o=x><body><p>a<![if !supportLists]>b<![endif]>c</p></body></html>",
     "<body>\n  <p>\n    \"a\"\n    \"c\"", kImportMemoryText, Word2000},
    {"if !vml stays, its endif goes", "<html xmlns:o=x><body><p>a<![if !vml]>b<![endif]>c</p></body></html>",
     "<body>\n  <p>\n    \"a\"\n    <![if !vml]>\n    \"b\"\n    \"c\"", kImportMemoryText, Word2000},
    {"nested sections end at the outer endif",
     "<html xmlns:o=x><body><p>a<![if x]>b<![if y]>c<![endif]>d<![endif]>e</p></body></html>",
     "<body>\n  <p>\n    \"a\"\n    \"e\"", kImportMemoryText, Word2000},
    {"a section without endif goes alone", "<html xmlns:o=x><body><p>a<![if x]>b</p><p>c</p></body></html>",
     "<body>\n  <p>\n    \"a\"\n    \"b\"\n  <p>\n    \"c\"", kImportMemoryText, Word2000},
    {"the file import keeps conditional sections", "<html xmlns:o=x><body><p>a<![if x]>b<![endif]></p></body></html>",
     "<body>\n  <p>\n    \"a\"\n    <![if x]>\n    \"b\"\n    <![endif]>", kImportFile, Word2000},
    {"bullet paragraphs become one list",
     "<html xmlns:o=x><body><p class=MsoListBullet>a</p><p class=MsoListBullet>b</p>"
     "<p class=MsoListBullet>c</p></body></html>",
     "<body>\n  <ul> *\n    <li class=\"MsoListBullet\"> *\n      \"a\"\n    <li class=\"MsoListBullet\"> *\n      \"b\"\n"
     "    <li class=\"MsoListBullet\"> *\n      \"c\"",
     kImportMemoryText, Word2000},
    {"code paragraphs become one pre",
     "<html xmlns:o=x><body><p class=Code>a&nbsp;b</p><p class=Code>c</p></body></html>",
     "<body>\n  <pre> *\n    \"a b\"\n    \"\\n\"\n    \"c\"\n    \"\\n\"", kImportMemoryText, Word2000},
    {"word attributes go", "<html xmlns:o=x lang=en><body><table><tr><td width=3 lang=de x:num=1 class=k>a</td></tr></table>"
     "<div width=4>b</div><p style=\"c: d\" lang=x>e</p></body></html>",
     "<body>\n  <table>\n    <tr>\n      <td class=\"k\">\n        \"a\"\n  <div width=\"4\">\n    \"b\"\n"
     "  <p style=\"c: d\">\n    \"e\"",
     kImportMemoryText, Word2000},
    {"spans are stripped, empty p goes, a p holding an empty span stays",
     "<html xmlns:o=x><body><p>a<span lang=x>b</span>c</p><p></p><p><span></span></p></body></html>",
     "<body>\n  <p>\n    \"a\"\n    \"b\"\n    \"c\"\n  <p>", kImportMemoryText, Word2000},
    {"style and meta go", "<html xmlns:o=x><head><meta name=a content=b><style>p {}</style><title>t</title></head>"
     "<body>x</body></html>",
     "<body>\n  \"x\"", kImportMemoryText, Word2000},
    {"without the Office namespace nothing is cleaned", "<body><p class=MsoListBullet>a</p><span>b</span></body>",
     "<body>\n  <p class=\"MsoListBullet\">\n    \"a\"\n  <span>\n    \"b\"", kImportMemoryText, Word2000},
    // restyling
    {"p holding one b", "<p><b>x</b></p>", "<body> *\n  <p style=\"font-weight: bold\">\n    \"x\"", kRestyleOnly},
    {"p align with a font", "<p align=Center><font color=red size=+1>x</font></p>",
     "<body> *\n  <p style=\"color: red; font-size: 120%; text-align: center\">\n    \"x\"", kRestyleOnly},
    {"center becomes a div", "<center>x</center>", "<body> *\n  <div style=\"text-align: center\">\n    \"x\"",
     kRestyleOnly},
    {"font with a sibling becomes a span", "<p>a<font face=Arial>b</font></p>",
     "<body> *\n  <p>\n    \"a\"\n    <span style=\"font-family: Arial\">\n      \"b\"", kRestyleOnly},
    {"font with a class becomes a span that keeps it", "<p>a<font face=Arial class=k>b</font></p>",
     "<body> *\n  <p>\n    \"a\"\n    <span class=\"k\" style=\"font-family: Arial\">\n      \"b\"", kRestyleOnly},
    // The lexer puts a later attribute first: the style that stays is the
    // first in the source, and it takes the face and the size.
    {"font with two styles keeps its face in the one that stays", "<p>a<font style=\"color: red\" face=Arial size=5 "
     "style=\"margin: 0\">b</font></p>",
     "<body> *\n  <p>\n    \"a\"\n    <span style=\"color: red; font-family: Arial; font-size: 150%\">\n      \"b\"",
     kRestyleOnly},
    {"font alone in a td gives its style to the td", "<table><tr><td><font face=Arial>b</font></td></tr></table>",
     "<body> *\n  <table>\n    <tr>\n      <td style=\"font-family: Arial\">\n        \"b\"", kRestyleOnly},
    {"moz declarations go", "<p style=\"color: red; -moz-user-select: none; margin: 0\">x</p>",
     "<body> *\n  <p style=\"color: red;  margin: 0\">\n    \"x\"", kImportMemoryText, DropFontTags},
    {"a lone moz declaration leaves nothing", "<p style=\"-moz-opacity: 1\">x</p>",
     "<body> *\n  <p style=\"\">\n    \"x\"", kImportMemoryText, DropFontTags},
    {"a moz value takes its whole declaration", "<p style=\"background: -moz-linear-gradient(top, red); color: red\">x</p>",
     "<body> *\n  <p style=\" color: red\">\n    \"x\"", kImportMemoryText, DropFontTags},
    {"... the last one too", "<p style=\"color: red; background: -moz-x\">x</p>",
     "<body> *\n  <p style=\"color: red; \">\n    \"x\"", kImportMemoryText, DropFontTags},
    {"x-moz stays", "<p style=\"x-moz-y: 1\">x</p>", "<body> *\n  <p style=\"x-moz-y: 1\">\n    \"x\"", kImportMemoryText,
     DropFontTags},
    {"two plain spans become one", "<p><span>ab</span><span>cd</span></p>",
     "<body> *\n  <p>\n    <span>\n      \"abcd\"", kImportMemoryText, DropFontTags},
    {"spans of other attributes stay apart", "<p><span>ab</span><span style=\"color: red\">cd</span><span>ef</span></p>",
     "<body> *\n  <p>\n    <span>\n      \"ab\"\n    <span style=\"color: red\">\n      \"cd\"\n    <span>\n      \"ef\"",
     kImportMemoryText, DropFontTags},
    {"a child with a class keeps it", "<div><div class=note>a</div></div><p><b id=k>b</b></p>",
     "<body> *\n  <div>\n    <div class=\"note\">\n      \"a\"\n  <p>\n    <b id=\"k\">\n      \"b\"",
     kImportMemoryText, DropFontTags},
    {"an ol after an item goes into it", "<ul><li>a</li><ol><li>b</li></ol></ul>",
     "<body> *\n  <ul>\n    <li>\n      \"a\"\n      <ol>\n        <li>\n          \"b\"", kImportMemoryText, DropFontTags},
    {"drop-font-tags unwraps font and center", "<p><font size=2>a</font> b</p><center>c</center>",
     "<body> *\n  <p>\n    \"a\"\n    \" b\"\n  \"c\"\n  <br> *", kImportMemoryText, DropFontTags},
    {"a span takes the space that follows its text", "<p><span>a</span> <i>b</i></p>",
     "<body> *\n  <p>\n    <span>\n      \"a \"\n    <i>\n      \"b\"", kImportMemoryText, DropFontTags},
    {"a span of two children takes no space", "<p><span>a<b>c</b></span> <i>d</i></p>",
     "<body> *\n  <p>\n    <span>\n      \"a\"\n      <b>\n        \"c\"\n    \" \"\n    <i>\n      \"d\"",
     kImportMemoryText, DropFontTags},
};

// TreeTest supplies Body and parsed_, and WithParamInterface supplies the row, so each row runs as
// a test of its own with a fresh fixture.
class PassTest : public TreeTest, public ::testing::WithParamInterface<PassCase> {};

// An ordinary row is parsed with its passes and compared at once. A restyling row is parsed
// without passes first, then restyled in place and dumped a second time.
TEST_P(PassTest, LeavesTheBody) {
  const PassCase& c = GetParam();
  testsupport::HtmlParseSettings settings;
  // kRestyleOnly has a meaning in this table only, so it is swapped for kNoPasses before the parse
  // sees it.
  settings.passes = c.kind == kRestyleOnly ? testsupport::HtmlParseSettings::kNoPasses : c.kind;
  settings.adjust = c.options;
  // Body also leaves the parse in parsed_, which the restyling and the link check below work on.
  // The string is not const because a restyling row replaces it.
  std::string body = Body(c.html, settings);
  if (c.kind == kRestyleOnly) {
    // The call changes the tree that parsed_ holds. It must report 0 before the test goes on:
    // after a failed operation there may be no whole tree to dump, hence ASSERT and not EXPECT.
    ASSERT_EQ(RunHtmlParserOperation([&] { RestyleDocumentTree(parsed_->lexer, parsed_->root); }), 0);
    // The first dump shows the tree before restyling, so it has to be taken again here.
    body = BodyOf(testsupport::DumpHtmlTree(*parsed_));
  }
  // The page is added to the message because the test's name alone doesn't show the markup that
  // failed.
  EXPECT_EQ(body, c.body) << c.html;
  // Passes unwrap, move and merge nodes. The dump is compared as text, so the links between the
  // nodes are checked separately.
  EXPECT_EQ(VerifyTreeLinks(parsed_->root), 1);
}

// The table is a constant array, so adding a row is enough to add a test.
INSTANTIATE_TEST_SUITE_P(Cases, PassTest, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's name, and requires the names within a suite to be unique.
                           std::string name = info.param.name;
                           // "b in b keeps one" becomes "b_in_b_keeps_one". The cast matters
                           // because isalnum is undefined for a negative char.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace parser_test

namespace parser_test {
namespace {

using RestyleTest = TreeTest;

// Reads the style element only where it is the last child of head, which is where these tests
// expect the clean-up to put it. Anything else in that place counts as no style element.
std::string StyleElementText(const testsupport::ParsedHtml& parsed) {
  const html_node* head = LocateHeadElement(parsed.root);
  // The order of the tests guards each step: no head, then an empty head, then a last child of
  // another kind. "(none)" can't be mistaken for a rule, as the expected rules start with a blank.
  if (!head || !head->last_child || head->last_child->tag != g_tags.style) return "(none)";
  return parsed.Text(head->last_child->first_child);
}

// Builds the class name expected for a number: 7 gives "c7".
std::string Name(uint32_t n) { return "c" + std::to_string(n); }

// Equal declarations on the same kind of element share a class, while a new declaration takes the
// next number even in a later parse.
TEST_F(RestyleTest, CleanMovesStylesIntoClassesThatCountOnOverParses) {
  testsupport::HtmlParseSettings settings;
  settings.passes = kImportMemoryText;
  settings.adjust = Clean;
  // The counter runs on across parses, so the number has to be asked for and not assumed. Asking
  // doesn't use it up: the first class made below is still n.
  const uint32_t n = NextStyleClassNumber();
  EXPECT_EQ(Body("<p style=\"color: red\">a</p><p style=\"color: red\">b</p>", settings),
            "<body> *\n  <p class=\"" + Name(n) + "\">\n    \"a\"\n  <p class=\"" + Name(n) + "\">\n    \"b\"");
  // Two paragraphs but one rule, since both carry the same declaration.
  EXPECT_EQ(StyleElementText(*parsed_), " p." + Name(n) + " {color: red}\n");
  // A class attribute takes the name after its own value.
  EXPECT_EQ(Body("<p class=k style=\"margin: 0\">a</p>", settings),
            "<body> *\n  <p class=\"k " + Name(n + 1) + "\">\n    \"a\"");
}

// A style attribute is one element's declarations: a text that would end
// its rule, open another, comment out or quote what follows it, or end the
// style element stays on its element instead of becoming a class rule.
TEST_F(RestyleTest, AStyleThatWouldReachPastItsRuleStaysOnItsElement) {
  // These settings serve every parse of the test, so the refused styles and the accepted ones at
  // the end go through the same passes.
  testsupport::HtmlParseSettings settings;
  settings.passes = kImportMemoryText;
  settings.adjust = Clean;
  // In turn: a closing brace, an opening brace, an unclosed comment, an unpaired quote, an end tag
  // of style, and a final backslash. The last literal holds a single backslash, which in CSS would
  // escape the character after it, here the rule's closing brace.
  const char* const kStyles[] = {
      "color:red} p {color:blue", "color:red; p {x:y", "color:red /* more", "font-family: 'Arial",
      "color:red</style><script>x()</script>", "color:red\\",
  };
  for (const char* style : kStyles) {
    SCOPED_TRACE(style);
    // Read anew for each style, because the green paragraph of the round before has taken a
    // number.
    const uint32_t n = NextStyleClassNumber();
    // The second paragraph is the control: its plain declaration shows that the clean option was
    // at work in this very parse.
    const std::string body =
        Body(std::string("<p style=\"") + style + "\">a</p><p style=\"color: green\">b</p>", settings);
    // The first paragraph must not get the class. Only its absence is checked, so the test doesn't
    // depend on how the dump writes the odd style text.
    EXPECT_EQ(body.find("<p class=\"" + Name(n) + "\">\n    \"a\""), std::string::npos) << body;
    // That the second paragraph gets n itself, and not n + 1, shows that a refused style uses up
    // no number.
    EXPECT_NE(body.find("<p class=\"" + Name(n) + "\">\n    \"b\""), std::string::npos) << body;
    // An exact comparison, so no part of the refused text can stand beside the green rule.
    EXPECT_EQ(StyleElementText(*parsed_), " p." + Name(n) + " {color: green}\n");
  }
  // Quoted names and URLs are declarations as usual.
  const uint32_t n = NextStyleClassNumber();
  // Called for the parse it leaves in parsed_; the dump is not needed.
  Body("<p style=\"font-family: 'Times New Roman'; background: url(/a/b.png)\">a</p>", settings);
  // The quotes are paired and the parentheses closed within the declaration, so the text goes into
  // the rule unchanged.
  EXPECT_EQ(StyleElementText(*parsed_), " p." + Name(n) + " {font-family: 'Times New Roman'; background: url(/a/b.png)}\n");
}

// With the clean option the colour attributes leave the body tag and come back as rules:
// background and text colour in one for body, link colours in one rule each.
TEST_F(RestyleTest, BodyColoursGoToTheStyleElement) {
  testsupport::HtmlParseSettings settings;
  settings.passes = kImportRichText;
  settings.adjust = Clean;
  EXPECT_EQ(Body("<body bgcolor=white link=blue>x</body>", settings), "<body>\n  \"x\"");
  // Only the attributes that are present give output: with no text or background there is no color
  // or background-image line.
  EXPECT_EQ(StyleElementText(*parsed_), " body {\n  background-color: white;\n }\n :link { color: blue }\n");
  EXPECT_EQ(Body("<body text=black background=i.gif vlink=red alink=green>x</body>", settings), "<body>\n  \"x\"");
  // The order of the rules is fixed and not that of the source: text comes before background in
  // the tag, yet background-image is written first.
  EXPECT_EQ(StyleElementText(*parsed_),
            " body {\n  background-image: url(i.gif);\n  color: black;\n }\n :visited { color: red }\n"
            " :active { color: green }\n");
  // The mask leaves other advice out of the comparison. The lexer belongs to the parse just made,
  // so this speaks of the second page only.
  EXPECT_EQ(parsed_->lexer->advice_bits & kAdviceColours, kAdviceColours);
  // A value stays inside its declaration: a colour that is none is left out,
  // and the characters of an address that would end its url() are escaped.
  EXPECT_EQ(Body("<body bgcolor=\"white} p {color:red\" text=\"rgb(0, 0, 0)\" link=\"red;}x{\""
                 " background=\"a b);}p{x\">x</body>",
                 settings),
            "<body>\n  \"x\"");
  // In the address the blank becomes %20, ")" %29, ";" %3B, "}" %7D and "{" %7B, so "a b);}p{x"
  // reads a%20b%29%3B%7Dp%7Bx. The bgcolor and link values are dropped whole, and with link goes
  // its rule, while rgb(0, 0, 0) passes as a colour despite its parentheses and commas.
  EXPECT_EQ(StyleElementText(*parsed_),
            " body {\n  background-image: url(a%20b%29%3B%7Dp%7Bx);\n  color: rgb(0, 0, 0);\n }\n");
  // Nothing to write: no style element.
  Body("<p>x</p>", settings);
  // Body's dump wouldn't show a stray style element, as that would stand in the head.
  EXPECT_EQ(StyleElementText(*parsed_), "(none)");
}

TEST_F(RestyleTest, WordHtmlIsRecognisedByTheOfficeNamespace) {
  testsupport::HtmlParseSettings settings;
  settings.passes = kImportMemoryText;
  // The value is arbitrary on purpose: that the xmlns:o attribute is there decides, not the
  // address it names.
  Tree("<html xmlns:o=\"anything\"><body>x</body></html>", settings);
  // Asks the tree itself, whereas the next check reads the mark that the import's passes left with
  // the parse.
  EXPECT_EQ(IsWordHtmlDocument(parsed_->root), 1);
  EXPECT_EQ(parsed_->word_html, 1);
  // The same page again with another kind, so a difference in the mark can only come from the
  // kind.
  settings.passes = kImportFile;
  Tree("<html xmlns:o=\"anything\"><body>x</body></html>", settings);
  EXPECT_EQ(parsed_->word_html, 0);  // only the memory import marks itself
  Tree("<html xmlns=\"x\"><body>x</body></html>", settings);
  // A default namespace without the o prefix is not enough.
  EXPECT_EQ(IsWordHtmlDocument(parsed_->root), 0);
  // A null root is a valid argument and counts as not Word HTML.
  EXPECT_EQ(IsWordHtmlDocument(nullptr), 0);
}

TEST_F(RestyleTest, XmlInputGetsNoPasses) {
  testsupport::HtmlParseSettings settings;
  settings.xml = true;
  // Passes are asked for all the same, so the test shows that XML input overrides the request.
  settings.passes = kImportMemoryText;
  // As HTML the same text loses one b, as the table's first case shows. Here both stay, and no
  // html or body element is put around them.
  EXPECT_EQ(Tree("<b><b>x</b></b>", settings), "#document\n  <b>\n    <b>\n      \"x\"");
}

}  // namespace
}  // namespace parser_test

// The printers: the XML printer the record store uses, the HTML
// pretty-printer and the slide writer built on it.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/html/parser/tree_fixture.h"
#include "tests/support/file_size_limit.h"

namespace parser_test {
namespace {

enum PrintWith { kXml, kHtml };

struct PrintCase {
  const char* name;
  const char* html;
  const char* printed;  // the body element printed at indent 0
  PrintWith printer = kXml;
  void (*options)() = nullptr;
  int32_t output_encoding = kEncodingUtf8;  // the input is UTF-8
};

void OutputXml() { g_parser_options.output_xml = 1; }
void NumericEntities() { g_parser_options.numeric_entities = 1; }
void Indent() { g_parser_options.indent = 1; }
void HideEndTags() {
  g_parser_options.indent = 1;
  g_parser_options.hide_endtags = 1;
}
void Wrap20() { g_parser_options.wrap = 20; }
void Wrap20Xml() {
  g_parser_options.wrap = 20;
  g_parser_options.output_xml = 1;
}

class PrinterTest : public TreeTest {
 protected:
  // Prints `node` with the printer into a memory stream over a buffer of
  // `capacity` bytes, in the output encoding.
  std::string Print(PrintWith printer, html_node* node, int32_t encoding = kEncodingUtf8, char* insert = nullptr,
                    uint32_t capacity = 1 << 16) {
    std::vector<char> buffer(capacity);
    html_output out{};
    InitMemoryOutputStream(&out, buffer.data(), capacity);
    out.encoding = encoding;
    out.insert_text = insert;
    EXPECT_EQ(RunHtmlParserOperation([&] {
                if (printer == kXml) PrintNodeAsXml(&out, 0, 0, parsed_->lexer, node);
                else PrintNodeAsHtml(&out, 0, 0, parsed_->lexer, node);
                EndOutputLineIfAny(&out, 0);
              }),
              0);
    return std::string(buffer.data(), out.used);
  }
  std::string PrintBody(const PrintCase& c) {
    testsupport::HtmlParseSettings settings;
    settings.adjust = c.options;
    Tree(c.html, settings);
    g_parser_options.char_encoding = c.output_encoding;  // the printer's output encoding
    return Print(c.printer, GetBodyElement(parsed_->root), c.output_encoding);
  }
};

#define LONG_TEXT "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen"
const PrintCase kPrintCases[] = {
    // Breaks at the last blank before indent and line reach 68, and goes on at the same indent.
    {"long text wraps at the last blank", "<div><p>" LONG_TEXT "</p></div>",
     "<body>\n  <div>\n    <p>one two three four five six seven eight nine ten eleven\n"
     "    twelve thirteen fourteen fifteen</p>\n  </div>\n</body>\n"},
    {"a narrow wrap", "<p>" LONG_TEXT "</p>",
     "<body>\n  <p>one two three\n  four five six\n  seven eight nine\n  ten eleven twelve\n  thirteen fourteen\n"
     "  fifteen</p>\n</body>\n",
     kXml, Wrap20},
    // Element-only content: a line each, indented by 2; text and inline
    // elements stay inline, with no blank added between them.
    {"element only content is indented", "<ul><li>a</li><li>b <b>c</b></li></ul>",
     "<body>\n  <ul>\n    <li>a</li>\n\n    <li>b <b>c</b></li>\n  </ul>\n</body>\n"},
    {"no blank around inline elements", "foo<b>bar</b>baz<img src=x>qux",
     "<body>foo<b>bar</b>baz<img src=\"x\" />qux</body>\n", kXml, OutputXml},
    {"a value holding its own quote", "<p title=\"a&quot;b\" lang='it&#39;s'>x</p>",
     "<body>\n  <p title=\"a&quot;b\" lang='it&#39;s'>x</p>\n</body>\n"},
    {"a value holding the other quote", "<p title='say \"hi\"' lang=\"it's\">x</p>",
     "<body>\n  <p title='say \"hi\"' lang=\"it's\">x</p>\n</body>\n"},
    // A reader folds a value's blanks, tabs and line ends into single
    // blanks (a line end it drops): those it would not give back go out as
    // references.
    {"white space in a value a reader would fold", "<p title=\"a &#32;b&#9;c&#10;d\">x</p>",
     "<body>\n  <p title=\"a &#32;b&#9;c&#10;d\">x</p>\n</body>\n"},
    {"a lt in a value unless it begins a server block", "<p title=\"a<b\" lang=\"<%= x %>\">x</p>",
     "<body>\n  <p title=\"a&lt;b\" lang=\"<%= x %>\">x</p>\n</body>\n"},
    {"valueless attributes in html", "<input checked title>", "<body><input checked title=\"\"></body>\n"},
    {"valueless attributes in xml", "<input checked title>",
     "<body><input checked=\"checked\" title=\"title\" /></body>\n", kXml, OutputXml},
    // A valueless attribute printed with its name as value breaks where a
    // valued one does: at the blank before it, which does not stay.
    {"a valueless attribute at the margin in xml", "<p><input checked>x</p>",
     "<body>\n  <p><input\n  checked=\"checked\" />x</p>\n</body>\n", kXml, Wrap20Xml},
    // A pre whose start tag ends its line gets no second line end: a
    // reader drops only the first.
    {"a pre whose start tag runs past the margin", "<pre title=abcdefghijklmnopqrstu>x</pre>",
     "<body>\n<pre\ntitle=\"abcdefghijklmnopqrstu\">\nx</pre>\n</body>\n", kXml, Wrap20Xml},
    {"br in xml", "a<br>b", "<body>a<br />b</body>\n", kXml, OutputXml},
    {"e acute in ascii", "caf\xC3\xA9", "<body>caf&eacute;</body>\n", kXml, nullptr, kEncodingAscii},
    {"e acute in ascii numeric", "caf\xC3\xA9", "<body>caf&#233;</body>\n", kXml, NumericEntities, kEncodingAscii},
    {"e acute in utf8", "caf\xC3\xA9", "<body>caf\xC3\xA9</body>\n"},
    {"e acute in latin1", "caf\xC3\xA9\xE2\x82\xAC", "<body>caf\xE9&euro;</body>\n", kXml, nullptr, kEncodingLatin1},
    {"a comment keeps its hyphens", "x<!-- note -->y", "<body>x<!-- note -->y</body>\n"},
    {"a comment left open is closed", "x<!-- open", "<body>x<!-- open--></body>\n"},
    {"a processing instruction gets one question mark", "x<?pi a?>y<?pi b>", "<body>x<?pi a?>y<?pi b?></body>\n"},
    // An XML reader needs a name at the start of an instruction; an HTML
    // reader takes one without for a comment, and so it is printed.
    {"an instruction without a name prints as a comment", "x<?<b?>y<?\?>z<? a?>w<?-->v<?a<b>u",
     "<body>\nx<!--?<b?-->y<!--?\?-->z<!--? a?-->w<!--?-=-->v<!--?a<b-->u</body>\n"},
    // Faults of the printer: XML readers refuse a repeated attribute and
    // references to code points XML cannot carry.
    {"a repeated attribute prints once in xml", "<p title=a title=b>x</p>",
     "<body>\n  <p title=\"b\">x</p>\n</body>\n", kXml, OutputXml},
    {"references xml cannot carry; a referenced tab stays one", "a&#1;b&#xD800;c&#x110000;d&#9;e",
     "<body>a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d&#9;e</body>\n"},
    {"U+FFFE and U+FFFF, which xml refuses, referenced or written", "a&#xFFFE;b\xEF\xBF\xBF" "c",
     "<body>a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c</body>\n"},
    // Inside an element that keeps its white space every line end is
    // content: elements stay inline, nothing wraps, nothing is added.
    {"pre keeps its content as it stands in xml",
     "<div><pre><b>class</b> <i>Color</i>:\n    <b>x</b> = 1 " LONG_TEXT "</pre></div>",
     "<body>\n  <div>\n<pre>\n<b>class</b> <i>Color</i>:\n    <b>x</b> = 1 " LONG_TEXT "</pre>\n  </div>\n</body>\n"},
    {"script keeps its content without a line end added", "x<script>a();\nb();</script>y",
     "<body>x<script type=\"text/javascript\">a();\nb();</script>y</body>\n"},
    // Script and style text is read as it stands: it is printed so.
    {"script text is not escaped", "x<script>a<b&&c>d('</p>')</script>",
     "<body>x<script type=\n\"text/javascript\">a<b&&c>d('<\\/p>')</script></body>\n"},
    // The pretty-printer.
    {"html printer indents", "<ul><li>a</li></ul><p>b</p>",
     "<body>\n  <ul>\n    <li>\n      a\n    </li>\n  </ul>\n  <p>\n    b\n  </p>\n</body>\n", kHtml, Indent},
    {"hide endtags", "<ul><li>a</li></ul>", "  <ul>\n    <li>\n      a\n  </ul>\n", kHtml, HideEndTags},
    {"pre at indent 0", "<div><pre>a\n  b</pre></div>", "<body>\n  <div>\n<pre>\na\n  b\n</pre>\n  </div>\n</body>\n",
     kHtml, Indent},
};
#undef LONG_TEXT

class PrintTable : public PrinterTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTable, PrintsTheBody) {
  const PrintCase& c = GetParam();
  EXPECT_EQ(PrintBody(c), c.printed) << c.html;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintTable, ::testing::ValuesIn(kPrintCases),
                         [](const ::testing::TestParamInfo<PrintCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });


TEST_F(PrinterTest, TheInsertTextFollowsTheFirstBodyStartTagOnce) {
  Tree("<p>a</p>");
  // A second body, as a tree pieced together by hand may hold.
  html_node* html = GetHtmlElement(parsed_->root);
  ASSERT_NE(html, nullptr);
  html_node* second = NewElement("body");
  ASSERT_EQ(RunHtmlParserOperation([&] { AppendChildNode(html, second); }), 0);
  char insert[] = "<b>\xCE\xB1</b>\n";
  const std::string printed = Print(kXml, html, kEncodingUtf8, insert);
  EXPECT_NE(printed.find("  <body>\n<b>\xCE\xB1</b>\n    <p>a</p>\n  </body>\n\n  <body>\n  </body>"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("\xCE\xB1"), printed.rfind("\xCE\xB1"));  // once
  EXPECT_EQ(insert[0], '\0');
}

// A lead byte without its continuation bytes is one U+FFFD: the byte after
// it is a character of its own, markup of the insert text too.
TEST(Utf8Reading, ASequenceEndsAtTheFirstByteThatDoesNotContinueIt) {
  const struct {
    std::string bytes;
    uint32_t code_point;
    uint32_t following;
  } cases[] = {
      {"\xCE\xB1", 0x3B1, 1},
      {"\xE2\x82\xAC", 0x20AC, 2},
      {"\xC4<", 0xFFFD, 0},
      {"\xE2\x82<", 0xFFFD, 1},
      {"\xF0\x9F", 0xFFFD, 1},
      {"\xA0x", 0xA0, 0},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    uint32_t code_point = 0;
    EXPECT_EQ(DecodeUtf8Char(bytes, bytes + c.bytes.size(), &code_point), c.following) << c.bytes;
    EXPECT_EQ(code_point, c.code_point) << c.bytes;
  }
}

TEST_F(PrinterTest, AStrayLeadByteOfTheInsertTextKeepsTheMarkupAfterIt) {
  Tree("<p>a</p>");
  char insert[] = "\xC4<b>x</b>";
  const std::string printed = Print(kXml, parsed_->root, kEncodingUtf8, insert);
  EXPECT_NE(printed.find("<b>x</b>"), std::string::npos) << printed;
}

TEST_F(PrinterTest, AFullBufferSpillsIntoAPartFile) {
  const std::string folder = data_dir_.File("parts");
  std::filesystem::create_directories(folder);
  ASSERT_EQ(plat::EnvSetString("$TarnoTempDirectory", folder.c_str()), 0);
  Tree("<p>" + std::string(300, 'x') + " \xCE\xB1\xCE\xB2 " + std::string(100, 'y') + "</p>");
  std::vector<char> buffer(64);
  html_output out{};
  InitMemoryOutputStream(&out, buffer.data(), uint32_t(buffer.size()));
  out.encoding = kEncodingUtf8;
  ASSERT_EQ(RunHtmlParserOperation([&] { PrintNodeAsXml(&out, 0, 0, parsed_->lexer, parsed_->root); }), 0);
  ASSERT_NE(out.file, nullptr);
  std::fclose(out.file);
  EXPECT_STREQ(buffer.data(), "$MIME_PART");
  std::ifstream in(folder + "/$MIME_PART", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, Print(kXml, parsed_->root));  // what a buffer large enough receives
}

// A print abandoned where memory runs out leaves the options it changes
// for a while (wrap inside a pre, quote-marks inside a doctype) as they
// were: the next print wraps and quotes as before.
TEST_F(PrinterTest, AnAbandonedPrintLeavesTheOptionsAsTheyWere) {
  const std::string html = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"" + std::string(300, 'd') +
                           "\"><pre>" + std::string(600, 'y') + "</pre>";
  std::vector<char> buffer(1 << 16);
  int abandoned = 0;
  for (int64_t successes = 0; successes < 200; ++successes) {
    // An abandoned print shut the parser down: the next starts it again.
    ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
    Tree(html);
    g_parser_options.quote_marks = 1;
    FreeLineBuffer();  // so that the line grows within the print
    html_output out{};
    InitMemoryOutputStream(&out, buffer.data(), uint32_t(buffer.size()));
    out.encoding = kEncodingUtf8;
    const plat::STATUS status = RunHtmlParserOperation([&] {
      HtmlFailAllocationAfter(successes);
      PrintNodeAsXml(&out, 0, 0, parsed_->lexer, parsed_->root);
    });
    HtmlFailAllocationAfter(-1);
    if (status == 0) break;
    ++abandoned;
    EXPECT_EQ(g_parser_options.wrap, 68) << successes;
    EXPECT_EQ(g_parser_options.quote_marks, 1) << successes;
  }
  EXPECT_GT(abandoned, 0);
}

// Runs the slide writer with a temporary folder as the current one.
class SlideTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    folder_ = data_dir_.File("slides");
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    PrinterTest::TearDown();
  }
  void WriteSlides(const std::string& html) {
    Tree(html);
    ASSERT_EQ(RunHtmlParserOperation([&] { WriteSlideFiles(parsed_->lexer, parsed_->root); }), 0);
  }
  std::string File(const std::string& name) {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  std::string folder_;
  std::filesystem::path previous_;
};

TEST_F(SlideTest, ABodyWithoutHeadingsGivesOneSlide) {
  WriteSlides("<p>only</p>");
  EXPECT_EQ(Files(), std::vector<std::string>{"slide1.html"});
  const std::string slide = File("slide1.html");
  EXPECT_TRUE(Has(slide, "<div onclick=\"document.location='slide1.html'\">")) << slide;
  EXPECT_TRUE(Has(slide, "<center><small></small></center>")) << slide;
  EXPECT_FALSE(Has(slide, "previous"));
  EXPECT_FALSE(Has(slide, "next"));
  EXPECT_TRUE(Has(slide, "only"));
  EXPECT_TRUE(Has(slide, "blendTrans(Duration=3)"));
}

TEST_F(SlideTest, TwoHeadingsGiveThreeLinkedSlides) {
  // Pages of an earlier, longer run go; a file of that name the writer did
  // not write stays.
  std::ofstream(folder_ + "/slide4.html") << "<div onclick=\"document.location='slide5.html'\">old";
  std::ofstream(folder_ + "/slide5.html") << "someone else's";
  WriteSlides("<p>intro</p><h2>One</h2><p>a</p><h2>Two</h2><p>b</p>");
  EXPECT_EQ(Files(), (std::vector<std::string>{"slide1.html", "slide2.html", "slide3.html", "slide5.html"}));
  const std::string first = File("slide1.html"), second = File("slide2.html"), third = File("slide3.html");
  EXPECT_TRUE(Has(first, "intro"));
  EXPECT_FALSE(Has(first, "One"));
  EXPECT_TRUE(Has(first, "<a href=\"slide2.html\">next</a>"));
  const size_t bar = second.find("<center><small>"), hr = second.find("<hr>"), heading = second.find("<h2>One");
  ASSERT_NE(heading, std::string::npos) << second;
  EXPECT_LT(bar, hr);
  EXPECT_LT(hr, heading);
  EXPECT_TRUE(Has(second, "document.location='slide3.html'"));
  EXPECT_TRUE(Has(second, "<a href=\"slide1.html\">previous</a>"));
  EXPECT_TRUE(Has(second, "<a href=\"slide3.html\">next</a>"));
  EXPECT_FALSE(Has(second, "Two"));
  EXPECT_TRUE(Has(third, "<a href=\"slide2.html\">previous</a>"));
  EXPECT_TRUE(Has(third, "document.location='slide1.html'"));
  EXPECT_FALSE(Has(third, "next"));
  EXPECT_EQ(File("slide5.html"), "someone else's");
}

// A page whose file cannot be opened is passed over with its content: the
// pages after it hold their own.
TEST_F(SlideTest, APageThatCannotBeOpenedIsPassedOverWithItsContent) {
  std::filesystem::create_directories(folder_ + "/slide2.html");  // no file can be opened there
  WriteSlides("<p>intro</p><h2>One</h2><p>a</p><h2>Two</h2><p>b</p>");
  const std::string third = File("slide3.html");
  EXPECT_TRUE(Has(third, "<h2>Two</h2>")) << third;
  EXPECT_FALSE(Has(third, "One")) << third;
  EXPECT_TRUE(Has(File("slide1.html"), "intro"));
}

// The split option hands a body's content to the slide writer only while
// it writes pages: a document printed otherwise keeps its content, also
// after a run of the writer that was abandoned midway.
TEST_F(SlideTest, ABodyPrintedOutsideTheSlideWriterKeepsItsContent) {
  const std::string html = "<p>intro</p><h2>One</h2><p>a</p>";
  int abandoned = 0;
  for (int64_t successes = 0; successes < 400; ++successes) {
    ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
    Tree(html);
    // The tree holds what the run added to it: abandoned, it goes too.
    const plat::STATUS status = RunReleasingHtmlParserOperation(
        [&] {
          HtmlFailAllocationAfter(successes);
          WriteSlideFiles(parsed_->lexer, parsed_->root);
        },
        [&] { parsed_.reset(); });
    HtmlFailAllocationAfter(-1);
    if (status == 0) break;
    ++abandoned;
    EXPECT_EQ(g_parser_options.split, 0) << successes;
  }
  EXPECT_GT(abandoned, 0);
  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  Tree(html);
  g_parser_options.split = 1;
  const std::string printed = Print(kHtml, parsed_->root);
  EXPECT_TRUE(Has(printed, "<p>intro</p>")) << printed;
  EXPECT_TRUE(Has(printed, "<h2>One</h2>")) << printed;
  EXPECT_FALSE(Has(printed, "onclick")) << printed;
}

// A page that cannot be written whole leaves the page that stood under its
// name as it was, and no part of itself beside it.
TEST_F(SlideTest, APageWrittenInPartLeavesTheOldPage) {
  const std::string old_page = "<div onclick=\"document.location='slide1.html'\">old";
  std::ofstream(folder_ + "/slide1.html") << old_page;
  Tree("<p>" + std::string(400, 'x') + "</p>");
  {
    testsupport::FileSizeLimit limit(64);
    ASSERT_EQ(RunHtmlParserOperation([&] { WriteSlideFiles(parsed_->lexer, parsed_->root); }), 0);
  }
  EXPECT_EQ(File("slide1.html"), old_page);
  EXPECT_EQ(Files(), std::vector<std::string>{"slide1.html"});
}

}  // namespace
}  // namespace parser_test

// Input nobody here wrote: the text of the fixture notes' rich text (with
// pass-through HTML among it) through the rich-text stream, their file
// resources as XML and as HTML, the HTML pages of the Python documentation
// and the inputs of the html5lib tree-construction tests. Each parses
// without a crash into a tree that holds together, and what it builds stays
// within a fixed multiple of its size.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "richtext/records/records.h"
#include "tests/html/parser/real_inputs.h"
#include "tests/html/parser/tree_fixture.h"
#include "tests/support/fixtures.h"

namespace parser_test {
namespace {

using RealInputTest = TreeTest;

// What a parse may build for each byte of input, plus a fixed allowance.
constexpr uint64_t kNodesPerInputByte = 1;
constexpr uint64_t kNodeAllowance = 1000;
constexpr uint64_t kHeapBytesPerInputByte = 64;
constexpr uint64_t kHeapAllowance = 256 * 1024;

// The counters around one parse.
class ParseCost {
 public:
  ParseCost() : nodes_(HtmlNodesMade()), bytes_(HtmlLiveBytes()) { HtmlResetPeakBytes(); }
  void ExpectWithin(size_t input_size) const {
    EXPECT_LE(HtmlNodesMade() - nodes_, kNodesPerInputByte * input_size + kNodeAllowance);
    EXPECT_LE(HtmlPeakBytes() - bytes_, kHeapBytesPerInputByte * input_size + kHeapAllowance);
  }

 private:
  uint64_t nodes_;
  uint64_t bytes_;
};

// Elements of the body that the markup wrote (not implied by the parser).
int WrittenElements(const html_node* root) {
  int count = 0;
  testsupport::WalkTree(
      root,
      [&](const html_node* node) {
        if ((node->type == StartTag || node->type == SelfClosingTag) && !node->implied && node->tag &&
            node->tag != g_tags.html && node->tag != g_tags.head && node->tag != g_tags.body)
          ++count;
      },
      [](const html_node*) {});
  return count;
}

bool Acceptable(plat::STATUS status) { return status == 0 || status == kStatusTablesTooDeep; }

TEST_F(RealInputTest, FixtureRichTextThroughTheRichTextStream) {
  TARNO_REQUIRE_FIXTURES();
  const auto composites = testsupport::FixtureComposites(testsupport::FixtureNotes());
  ASSERT_FALSE(composites.empty());
  testsupport::HtmlParseSettings settings;
  settings.encoding = kEncodingRaw;
  for (const auto& composite : composites) {
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    RecordList records(composite.records);
    const ParseCost cost;
    const auto parsed = testsupport::ParseHtml(records.Source(), settings);
    ASSERT_TRUE(Acceptable(parsed->status)) << parsed->status;
    EXPECT_EQ(testsupport::CheckImportTree(parsed->root), "");
    cost.ExpectWithin(records.InputSize());
  }
}

// Pass-through HTML in a body gives elements of its own.
TEST_F(RealInputTest, PassThroughBodiesGiveTheirElements) {
  TARNO_REQUIRE_FIXTURES();
  const auto composites = testsupport::FixtureComposites(testsupport::FixtureNotes());
  testsupport::HtmlParseSettings settings;
  settings.encoding = kEncodingRaw;
  int checked = 0;
  // (The pass-through group bodies, as in HCL-TECH-SOFTWARE+domino-jnx/0048,
  // keep their HTML outside text records; they are among all bodies above.)
  for (const char* folder : {"OpenNTF+XPagesToolkit/0009"}) {
    for (const auto& composite : composites) {
      if (composite.note->folder != folder || composite.item_name != "$Body") continue;
      SCOPED_TRACE(folder);
      RecordList records(composite.records);
      const auto parsed = testsupport::ParseHtml(records.Source(), settings);
      ASSERT_EQ(parsed->status, 0);
      EXPECT_GT(WrittenElements(parsed->root), 3);
      ++checked;
    }
  }
  if (checked == 0) GTEST_SKIP() << "the notes with pass-through bodies are not among the fixtures";
}

// File resources (XPages, XML, WSDL) are well-formed XML: no error as XML;
// as HTML they still give a tree the import can take.
TEST_F(RealInputTest, FileResourcesAsXmlAndAsHtml) {
  TARNO_REQUIRE_FIXTURES();
  int files = 0;
  int with_markup = 0;  // the others are style sheets and code
  for (const auto& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    if (composite.item_name != "$FileData") continue;
    SCOPED_TRACE(composite.note->folder + " " + composite.note->path);
    ++files;
    RecordList records(composite.records);
    testsupport::HtmlParseSettings xml;
    xml.xml = true;
    {
      const ParseCost cost;
      const auto parsed = testsupport::ParseHtml(records.Source(), xml);
      ASSERT_EQ(parsed->status, 0);
      EXPECT_EQ(parsed->lexer->errors, 0);
      EXPECT_EQ(VerifyTreeLinks(parsed->root), 1);
      cost.ExpectWithin(records.InputSize());
      if (GetHtmlElement(parsed->root) || parsed->root->first_child) ++with_markup;
    }
    const ParseCost cost;
    const auto parsed = testsupport::ParseHtml(records.Source());
    ASSERT_TRUE(Acceptable(parsed->status));
    EXPECT_EQ(testsupport::CheckImportTree(parsed->root), "");
    cost.ExpectWithin(records.InputSize());
  }
  if (files == 0) GTEST_SKIP() << "no file resources among the fixtures";
  EXPECT_GT(with_markup, 0);
}

constexpr int kPythonDocShards = 8;

class PythonDocTest : public TreeTest, public ::testing::WithParamInterface<int> {};

TEST_P(PythonDocTest, PagesParse) {
  const auto pages = PythonDocPages();
  if (pages.empty()) GTEST_SKIP() << "no HTML pages of python3-doc under /usr/share/doc (install python3-doc)";
  for (size_t i = size_t(GetParam()); i < pages.size(); i += kPythonDocShards) {
    const auto& page = pages[i];
    SCOPED_TRACE(page.string());
    const std::string html = ReadWhole(page);
    const ParseCost cost;
    const auto parsed = testsupport::ParseHtmlText(html);
    ASSERT_TRUE(Acceptable(parsed->status)) << parsed->status;
    ASSERT_EQ(testsupport::CheckImportTree(parsed->root), "");
    EXPECT_GT(WrittenElements(parsed->root), 10);
    cost.ExpectWithin(html.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, PythonDocTest, ::testing::Range(0, kPythonDocShards));

TEST_F(RealInputTest, Html5libTreeConstructionInputs) {
  const auto inputs = Html5libInputs();
  if (inputs.empty()) GTEST_SKIP() << "no html5lib tests under ../shared/fixtures/html5lib";
  EXPECT_GT(inputs.size(), 500u);
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    for (bool xml : {false, true}) {
      testsupport::HtmlParseSettings settings;
      settings.xml = xml;
      const ParseCost cost;
      const auto parsed = testsupport::ParseHtmlText(input, settings);
      ASSERT_TRUE(Acceptable(parsed->status)) << parsed->status;
      if (xml) EXPECT_EQ(VerifyTreeLinks(parsed->root), 1);
      else ASSERT_EQ(testsupport::CheckImportTree(parsed->root), "");
      cost.ExpectWithin(input.size());
    }
  }
}

// A parse's tree, its reports and the versions it left, as one text.
std::string TreeAndReports(const testsupport::ParsedHtml& parsed) {
  if (parsed.status != 0) return "status " + std::to_string(parsed.status);
  return testsupport::DumpHtmlTree(parsed) + "warnings " + std::to_string(parsed.lexer->warnings) + ", errors " +
         std::to_string(parsed.lexer->errors) + ", versions " + std::to_string(parsed.lexer->versions);
}

// The same bytes read from a stream (one character at a time).
std::unique_ptr<testsupport::ParsedHtml> ParseFromStream(const std::string& text,
                                                         const testsupport::HtmlParseSettings& settings) {
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (!file) return nullptr;
  testsupport::HtmlSource source;
  source.kind = testsupport::HtmlSource::kFile;
  source.file = file;
  auto parsed = testsupport::ParseHtml(source, settings);
  if (parsed->status == 0) std::fclose(file);
  return parsed;
}

void LiteralAttributes() { g_parser_options.literal_attributes = 1; }

// A text in memory is read a run of characters at a time where it can be;
// a stream one at a time: both give the same tree, reports and versions.
void ExpectSameFromMemoryAndStream(const std::string& text, const testsupport::HtmlParseSettings& settings) {
  if (text.empty()) return;  // a stream over no bytes cannot be opened
  const auto from_memory = testsupport::ParseHtmlText(text, settings);
  const auto from_stream = ParseFromStream(text, settings);
  ASSERT_NE(from_stream, nullptr);
  EXPECT_EQ(TreeAndReports(*from_memory), TreeAndReports(*from_stream));
}

struct SameReadCase {
  const char* name;
  const char* input;
  bool xml = false;
  void (*adjust)() = nullptr;
};

const SameReadCase kSameReadCases[] = {
    {"blanks and line ends fold", "<p>two  words\n\n and   lines \r\n\tand tabs </p>"},
    {"blanks around inline elements", "<p><b>bold</b> <i>it</i>\n<span>s</span> text <br>\nafter</p>"},
    {"preformatted keeps its blanks", "<pre>  a  \n b\tc  </pre>x"},
    {"text at the end keeps or drops its blank", "<p>end "},
    {"unfinished markup at the end", "<p>a <"},
    {"references among text", "a&amp;b &lt;c&gt; &nbsp; d&#233;&zork; & e"},
    {"non-ASCII among text", "<p>caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x94 x</p>"},
    {"names fold, values keep their case", "<P CLASS=\"A  B\" Id='x' DATA-Y=\"a\\b\">t</P>"},
    {"values with blanks, line ends and references",
     "<a title=\"a &amp; b   c\n d\" href=\"x y>z\" name='it\"s'>t</a>"},
    {"unquoted values and bare names", "<table><tr><td width=10 nowrap>x</td></tr></table><a href=/x/>y</a>"},
    {"a value that runs on", "<a href=\"x>y</a> <b class=\"c\">z</b>"},
    {"repeated and odd names", "<p a=1 A=2 b-c.d:e_f=3 =4 \"q\"=5>x</p>"},
    {"elements read as text", "<title> A  title </title><textarea> a  b </textarea><script> if (a < b && c) x(); "
                              "</script><style>p  { x: y }</style>"},
    {"markup that is not elements", "<!DOCTYPE html><!-- c --> <?php x ?> <% y %> <![CDATA[ z ]]> <![if x]>t"},
    {"literal values", "<p title=\"a   b\n c\">x</p>", false, LiteralAttributes},
    {"XML keeps the case of names", "<a B='1' c=\"x  y\">x  y<C/></a>", true},
};

TEST_F(RealInputTest, MemoryAndStreamReadTheSame) {
  for (const SameReadCase& c : kSameReadCases) {
    SCOPED_TRACE(c.name);
    testsupport::HtmlParseSettings settings;
    settings.xml = c.xml;
    settings.adjust = c.adjust;
    ExpectSameFromMemoryAndStream(c.input, settings);
  }
}

TEST_F(RealInputTest, MemoryAndStreamReadRealInputsTheSame) {
  const auto inputs = Html5libInputs();
  const auto pages = PythonDocPages();
  if (inputs.empty() && pages.empty()) GTEST_SKIP() << "neither html5lib tests nor python3-doc pages are here";
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    ExpectSameFromMemoryAndStream(input, {});
  }
  // A few pages of each kind: the whole set would take long under the sanitizers.
  constexpr size_t kPageStride = 97;
  for (size_t i = 0; i < pages.size(); i += kPageStride) {
    SCOPED_TRACE(pages[i].string());
    ExpectSameFromMemoryAndStream(ReadWhole(pages[i]), {});
  }
}

}  // namespace
}  // namespace parser_test

// Input nobody here wrote: the text of the fixture notes' rich text (with
// pass-through HTML among it) through the rich-text stream, their file
// resources as XML and as HTML, the HTML pages of the Python documentation
// and the inputs of the html5lib tree-construction tests. Each parses
// without a crash into a tree that holds together, and what it builds stays
// within a fixed multiple of its size.
#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace
}  // namespace parser_test

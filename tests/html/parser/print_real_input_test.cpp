// Real input, parsed, cleaned up and printed: the XHTML the XML printer
// writes is well-formed for xmllint, the pretty-printer's HTML balances its
// tags, and the printed text parses back to the same tree and prints the
// same text again.
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/html/parser/real_inputs.h"
#include "tests/html/parser/tree_fixture.h"

namespace parser_test {
namespace {

void AsXhtmlNumeric() { g_parser_options.numeric_entities = 1; }

testsupport::HtmlParseSettings XhtmlSettings() {
  testsupport::HtmlParseSettings settings;
  settings.output_xhtml = true;
  settings.passes = kImportMemoryText;
  settings.adjust = AsXhtmlNumeric;
  return settings;
}

// The whole tree printed by one of the printers.
std::string PrintTree(const testsupport::ParsedHtml& parsed, bool xml) {
  MemoryOutput output;
  html_output out{};
  g_parser_options.char_encoding = kEncodingUtf8;
  InitFileOutputStream(&out, output.file(), kEncodingUtf8);
  EXPECT_EQ(RunHtmlParserOperation([&] {
              if (xml) PrintNodeAsXml(&out, 0, 0, parsed.lexer, parsed.root);
              else PrintNodeAsHtml(&out, 0, 0, parsed.lexer, parsed.root);
              EndOutputLineIfAny(&out, 0);
            }),
            0);
  return output.Text();
}

// Server blocks and marked sections print as they came, which no XML
// reader need accept.
bool HoldsVerbatimBlocks(const html_node* root) {
  bool found = false;
  testsupport::WalkTree(
      root,
      [&](const html_node* node) {
        found = found || node->type == AspBlock || node->type == JsteBlock || node->type == PhpBlock ||
                node->type == MarkedSection;
      },
      [](const html_node*) {});
  return found;
}

// The tree below the html element as the printed text can keep it. The
// printer lays out the text: it breaks lines before elements and at
// blanks, so blanks are left out, and with them where one text ends and
// the next begins. Marks of implied elements
// go, and an empty element counts as written either way. An inline
// element holding blanks only is left out too: the parse moves blanks
// between such an element and the text before it in preformatted text.
// So is a br that ends its parent's content: the pass that trims such
// breaks finds a stray end tag's breaks in other places on the printed
// text. The content of
// script and style is left out: the XML printer escapes it as XML, which
// an HTML parse keeps as it reads it. The doctype follows from the markup,
// which the clean-up may have changed: it is left out too.
bool IsBlankInline(const testsupport::ParsedHtml& parsed, const html_node* node) {
  if (node->type != StartTag || !node->tag || !(node->tag->model & kModelInline) || !node->first_child) return false;
  for (const html_node* child = node->first_child; child; child = child->next) {
    if (child->type != TextNode) return false;
    if (parsed.Text(child).find_first_not_of(" \n\t\r") != std::string::npos) return false;
  }
  return true;
}

std::string ComparableDump(const testsupport::ParsedHtml& parsed) {
  const html_node* html = GetHtmlElement(parsed.root);
  if (!html) return "(no html)";
  std::string out;
  int depth = 0;
  std::string text;  // the texts of the current run
  auto flush_text = [&](int at_depth) {
    std::string letters;
    for (char c : text)
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') letters += c;
    if (!letters.empty()) out += std::string(size_t(at_depth) * 2, ' ') + "\"" + letters + "\"\n";
    text.clear();
  };
  const html_node* skipped = nullptr;  // a blank element being walked
  testsupport::WalkTree(
      html,
      [&](const html_node* node) {
        const bool trailing_break = node->tag && node->tag == g_tags.br && !node->next;
        if (skipped || trailing_break || IsBlankInline(parsed, node)) {
          if (!skipped) skipped = node;
          ++depth;
          return;
        }
        const bool raw = node->parent && node->parent->tag &&
                         (node->parent->tag == g_tags.script || node->parent->tag == g_tags.style);
        if (node->type == TextNode) {
          if (!raw) text += parsed.Text(node);
        } else {
          flush_text(depth);
          std::string line;
          testsupport::detail::AppendNode(line, parsed.lexer, node);
          if (line.size() >= 2 && line.compare(line.size() - 2, 2, " *") == 0) line.resize(line.size() - 2);
          if (line.size() >= 2 && line.compare(line.size() - 2, 2, "/>") == 0) line.replace(line.size() - 2, 2, ">");
          out += std::string(size_t(depth) * 2, ' ') + line + "\n";
        }
        ++depth;
      },
      [&](const html_node* node) {
        --depth;
        if (skipped) {
          if (node == skipped) skipped = nullptr;
          return;
        }
        if (node->type != TextNode) flush_text(depth + 1);
      });
  flush_text(0);
  return out;
}

bool HoldsPre(const testsupport::ParsedHtml& parsed) {
  bool found = false;
  testsupport::WalkTree(
      parsed.root, [&](const html_node* node) { found = found || (node->tag && node->tag == g_tags.pre); },
      [](const html_node*) {});
  return found;
}

// The text with every run of blanks as one blank and without empty lines:
// the parse moves blanks in preformatted text between prints.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n' && (out.empty() || out.back() == '\n')) continue;
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// A script or style whose text holds "<" or "&": the XML printer writes
// that text as it stands, as an HTML reader takes it, which an XML reader
// need not accept.
bool HoldsMarkupInScript(const testsupport::ParsedHtml& parsed) {
  bool found = false;
  testsupport::WalkTree(
      parsed.root,
      [&](const html_node* node) {
        if (node->type != TextNode || !node->parent || !node->parent->tag) return;
        if (node->parent->tag != g_tags.script && node->parent->tag != g_tags.style) return;
        const std::string text = parsed.Text(node);
        found = found || text.find_first_of("<&") != std::string::npos;
      },
      [](const html_node*) {});
  return found;
}

// A script or style whose text holds its own end tag, as the parse of a
// script that opens a comment keeps it: printed as HTML, that end tag ends
// the element early for any reader.
bool HoldsOwnEndTag(const testsupport::ParsedHtml& parsed) {
  bool found = false;
  testsupport::WalkTree(
      parsed.root,
      [&](const html_node* node) {
        if (node->type != TextNode || !node->parent || !node->parent->tag) return;
        if (node->parent->tag != g_tags.script && node->parent->tag != g_tags.style) return;
        std::string text = parsed.Text(node);
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        found = found || text.find(std::string("</") + node->parent->tag->name) != std::string::npos;
      },
      [](const html_node*) {});
  return found;
}

// Prints each input both ways into files of a folder, checks the round
// trip of the XHTML, then runs xmllint and the tag balance checker over
// the files at once.
class PrintRoundTrip : public TreeTest {
 protected:
  // A rich-text source (raw encoding) holds bytes the printed UTF-8 does
  // not: its tree is not compared with the printed text's, nor is that of
  // an input whose tree is only compared when `round_trip` is set.
  void Check(const std::string& label, const testsupport::HtmlSource& source, int32_t encoding = kEncodingUtf8,
             bool round_trip = true) {
    SCOPED_TRACE(label);
    testsupport::HtmlParseSettings settings = XhtmlSettings();
    settings.encoding = encoding;
    const auto parsed = testsupport::ParseHtml(source, settings);
    settings.encoding = kEncodingUtf8;  // what the printer writes
    if (parsed->status != 0) return;  // tables nested too deep: nothing to print
    const std::string xhtml = PrintTree(*parsed, true);
    const std::string html = PrintTree(*parsed, false);
    const std::string name = data_dir_.File(std::to_string(files_++));
    // A tree without an html element (nothing but a doctype, say) has no
    // root element to print.
    if (!HoldsVerbatimBlocks(parsed->root) && !HoldsMarkupInScript(*parsed) && GetHtmlElement(parsed->root)) {
      Write(name + ".xhtml", xhtml);
      xml_files_ += " " + name + ".xhtml";
    }
    if (!HoldsOwnEndTag(*parsed)) {
      Write(name + ".html", html);
      html_files_ += " " + name + ".html";
    }
    if (encoding != kEncodingUtf8 || !round_trip) return;

    const auto again = testsupport::ParseHtmlText(xhtml, settings);
    ASSERT_EQ(again->status, 0);
    EXPECT_EQ(ComparableDump(*again), ComparableDump(*parsed));
    // What the second print gives, a third gives again: the same tree, and
    // the same text where no preformatted text lets the parse move blanks.
    const std::string second = PrintTree(*again, true);
    const auto third = testsupport::ParseHtmlText(second, settings);
    EXPECT_EQ(ComparableDump(*third), ComparableDump(*again));
    if (!HoldsPre(*again)) {
      EXPECT_EQ(Squeezed(PrintTree(*third, true)), Squeezed(second));
    }
  }
  void CheckText(const std::string& label, const std::string& text, bool round_trip = true) {
    testsupport::HtmlSource source;
    source.text = text;
    Check(label, source, kEncodingUtf8, round_trip);
  }
  // xmllint and the checker over everything printed.
  void CheckFiles() {
    if (!xml_files_.empty()) {
      const std::string errors = data_dir_.File("xmllint.txt");
      const int status = std::system(("xmllint --noout --nonet" + xml_files_ + " 2>" + errors).c_str());
      const std::string report = ReadWhole(errors);
      EXPECT_EQ(status, 0) << report.substr(0, 4000) << FirstNamedFile(report);
      EXPECT_EQ(report.find("parser error"), std::string::npos);
    }
    if (!html_files_.empty()) {
      const std::string report_file = data_dir_.File("balance.txt");
      const std::string script = std::string(TARNO_SOURCE_DIR) + "/tests/html/parser/tag_balance.py";
      const int status = std::system(("python3 " + script + html_files_ + " >" + report_file).c_str());
      const std::string report = ReadWhole(report_file);
      EXPECT_EQ(status, 0) << report.substr(0, 4000) << FirstNamedFile(report);
    }
  }

 private:
  // The text of the first file a report names, to show what failed.
  static std::string FirstNamedFile(const std::string& report) {
    const size_t end = report.find(':');
    if (end == std::string::npos) return {};
    return "\nfirst file:\n" + ReadWhole(report.substr(0, end)).substr(0, 4000);
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  int files_ = 0;
  std::string xml_files_;
  std::string html_files_;
};

// A sample of the pages (every tenth, in four shards) keeps the run short;
// the parse test reads them all.
constexpr int kShards = 4;
constexpr size_t kPageStep = 10;

class PythonDocPrintTest : public PrintRoundTrip, public ::testing::WithParamInterface<int> {};

TEST_P(PythonDocPrintTest, PagesPrintAndParseBack) {
  const auto pages = PythonDocPages();
  if (pages.empty()) GTEST_SKIP() << "no HTML pages of python3-doc under /usr/share/doc (install python3-doc)";
  for (size_t i = size_t(GetParam()) * kPageStep / kShards; i < pages.size(); i += kPageStep)
    CheckText(pages[i].string(), ReadWhole(pages[i]));
  CheckFiles();
}

INSTANTIATE_TEST_SUITE_P(Shards, PythonDocPrintTest, ::testing::Range(0, kShards));

TEST_F(PrintRoundTrip, FixturePassThroughAndFileResources) {
  TARNO_REQUIRE_FIXTURES();
  int checked = 0;
  for (const auto& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    RecordList records(composite.records);
    Check(composite.note->folder + " " + composite.item_name, records.Source(), kEncodingRaw);
    ++checked;
  }
  EXPECT_GT(checked, 0);
  CheckFiles();
}

// The html5lib inputs probe the recovery from broken markup: what the
// recovery builds need not come back the same from its printed text (a
// listing ending a p, a comment left open in an iframe, the C1 controls a
// reference names), so only the printed text itself is checked.
TEST_F(PrintRoundTrip, Html5libInputs) {
  const auto inputs = Html5libInputs();
  if (inputs.empty()) GTEST_SKIP() << "no html5lib tests under ../shared/fixtures/html5lib";
  for (const std::string& input : inputs) CheckText(input, input, false);
  CheckFiles();
}

}  // namespace
}  // namespace parser_test

// Shared by the tests of the lexer, the tree builders, the doctype and the
// style texts: the reports of a parse as codes, and tokens read straight
// from the lexer.
#pragma once
#include <string>
#include <string_view>

#include "tests/html/parser/parser_fixture.h"
#include "tests/support/html_trees.h"

namespace parser_test {

// The codes reported while it lives, as "E12 A4 N2 X11 C1" (element,
// attribute, entity, error, character reports).
class ReportRecorder {
 public:
  ReportRecorder() {
    Codes().clear();
    SetHtmlReportObserver(&Record);
  }
  ~ReportRecorder() { SetHtmlReportObserver(nullptr); }
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;
  std::string Text() const {
    std::string out;
    for (const std::string& code : Codes()) out += (out.empty() ? "" : " ") + code;
    return out;
  }
  void Clear() { Codes().clear(); }

 private:
  static std::vector<std::string>& Codes() {
    static std::vector<std::string> codes;
    return codes;
  }
  static void Record(int32_t kind, int32_t code) {
    static constexpr const char* kLetters = "?ACNXE";
    Codes().push_back(std::string(1, kLetters[kind >= 1 && kind <= 5 ? kind : 0]) + std::to_string(code));
  }
};

struct LexedTokens {
  std::string tokens;   // one dump line per token, joined by " | "
  std::string reports;
};

// Reads every token of `text` in `mode` (the content of a script, style or
// server start tag through ReadRawElementText).
inline LexedTokens LexText(std::string_view text, int32_t mode, int32_t encoding = kEncodingUtf8) {
  LexedTokens result;
  ReportRecorder reports;
  const plat::STATUS status = RunHtmlParserOperation([&] {
    g_parser_options.char_encoding = encoding;
    html_input* input = CreateMemoryInputStream(text.data(), uint32_t(text.size()));
    html_lexer* lexer = CreateLexer(input);
    input->lexer = lexer;
    for (int i = 0; i < 10000; ++i) {
      html_node* node = ReadNextToken(lexer, mode);
      if (!node) break;
      std::string line;
      testsupport::detail::AppendNode(line, lexer, node);
      result.tokens += (result.tokens.empty() ? "" : " | ") + line;
      if (node->type == StartTag && node->tag && node->tag->build == BuildScriptContent) {
        html_node* content = ReadRawElementText(lexer, node);
        std::string inner;
        if (content) testsupport::detail::AppendNode(inner, lexer, content);
        result.tokens += " | " + (content ? inner : std::string("(empty)"));
        DestroyNodeList(content);
      }
      DestroyNodeList(node);
    }
    DestroyLexer(lexer);
    HtmlFree(input);
  });
  EXPECT_EQ(status, 0);
  result.reports = reports.Text();
  return result;
}

class TreeTest : public ParserTest {
 protected:
  // The dump of `html` parsed as the import's set-up does; the reports land
  // in reports_.
  std::string Tree(std::string_view html, const testsupport::HtmlParseSettings& settings = {}) {
    reports_.Clear();
    parsed_ = testsupport::ParseHtmlText(html, settings);
    EXPECT_EQ(parsed_->status, 0);
    if (!parsed_->root) return "(no tree)";
    if (!settings.xml) {
      EXPECT_EQ(testsupport::CheckImportTree(parsed_->root), "") << html;
    }
    return testsupport::DumpHtmlTree(*parsed_);
  }
  // The lines of the body's content (dumped from the body), or of the
  // whole document when there is no body.
  std::string Body(std::string_view html, const testsupport::HtmlParseSettings& settings = {}) {
    return BodyOf(Tree(html, settings));
  }
  // The body's lines of a whole dump.
  static std::string BodyOf(const std::string& all) {
    const size_t at = all.find("\n    <body");
    if (at == std::string::npos) return all;
    std::string out;
    size_t line_start = at + 1;
    while (line_start < all.size()) {
      size_t end = all.find('\n', line_start);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(line_start, end - line_start);
      if (line.size() >= 4 && line.compare(0, 4, "    ") == 0) line = line.substr(4);
      out += (out.empty() ? "" : "\n") + line;
      line_start = end + 1;
    }
    return out;
  }

  ReportRecorder reports_;
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
};

}  // namespace parser_test

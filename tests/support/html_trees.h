// Parsing HTML and XML the way the import's set-ups do (without the
// conversion into rich text), writing a parsed tree as text (a line per
// node), and checking that a tree is what the import may rely on.
// Header only, so that the fuzz entry points and the benchmarks can use it
// without the rest of the test support.
#pragma once
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "html/parser/parser.h"
#include "session/session.h"

namespace testsupport {

// Where the HTML comes from.
struct HtmlSource {
  enum Kind { kMemory, kRichText, kFile } kind = kMemory;
  std::string_view text;                  // kMemory (may hold zero bytes)
  html_record_cursor* cursor = nullptr;   // kRichText
  std::FILE* file = nullptr;              // kFile; the parse closes it when it is abandoned
};

// The options a set-up would set from its words; `adjust` runs last and
// may set any other option.
struct HtmlParseSettings {
  bool xml = false;                       // input-xml: the XML tree builder
  int32_t encoding = kEncodingUtf8;
  bool output_xhtml = false;
  bool output_xml = false;
  // The clean-up passes of an import kind (html_import_kind), or none.
  int32_t passes = kNoPasses;
  void (*adjust)() = nullptr;
  static constexpr int32_t kNoPasses = -1;
};

// A parse's result: the tree and the lexer whose buffer holds its text.
// Both are freed with it (tree first).
struct ParsedHtml {
  plat::STATUS status = 0;    // 0, 257 (abandoned), 14409 (tables nested too deep)
  html_node* root = nullptr;
  html_lexer* lexer = nullptr;
  int word_html = 0;          // a memory text import marks the import as Word HTML

  ParsedHtml() = default;
  ParsedHtml(const ParsedHtml&) = delete;
  ParsedHtml& operator=(const ParsedHtml&) = delete;
  ~ParsedHtml() {
    DestroyNodeList(root);
    DestroyLexer(lexer);
  }
  std::string Text(const html_node* node) const {
    if (!node || !lexer || node->end <= node->start) return {};
    return std::string(lexer->text + node->start, node->end - node->start);
  }
};

inline constexpr int kMaxTableNesting = 9;

// Calls `enter` for each node below and with `root` in document order and
// `leave` after its content, without recursion.
template <typename Enter, typename Leave>
void WalkTree(const html_node* root, Enter&& enter, Leave&& leave) {
  const html_node* node = root;
  while (node) {
    enter(node);
    if (node->first_child) {
      node = node->first_child;
      continue;
    }
    for (;;) {
      leave(node);
      if (node == root) return;
      if (node->next) {
        node = node->next;
        break;
      }
      node = node->parent;
    }
  }
}

inline int TableNesting(const html_node* root) {
  int depth = 0, deepest = 0;
  WalkTree(
      root,
      [&](const html_node* node) {
        if (node->tag && node->tag == g_tags.table) deepest = std::max(deepest, ++depth);
      },
      [&](const html_node* node) {
        if (node->tag && node->tag == g_tags.table) --depth;
      });
  return deepest;
}

namespace detail {

inline html_input* OpenSource(const HtmlSource& source) {
  switch (source.kind) {
    case HtmlSource::kRichText: return CreateRichTextInputStream(source.cursor);
    case HtmlSource::kFile:
      g_parser_runtime.input_file = source.file;
      return CreateFileInputStream(source.file);
    default: {
      // A length of 0 would measure the text: an empty source reads "".
      const std::string_view text = source.text.empty() ? std::string_view("", 0) : source.text;
      html_input* input = CreateMemoryInputStream(text.data(), uint32_t(text.size()));
      if (text.empty()) input->length = 0;
      return input;
    }
  }
}

}  // namespace detail

// The set-up of an import before its conversion: start-up and reset, the
// options, the stream and lexer, the tree, its checks and the doctype.
// Everything runs inside one parser operation: an abandoned parse gives
// 257 and leaves nothing.
inline std::unique_ptr<ParsedHtml> ParseHtml(const HtmlSource& source, const HtmlParseSettings& settings = {}) {
  auto parsed = std::make_unique<ParsedHtml>();
  html_node* root = nullptr;
  html_lexer* lexer = nullptr;
  plat::STATUS checks = 0;
  int word_html = 0;
  const plat::STATUS status = RunHtmlParserOperation([&] {
    InitHtmlParser();
    ResetHtmlParser();
    g_parser_options.write_back = 1;
    g_parser_options.char_encoding = settings.encoding;
    g_parser_options.input_xml = settings.xml ? 1 : 0;
    g_parser_options.output_xhtml = settings.output_xhtml ? 1 : 0;
    g_parser_options.output_xml = settings.output_xml ? 1 : 0;
    if (settings.adjust) settings.adjust();
    ReconcileParserOptions();
    html_input* input = detail::OpenSource(source);
    lexer = CreateLexer(input);
    lexer->error_output = g_parser_runtime.error_output;
    input->lexer = lexer;
    lexer->warnings = 0;
    root = g_parser_options.input_xml ? BuildXmlDocumentTree(lexer) : BuildDocumentTree(lexer);
    if (!g_parser_options.input_xml) {
      if (!VerifyTreeLinks(root)) checks = kStatusBadInput;
      else if (TableNesting(root) > kMaxTableNesting) checks = kStatusTablesTooDeep;
      if (settings.passes != HtmlParseSettings::kNoPasses) word_html = RunCleanupPasses(lexer, root, settings.passes);
      if (!VerifyTreeLinks(root)) {
        LogText(kStatusBadInput, "Panic - HTML tree has lost its integrity");
        checks = kStatusBadInput;
      }
      if (root->first_child) {
        if (g_parser_options.output_xhtml) AdjustXhtmlDoctype(lexer, root);
        else AdjustHtmlDoctype(lexer, root);
        if (g_parser_options.output_xml && g_parser_options.add_xml_decl) EnsureXmlDeclaration(lexer, root);
      }
    }
    g_parser_runtime.total_warnings += lexer->warnings;
    g_parser_runtime.total_errors += lexer->errors;
    HtmlFree(input);
    lexer->input = nullptr;
    if (source.kind == HtmlSource::kFile) g_parser_runtime.input_file = nullptr;
    if (lexer->errors) ReportDocumentErrors(g_parser_runtime.error_output);
  });
  parsed->status = status ? status : checks;
  if (status == 0) {
    parsed->root = root;
    parsed->lexer = lexer;
    parsed->word_html = word_html;
  }
  return parsed;
}

inline std::unique_ptr<ParsedHtml> ParseHtmlText(std::string_view text, const HtmlParseSettings& settings = {}) {
  HtmlSource source;
  source.text = text;
  return ParseHtml(source, settings);
}

namespace detail {

inline void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else out += c;
  }
}

inline std::string NodeText(const html_lexer* lexer, const html_node* node) {
  if (!lexer || !lexer->text || node->end <= node->start || node->end > lexer->buffer_length) return {};
  return std::string(lexer->text + node->start, node->end - node->start);
}

inline void AppendAttributes(std::string& out, const html_lexer* lexer, const html_node* node) {
  // The list holds them in the reverse of their source order.
  std::string attributes;
  for (const html_attribute* record = node->attributes; record; record = record->next) {
    std::string one = " ";
    const html_node* block = record->asp ? record->asp : record->php;
    if (block) {
      one += record->asp ? "<%" : "<?";
      one += NodeText(lexer, block);
      one += record->asp ? "%>" : "?>";
    } else {
      one += record->name ? record->name : "";
      if (record->value) {
        one += "=\"";
        one += record->value;
        one += "\"";
      }
    }
    attributes.insert(0, one);
  }
  out += attributes;
}

inline void AppendNode(std::string& out, const html_lexer* lexer, const html_node* node) {
  const std::string text = NodeText(lexer, node);
  const char* name = node->element ? node->element : "";
  switch (node->type) {
    case DocumentNode: out += "#document"; break;
    case DoctypeNode: out += "<!DOCTYPE " + text + ">"; break;
    case CommentNode: out += "<!--" + text + ">"; break;  // the text ends with "--"
    case PiNode: out += "<?" + text + ">"; break;
    case CDataNode: out += "<![CDATA[" + text + "]]>"; break;
    case MarkedSection: out += "<![" + text + "]>"; break;
    case AspBlock: out += "<%" + text + "%>"; break;
    case JsteBlock: out += "<#" + text + "#>"; break;
    case PhpBlock: out += "<?" + text + "?>"; break;
    case TextNode:
      out += '"';
      AppendEscaped(out, text);
      out += '"';
      break;
    case CloseTag: out += std::string("</") + name + ">"; break;
    default:
      out += std::string("<") + name;
      AppendAttributes(out, lexer, node);
      out += node->type == SelfClosingTag ? "/>" : ">";
      if (node->implied) out += " *";
      break;
  }
}

}  // namespace detail

// The tree as text: a line per node, indented two blanks per level; an
// implied element ends in " *".
inline std::string DumpHtmlTree(const html_lexer* lexer, const html_node* root) {
  std::string out;
  int depth = 0;
  WalkTree(
      root,
      [&](const html_node* node) {
        if (!out.empty()) out += '\n';
        out.append(size_t(depth) * 2, ' ');
        detail::AppendNode(out, lexer, node);
        ++depth;
      },
      [&](const html_node*) { --depth; });
  return out;
}

inline std::string DumpHtmlTree(const ParsedHtml& parsed) { return DumpHtmlTree(parsed.lexer, parsed.root); }

// What the HTML import receives: a document of at most one doctype,
// comments and the like and at most one html element; under html a head
// (first) and a body or framesets; no end tags; every element with a tag;
// tables holding only table parts, row groups rows, rows cells. Empty when
// it holds, else what failed.
inline std::string CheckImportTree(const html_node* root) {
  if (!root || root->type != DocumentNode) return "no document node";
  if (!VerifyTreeLinks(root)) return "broken links";
  int doctypes = 0, htmls = 0;
  for (const html_node* child = root->first_child; child; child = child->next) {
    if (child->type == DoctypeNode) ++doctypes;
    else if (child->type == StartTag && child->tag == g_tags.html) ++htmls;
    else if (child->type == TextNode || child->type == StartTag || child->type == SelfClosingTag ||
             child->type == CloseTag)
      return "content outside html";
  }
  if (doctypes > 1) return "two doctypes";
  if (htmls > 1) return "two html elements";
  if (const html_node* html = GetHtmlElement(root)) {
    const html_node* first_element = nullptr;
    int bodies = 0, framesets = 0;
    for (const html_node* child = html->first_child; child; child = child->next) {
      if (child->type == TextNode) return "text in html";
      if (child->type != StartTag && child->type != SelfClosingTag) continue;
      if (!first_element) first_element = child;
      if (child->tag == g_tags.body) ++bodies;
      else if (child->tag == g_tags.frameset) ++framesets;
      else if (child->tag != g_tags.head) return std::string("html holds ") + child->element;
    }
    if (!first_element || first_element->tag != g_tags.head) return "html without head first";
    if (bodies + (framesets ? 1 : 0) != 1) return "html without one body or frameset";
  }
  std::string problem;
  WalkTree(
      root,
      [&](const html_node* node) {
        if (!problem.empty()) return;
        if (node->type == CloseTag) problem = std::string("end tag ") + (node->element ? node->element : "");
        else if ((node->type == StartTag || node->type == SelfClosingTag) && !node->tag)
          problem = std::string("element without tag ") + (node->element ? node->element : "");
        if (!problem.empty() || !node->parent || !node->parent->tag) return;
        const html_tag* parent = node->parent->tag;
        const bool element = node->type == StartTag || node->type == SelfClosingTag;
        const bool text = node->type == TextNode;
        if (parent == g_tags.table && (text || (element && !(node->tag->model & kModelTable))))
          problem = std::string("table holds ") + (text ? "text" : node->element);
        else if ((parent == g_tags.tbody || parent == g_tags.thead || parent == g_tags.tfoot) &&
                 (text || (element && node->tag != g_tags.tr)))
          problem = std::string("row group holds ") + (text ? "text" : node->element);
        else if (parent == g_tags.tr && (text || (element && node->tag != g_tags.td && node->tag != g_tags.th)))
          problem = std::string("row holds ") + (text ? "text" : node->element);
      },
      [](const html_node*) {});
  return problem;
}

}  // namespace testsupport

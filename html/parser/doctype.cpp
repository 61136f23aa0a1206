// The doctype: the version it names, the version the document resolves to,
// and the doctype and namespace the output gets.
#include "html/parser/doctype.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>
#include <string_view>

#include "html/parser/attributes.h"
#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/pass_walk.h"
#include "html/parser/passes.h"
#include "html/parser/printer.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"
#include "session/session.h"

namespace {

// Settles which HTML version a page follows and gives the tree a fitting doctype, namespace, XML
// declaration and generator meta. VersionFromDoctype reads the version a doctype names, and
// ResolveHtmlVersion weighs the lexer's record of it against lexer->versions, the bits for
// versions the content still allows. Both Adjust functions clear the Strict bit on evidence in the
// tree before they choose a version, so they need the finished tree. Text of nodes is a start and
// end offset into the lexer's buffer, without a terminator, and new text is appended there.
constexpr const char* kStrictDtd = "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd";
constexpr const char* kTransitionalDtd = "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd";
constexpr const char* kFramesetDtd = "http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd";
constexpr const char* kParserName = "HTML-Glean";
constexpr const char* kGeneratorSite = "https://www.example.org/tarno/";
constexpr uint32_t kDoctypeVersions = 0x1F;
constexpr int32_t kSystemIdentifierIndentRoom = 6;

// Returns the first row that shares a bit with `version`. The 4.0 and 4.01 rows carry the same
// bits, so kVersionHtml40Strict gives "HTML 4.01", the earlier row. Zero matches no row and gives
// null.
const html_version_row* RowOf(uint32_t version) {
  for (const html_version_row& row : kHtmlVersionRows) {
    if (row.version & version) return &row;
  }
  return nullptr;
}

// Looks at direct children, not deeper. A null parent gives null, which lets GetHeadElement chain
// two lookups when there is no html element.
html_node* FirstChildWithTag(const html_node* parent, const html_tag* tag) {
  if (!parent || !tag) return nullptr;
  for (html_node* child = parent->first_child; child; child = child->next) {
    if (child->tag == tag) return child;
  }
  return nullptr;
}

// The length is tested first, since the text runs on into other buffer content and has no
// terminator to stop the comparison.
bool StartsNoCase(const char* text, uint32_t length, const char* prefix) {
  const uint32_t n = HtmlStrLen(prefix);
  return length >= n && EqualNoCase(text, prefix, n);
}

// The keyword at `at` is written in upper case.
void UpperKeyword(char* at, const char* keyword) { std::memcpy(at, keyword, std::strlen(keyword)); }

// The version of a public identifier after its first double quote.
uint32_t VersionOfPublicIdentifier(const char* text, uint32_t length) {
  // The text starts at the PUBLIC keyword, so the identifier is found by its opening quote.
  const char* quote = static_cast<const char*>(std::memchr(text, '"', length));
  if (!quote) return 0;
  const char* p = quote + 1;
  const uint32_t rest = length - uint32_t(p - text);
  static constexpr const char kW3c[] = "-//W3C//DTD ";
  static constexpr const char kIetf[] = "-//IETF//DTD ";
  if (rest >= sizeof kW3c - 1 && std::memcmp(p, kW3c, sizeof kW3c - 1) == 0) {
    const char* name = p + sizeof kW3c - 1;
    const char* end = name;
    while (end < text + length && *end != '/') ++end;
    // The name runs up to the next slash, so "-//W3C//DTD HTML 4.01 Transitional//EN" gives "HTML
    // 4.01 Transitional". Comparing the length as well keeps the row "HTML 4.01" from matching it
    // as a prefix. XHTML names are not compared, so an XHTML identifier gives 0.
    const size_t name_length = size_t(end - name);
    for (const html_version_row& row : kHtmlVersionRows) {
      if (std::strlen(row.html_name) == name_length && std::memcmp(row.html_name, name, name_length) == 0)
        return row.version;
    }
    return 0;
  }
  if (rest >= sizeof kIetf - 1 && std::memcmp(p, kIetf, sizeof kIetf - 1) == 0) {
    const char* name = p + sizeof kIetf - 1;
    const char* end = name;
    while (end < text + length && *end != '/') ++end;
    // Under the IETF prefix, HTML 2.0 is the one name recognised; others give 0.
    const bool html20 = size_t(end - name) == 8 && std::memcmp(name, "HTML 2.0", 8) == 0;
    return html20 ? uint32_t(kVersionHtml20) : 0u;
  }
  return 0;
}

// The doctype gets new text at the end of the buffer.
void SetDoctypeText(html_lexer* lexer, html_node* doctype, const char* const* parts) {
  // The old text stays in the buffer, and the node simply stops pointing at it.
  doctype->start = lexer->buffer_length;
  for (const char* const* part = parts; *part; ++part) PutBufferString(lexer, *part);
  doctype->end = lexer->buffer_length;
}

// The length test keeps the comparison inside the node's own text.
bool IsXmlDeclaration(const html_lexer* lexer, const html_node* node) {
  return node && node->type == PiNode && node->end - node->start >= 3 &&
         std::memcmp(lexer->text + node->start, "xml", 3) == 0;
}

// A new doctype is the document's first node, but after an XML declaration,
// which no XML reader accepts anywhere but at the very start.
html_node* DoctypeOrNew(html_lexer* lexer, html_node* root) {
  // An existing doctype keeps its place in the tree, and the callers then replace its text.
  if (html_node* doctype = GetDoctypeNode(root)) return doctype;
  html_node* doctype = AllocateNode();
  doctype->type = DoctypeNode;
  doctype->start = doctype->end = lexer->buffer_length;
  if (IsXmlDeclaration(lexer, root->first_child)) LinkNodeAfter(root->first_child, doctype);
  else PrependChildNode(root, doctype);
  return doctype;
}

// Frees the node, so a doctype pointer fetched earlier must not be used afterwards.
void RemoveDoctype(html_node* root) {
  if (html_node* doctype = GetDoctypeNode(root)) RemoveAndFreeNode(doctype);
}

}  // namespace

// The order matters: RowOf takes the first row with a matching bit, so the 4.01 rows must stay
// ahead of the 4.0 rows for output to name 4.01. The 4.0 rows serve to recognise the older names
// in a doctype.
const html_version_row kHtmlVersionRows[8] = {
    {"HTML 4.01", "XHTML 1.0 Strict", kStrictDtd, kVersionHtml40Strict},
    {"HTML 4.01 Transitional", "XHTML 1.0 Transitional", kTransitionalDtd, kVersionHtml40Loose},
    {"HTML 4.01 Frameset", "XHTML 1.0 Frameset", kFramesetDtd, kVersionFrameset},
    {"HTML 4.0", "XHTML 1.0 Strict", kStrictDtd, kVersionHtml40Strict},
    {"HTML 4.0 Transitional", "XHTML 1.0 Transitional", kTransitionalDtd, kVersionHtml40Loose},
    {"HTML 4.0 Frameset", "XHTML 1.0 Frameset", kFramesetDtd, kVersionFrameset},
    {"HTML 3.2", "XHTML 1.0 Transitional", kTransitionalDtd, kVersionHtml32},
    {"HTML 2.0", "XHTML 1.0 Strict", kStrictDtd, kVersionHtml20},
};
const char* const kXhtmlNamespace = "http://www.w3.org/1999/xhtml";

html_node* GetHtmlElement(const html_node* root) { return FirstChildWithTag(root, g_tags.html); }

html_node* GetHeadElement(const html_node* root) { return FirstChildWithTag(GetHtmlElement(root), g_tags.head); }

// Goes through the root's children, because an XML declaration or other nodes may stand before the
// doctype.
html_node* GetDoctypeNode(const html_node* root) {
  if (!root) return nullptr;
  for (html_node* child = root->first_child; child; child = child->next) {
    if (child->type == DoctypeNode) return child;
  }
  return nullptr;
}

// For each keyword the first occurrence in any case decides: "public" matches PUBLIC without
// regard to case but not exactly, so the result is false. A keyword that does not occur is no
// objection.
bool DoctypeKeywordsWellCased(const char* text, uint32_t length) {
  for (const char* keyword : {"SYSTEM", "PUBLIC", "//DTD", "//W3C", "//EN"}) {
    const uint32_t n = uint32_t(std::strlen(keyword));
    const char* p = text;
    for (uint32_t rest = length; n < rest; ++p, --rest) {
      if (EqualNoCase(keyword, p, n)) {
        if (std::strncmp(keyword, p, n) != 0) return false;
        break;
      }
    }
  }
  return true;
}

// Returns the version bit the doctype names, or 0 when it names none that is known. It also
// changes state: keywords are put in upper case in the lexer's buffer, and a doctype with neither
// SYSTEM nor PUBLIC after "html " sets bad_doctype.
uint32_t VersionFromDoctype(html_lexer* lexer, html_node* doctype) {
  if (!doctype || doctype->end <= doctype->start) return 0;
  char* text = lexer->text + doctype->start;
  const uint32_t length = doctype->end - doctype->start;
  if (!StartsNoCase(text, length, "html ")) return 0;
  // This check has to come before the keywords are rewritten below, which would hide the
  // lower-case spelling.
  if (!DoctypeKeywordsWellCased(text, length)) ReportElementProblem(lexer, nullptr, doctype, kDtdNotUpperCase);
  char* after = text + 5;
  const uint32_t rest = length - 5;
  // A SYSTEM doctype has no public identifier to read a version from, but it is not marked as bad.
  if (StartsNoCase(after, rest, "SYSTEM ")) {
    UpperKeyword(after, "SYSTEM");
    return 0;
  }
  if (!StartsNoCase(after, rest, "PUBLIC ")) {
    // Noted here and reported later, by AdjustHtmlDoctype.
    lexer->bad_doctype = 1;
    return 0;
  }
  UpperKeyword(after, "PUBLIC");
  return VersionOfPublicIdentifier(after, rest);
}

// The doctype's version wins if the content still allows it. Otherwise the conflict is reported
// and the likely version of the content is taken, so calling this can write a message.
uint32_t ResolveHtmlVersion(html_lexer* lexer) {
  const uint32_t named = lexer->doctype_version & kDoctypeVersions;
  if (named) {
    if (lexer->versions & named) return named;
    ReportElementProblem(lexer, nullptr, nullptr, kInconsistentVersion);
  }
  return LikelyHtmlVersion(lexer);
}

const char* HtmlVersionLabel(html_lexer* lexer) {
  const html_version_row* row = RowOf(ResolveHtmlVersion(lexer));
  if (!row) return nullptr;
  // One row serves both names: for kVersionHtml40Loose the label is "HTML 4.01 Transitional", or
  // "XHTML 1.0 Transitional" if the document declares XHTML.
  return lexer->declares_xhtml ? row->xhtml_name : row->html_name;
}

namespace {

// Text or an inline element as a child of the body, which HTML 4 Strict
// does not allow. Taken from the finished tree, not while reading: recovery
// puts some there (text moved out of a table, breaks for stray end tags)
// and the clean-up takes some away (a break the body ends with), so that
// the printed page reads back to the same answer. The content of an element
// printed without its tags stands in the body as printed.
bool BodyHoldsInlineContent(const html_node* root) {
  const html_node* body = GetBodyElement(root);
  for (const html_node* child = body ? FirstPrintedChild(body) : nullptr; child; child = PrintedNext(child)) {
    if (child->type == TextNode) return true;
    const bool element = child->type == StartTag || child->type == SelfClosingTag;
    // An inline element whose model also has kModelMixed does not count against Strict.
    if (element && child->tag && (child->tag->model & kModelInline) && !(child->tag->model & kModelMixed)) return true;
  }
  return false;
}

// AdjustXhtmlDoctype writes this same constant, so a doctype it has printed is found again by the
// exact search below.
constexpr char kXhtmlTransitional[] = "-//W3C//DTD XHTML 1.0 Transitional//EN";

// The doctype names XHTML 1.0 Transitional, as the last print of the
// document wrote it: the content may allow Strict once recovery has
// dropped what ruled it out, and the doctype stays as it was printed.
bool DeclaresXhtmlTransitional(const html_lexer* lexer, const html_node* root) {
  const html_node* doctype = GetDoctypeNode(root);
  if (!doctype || !lexer->text || doctype->end <= doctype->start) return false;
  const std::string_view text(lexer->text + doctype->start, doctype->end - doctype->start);
  return text.find(kXhtmlTransitional) != std::string_view::npos;
}

// The element a node stands in as printed: its parent, or the nearest one
// above printed with its tags.
const html_node* PrintedParent(const html_node* node) {
  const html_node* parent = node->parent;
  while (parent && PrintsWithoutTags(parent)) parent = parent->parent;
  return parent;
}

// Text in an element built as block content (div, li, blockquote, ...),
// which the block builder takes as ruling out HTML 4 Strict. Taken from the
// finished tree too: the clean-up makes some (a list holding only text
// becomes a div holding it), and the printed page reads back with it. Text
// of an element printed without its tags stands in that element's place.
bool BlockHoldsText(html_node* root) {
  bool found = false;
  WalkPreOrder(root, [&](html_node* node) {
    // Once text is found, the remaining visits return at once. Empty text nodes do not count.
    if (found || node->type != TextNode || node->end <= node->start) return;
    const html_node* parent = PrintedParent(node);
    if (parent && parent->tag && parent->tag->build == BuildBlockContent) found = true;
  });
  return found;
}

void RuleOutStrictForBodyContent(html_lexer* lexer, html_node* root) {
  // Named so that it lives through both checks below and not just its own statement.
  const KeptDivChains chains;
  if (BodyHoldsInlineContent(root) || BlockHoldsText(root)) lexer->versions &= ~kVersionHtml40Strict;
}

}  // namespace

// Returns 1 when the doctype is settled, whether kept, removed, rewritten or left to XML output,
// and 0 when no version could be determined and the tree's doctype stays as it is.
int AdjustHtmlDoctype(html_lexer* lexer, html_node* root) {
  RuleOutStrictForBodyContent(lexer, root);
  if (lexer->bad_doctype) ReportElementProblem(lexer, nullptr, nullptr, kMalformedDoctype);
  if (g_parser_options.output_xml) return 1;
  html_node* doctype = GetDoctypeNode(root);
  uint32_t version = 0;
  const char* user_text = nullptr;
  switch (g_parser_options.doctype_mode) {
    case kDoctypeOmit:
      RemoveDoctype(root);
      return 1;
    case kDoctypeStrict:
    case kDoctypeLoose:
      RemoveDoctype(root);
      version = g_parser_options.doctype_mode == kDoctypeStrict ? kVersionHtml40Strict : kVersionHtml40Loose;
      break;
    case kDoctypeUser:
      // The user's text replaces the identifier; the version is set here so that the zero test
      // below lets this mode through.
      version = kVersionHtml40Strict;
      user_text = g_parser_options.doctype_text ? g_parser_options.doctype_text : "";
      break;
    default:
      if (doctype) {
        // A doctype naming no known version is left alone. One the content agrees with is kept.
        // One the content contradicts is rewritten: a Strict doctype over bare text in the body
        // fails the test below, because the Strict bit was cleared at the start.
        if (lexer->doctype_version == 0) return 0;
        if (lexer->versions & lexer->doctype_version) return 1;
      }
      version = LikelyHtmlVersion(lexer);
      break;
  }
  if (version == 0) return 0;
  const html_version_row* row = RowOf(version);
  // XML input and XHTML documents get the namespace on the html element here, and no HTML doctype.
  if (g_parser_options.input_xml || lexer->declares_xhtml) {
    RemoveDoctype(root);
    SetHtmlXmlns(lexer, root, kXhtmlNamespace);
    return 1;
  }
  // Fetched again, because the Strict and Loose modes have freed the node found earlier.
  doctype = DoctypeOrNew(lexer, root);
  if (user_text) {
    const char* parts[] = {"html PUBLIC ", user_text, nullptr};
    SetDoctypeText(lexer, doctype, parts);
  } else if (version == kVersionHtml20) {
    // HTML 2.0 needs its own branch, since its identifier has the IETF prefix and not the W3C one.
    const char* parts[] = {"html PUBLIC ", "\"-//IETF//DTD HTML 2.0//EN\"", nullptr};
    SetDoctypeText(lexer, doctype, parts);
  } else {
    const char* parts[] = {"html PUBLIC ", "\"-//W3C//DTD ", row->html_name, "//EN\"", nullptr};
    SetDoctypeText(lexer, doctype, parts);
  }
  return 1;
}

// Transitional is the default; Strict is taken on request, or in automatic mode when the content
// allows it. Returns 1 when the doctype is omitted and 0 otherwise.
int AdjustXhtmlDoctype(html_lexer* lexer, html_node* root) {
  const int32_t mode = g_parser_options.doctype_mode;
  if (mode == kDoctypeOmit) {
    RemoveDoctype(root);
    return 1;
  }
  const char* public_identifier = kXhtmlTransitional;
  const char* system_identifier = kTransitionalDtd;
  RuleOutStrictForBodyContent(lexer, root);
  // Must be read before SetDoctypeText below replaces the text that this looks at.
  const bool strict_content = (lexer->versions & kVersionHtml40Strict) && !DeclaresXhtmlTransitional(lexer, root);
  if (mode == kDoctypeStrict || (mode == kDoctypeAuto && strict_content)) {
    public_identifier = "-//W3C//DTD XHTML 1.0 Strict//EN";
    system_identifier = kStrictDtd;
  } else if (mode == kDoctypeUser) {
    public_identifier = g_parser_options.doctype_text ? g_parser_options.doctype_text : "";
    system_identifier = "";
  }
  SetHtmlXmlns(lexer, root, kXhtmlNamespace);
  html_node* doctype = DoctypeOrNew(lexer, root);
  // User text may bring its own quotes, so they are added only if it does not start with one.
  const bool quoted = public_identifier[0] == '"';
  // The 55 characters of the Transitional identifier are indented from a wrap of 62 up, as 55 < 62
  // - 6. Signed 64-bit arithmetic lets a wrap below 6 give a negative limit, and so no indent,
  // where unsigned would wrap to a huge one.
  const bool indent = int64_t(HtmlStrLen(system_identifier)) < int64_t(g_parser_options.wrap) - kSystemIdentifierIndentRoom;
  const char* parts[] = {"html PUBLIC ", quoted ? "" : "\"", public_identifier, quoted ? "" : "\"", "\n",
                         indent ? "    " : "", "\"", system_identifier, "\"", nullptr};
  SetDoctypeText(lexer, doctype, parts);
  return 0;
}

// Leaves a matching xmlns alone, reports and replaces a different one, and adds the attribute at
// the front of the list if there is none. Without an html element nothing happens.
void SetHtmlXmlns(html_lexer* lexer, html_node* root, const char* value) {
  html_node* html = GetHtmlElement(root);
  if (!html) return;
  for (html_attribute* record = html->attributes; record; record = record->next) {
    if (!record->name || HtmlStrCmp(record->name, "xmlns") != 0) continue;
    if (HtmlStrCmp(record->value, value) != 0) {
      ReportElementProblem(lexer, nullptr, html, kInconsistentNamespace);
      HtmlFree(record->value);
      record->value = HtmlStrDup(value);
    }
    return;
  }
  html_attribute* record = NewAttributeRecord();
  record->name = HtmlStrDup("xmlns");
  record->value = HtmlStrDup(value);
  record->quote = '"';
  // Looked up after the name is set, since the lookup is given the record itself.
  record->definition = GetAttributeDefinition(record);
  record->next = html->attributes;
  html->attributes = record;
}

// Returns 1 if the declaration was already there and 0 if it was added. The added text starts with
// "xml", so a second call recognises it and adds nothing.
int EnsureXmlDeclaration(html_lexer* lexer, html_node* root) {
  if (IsXmlDeclaration(lexer, root->first_child)) return 1;
  html_node* declaration = AllocateNode();
  declaration->type = PiNode;
  declaration->start = lexer->buffer_length;
  PutBufferString(lexer, "xml version=\"1.0\"");
  declaration->end = lexer->buffer_length;
  // Goes in front of everything, a doctype included; a doctype made later is linked behind it by
  // DoctypeOrNew.
  PrependChildNode(root, declaration);
  return 0;
}

// Returns 1 if a meta was added, and 0 if there is no head or the parser's own generator meta is
// already present.
int InsertGeneratorMeta(html_lexer* lexer, html_node* root) {
  (void)lexer;
  html_node* head = GetHeadElement(root);
  if (!head) return 0;
  for (const html_node* child = head->first_child; child; child = child->next) {
    if (child->tag != g_tags.meta) continue;
    const html_attribute* name = GetNodeAttribute(child, "name");
    const html_attribute* content = GetNodeAttribute(child, "content");
    // Only the start of the content is compared, so an entry with different text after the
    // parser's name still counts and no second one is added.
    if (name && name->value && CompareNoCase(name->value, "generator") == 0 && content && content->value &&
        std::strncmp(content->value, kParserName, std::strlen(kParserName)) == 0)
      return 0;
  }
  html_node* meta = AllocateNode();
  meta->type = StartTag;
  meta->element = HtmlStrDup("meta");
  AssignNodeTag(meta);
  // Has to agree with the format string below: 10 + 6 + 30 = 46 characters, and 47 bytes with the
  // terminator. If the format grew without this sum, snprintf would cut the text short.
  const size_t length = std::strlen(kParserName) + std::strlen(", see ") + std::strlen(kGeneratorSite);
  char* content = static_cast<char*>(HtmlAlloc(uint32_t(length + 1)));
  std::snprintf(content, length + 1, "%s, see %s", kParserName, kGeneratorSite);
  AddNodeAttribute(meta, "content", content);
  AddNodeAttribute(meta, "name", "generator");
  HtmlFree(content);
  PrependChildNode(head, meta);
  return 1;
}

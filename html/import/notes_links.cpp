// Notes links from the URL forms of rendered pages: a path of this database
// ("/<base path>/<view>/<document>?OpenDocument") or a database named by its
// replica ID ("/__<replica>.nsf/...", "notes://server/<replica>/...").
// The IDs are read from the href only; no database or note is opened for
// them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "html/import/import_context.h"
#include "html/import/link_kinds.h"
#include "html/import/node_helpers.h"
#include "html/import/style_chain.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

constexpr uint16_t kLinkIcon = 1;
constexpr uint16_t kLinkWithText = 3;
constexpr size_t kIdDigits = 32;
constexpr size_t kReplicaDigits = 16;
const std::string kNoId(kIdDigits, '0');

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

bool Has(const char* href, const char* word) { return FindNoCase(href, word) != nullptr; }

std::string DropSlash(std::string rest) { return !rest.empty() && rest[0] == '/' ? rest.substr(1) : rest; }

char At(const std::string& text, size_t i) { return i < text.size() ? text[i] : '\0'; }

bool IsIdEnd(char c, const char* ends) { return c == '\0' || std::strchr(ends, c) != nullptr; }

// The view and document IDs after the database part of a path of this
// database (or of "/__<replica>.nsf" at the start of the href).
void ReadPathIds(rtaction_info* context, const char* href, std::string rest, NotesLinkFields* fields) {
  bool view_taken = false;
  const char mark = At(rest, kIdDigits);
  if (rest.size() > kIdDigits && ((Has(href, "OpenDocument") && mark == '/') ||
                                  (Has(href, "OpenView") && (mark == '?' || mark == '!')) ||
                                  (rest.size() >= 65 && mark == '/' && (rest.size() == 65 || rest[65] == '#')))) {
    rest = Upper(rest);
    fields->view = rest.substr(0, kIdDigits);
    rest = rest.substr(kIdDigits + 1);
    view_taken = true;
  } else if (Has(href, "OpenDocument") && rest.rfind("0/", 0) == 0) {
    fields->view = DefaultViewId(context);
    rest = rest.substr(2);
    view_taken = true;
  }
  if (!view_taken || rest.size() < kIdDigits) return;
  const char after = At(rest, kIdDigits);
  if ((Has(href, "OpenDocument") && (after == '?' || after == '!' || after == '#')) || after == '\0' || after == '#')
    fields->note = Upper(rest.substr(0, kIdDigits));
}

// The view and document IDs of a link to another database: a "notes:" URL
// names them by position ("<view>", "<view>/<document>", each ended by the
// end, "?" or "/"), a web URL by the command it opens.
void ReadReplicaIds(const char* href, std::string rest, NotesLinkFields* fields) {
  if (StartsNoCase(href, "notes:")) {
    if (rest.size() < kIdDigits || !IsIdEnd(At(rest, kIdDigits), "/?")) return;
    fields->view = rest.substr(0, kIdDigits);
    if (rest.size() == kIdDigits) return;
    rest = rest.substr(kIdDigits + 1);
    if (rest.size() >= kIdDigits && IsIdEnd(At(rest, kIdDigits), "?!#")) fields->note = rest.substr(0, kIdDigits);
    return;
  }
  const char mark = At(rest, kIdDigits);
  if (rest.size() <= kIdDigits || !((Has(href, "OpenDocument") && mark == '/') ||
                                    (Has(href, "OpenView") && (mark == '?' || mark == '!'))))
    return;
  rest = Upper(rest);
  fields->view = rest.substr(0, kIdDigits);
  rest = rest.substr(kIdDigits + 1);
  const char after = At(rest, kIdDigits);
  if (rest.size() >= kIdDigits && (after == '?' || after == '!' || after == '#') && Has(href, "OpenDocument"))
    fields->note = rest.substr(0, kIdDigits);
}

bool IsHex(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiHexDigit(c); });
}

// A link to another database whose only text is the document-link text
// ("Link" unless the options name another) shows the Notes link icon: the
// text leaves the tree, with a span that held nothing else.
bool RemoveDoclinkPlaceholder(html_import_context* import, html_node* node) {
  if (FindNamedNode(node->first_child, "img", nullptr, nullptr, nullptr)) return false;
  html_node* text = FindNonBlankTextNode(import->lexer, node, nullptr, 0);
  const char* placeholder = import->doclink_text ? import->doclink_text : "Link";
  if (!text || !*placeholder || !import->lexer) return false;
  if (!EqualsNoCase(import->lexer->text + text->start, text->end - text->start, placeholder, std::strlen(placeholder)))
    return false;
  html_node* span = node->first_child;
  // The font look-ups keep no node that leaves the tree.
  ForgetStyleChain(import);
  if (span && NodeNamed(span, "span") && span->first_child == text && !text->next) RemoveAndFreeNode(span);
  else RemoveAndFreeNode(text);
  return true;
}

}  // namespace

namespace {

// What a link to another database shows: its picture or the doc-link
// placeholder (the link icon), nothing for an element without children, or
// its text from the first text that is not blank: one text is written by
// the link in that text's own font, several as the link's one text.
// False when the element holds none of these: no link is made.
bool ChooseReplicaLinkText(html_import_context* import, html_node* node, std::string* text, html_node** text_node) {
  if (!node->first_child) return true;
  if (FindNamedNode(node->first_child, "img", nullptr, nullptr, nullptr) || RemoveDoclinkPlaceholder(import, node))
    return true;
  html_node* first = FindNonBlankTextNode(import->lexer, node, nullptr, 0);
  if (!first || !import->lexer || first->end > import->lexer->buffer_length || first->end < first->start) return false;
  *text = LinkTextOf(import, node, first);
  if (!FindTextNodeAfter(node, first, first->end)) *text_node = first;
  return true;
}

}  // namespace

[[nodiscard]] plat::STATUS ConvertNotesLink(rtaction_info* context, html_import_context* import, html_node* node,
                                            const char* href, const std::string& anchor, bool* claimed) {
  *claimed = false;
  if (!import->resolve_doclinks || Has(href, "$FILE")) return 0;
  const std::string text = href;
  const std::string base = import->base_path;
  NotesLinkFields fields{{}, kNoId, kNoId, {}, {}, anchor};
  std::string rest;
  const bool rooted = text.size() > 1 && text[0] == '/' && text[1] != '/';
  const bool own_path = rooted && !base.empty() && StartsNoCase(href + 1, base.c_str());
  const bool rooted_replica = rooted && text.compare(1, 2, "__") == 0 && text.size() >= 22 &&
                              EqualsNoCase(text.c_str() + 19, 4, ".nsf", 4);
  bool by_path = true;
  if (own_path) {
    fields.replica = OwnReplicaId(context);
    rest = DropSlash(text.size() > base.size() + 2 ? text.substr(base.size() + 2) : std::string());
  } else if (rooted_replica) {
    fields.replica = text.substr(3, kReplicaDigits);
    rest = DropSlash(text.substr(23));
  } else if (const size_t at = text.find("/__"); at != std::string::npos && text.size() - at >= 22 &&
                                                  EqualsNoCase(text.c_str() + at + 19, 4, ".nsf", 4)) {
    fields.replica = text.substr(at + 3, kReplicaDigits);
    rest = DropSlash(text.substr(at + 23));
    by_path = false;
  } else if (StartsNoCase(href, "notes://")) {
    const size_t slash = text.find('/', 8);
    if (slash == std::string::npos || text.size() - slash < 17) return 0;
    fields.replica = text.substr(slash + 1, kReplicaDigits);
    rest = DropSlash(text.substr(std::min(text.size(), slash + 17)));
    by_path = false;
  } else {
    return 0;
  }
  if (!IsHex(fields.replica)) return 0;
  *claimed = true;
  std::string link_text;
  html_node* text_node = nullptr;
  if (by_path) {
    ReadPathIds(context, href, rest, &fields);
    const bool picture = node->first_child && NodeNamed(node->first_child, "img");
    if (node->first_child && !picture) link_text = LinkTextOf(import, node);
  } else {
    if (!ChooseReplicaLinkText(import, node, &link_text, &text_node)) return 0;  // neither picture nor text: no link
    ReadReplicaIds(href, rest, &fields);
  }
  if (const char* title = GetAttributeValue(node, "title"); title && *title)
    fields.comment = ParsedTextInNotesSet(import, title);
  const bool with_text = !link_text.empty();
  html_node* const standing = import->current_node;
  if (text_node) {
    if (!import->font_colour[0]) std::snprintf(import->font_colour, sizeof import->font_colour, "BLUE +UNDERLINE");
    import->current_node = text_node;  // the link writes this text in its own font
  }
  const plat::STATUS status =
      WriteNotesLink(context, fields, with_text ? kLinkWithText : kLinkIcon, with_text ? &link_text : nullptr);
  import->current_node = standing;
  if (with_text) import->skip_link_text = 1;
  import->in_link = 0;
  // The link's icon stands for a picture inside the link, not for one after it.
  if (FindNamedNode(node->first_child, "img", nullptr, nullptr, nullptr)) import->skip_next_image = 1;
  return status;
}

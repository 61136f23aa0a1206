// Links and anchors of the walk: a named anchor for an element's name, and
// for its href a URL link hotspot that stays open while the element's
// content is written into it. Hrefs of a scheme that runs script become no
// link (their text still comes out).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "html/import/css_fonts.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_links.h"
#include "html/import/import_sink.h"
#include "html/import/link_kinds.h"
#include "html/import/node_helpers.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "richtext/cdrecord/cdrecord.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kAnchorHead = 10;
constexpr uint32_t kTargetHead = 12;
constexpr char kClipboardPrefix[] = "~clipbrd.ncf";
constexpr float kPixelPoints = 0.77f;

// Schemes whose links would run code when followed.
bool RunsScript(const std::string& href) {
  size_t i = 0;
  while (i < href.size() && (href[i] == ' ' || href[i] == '\t')) ++i;
  for (const char* scheme : {"javascript:", "vbscript:", "data:", "livescript:"})
    if (StartsNoCase(href.c_str() + i, scheme)) return true;
  return false;
}

// Whether a text node lies in a script or style element below the link:
// such text is none of the page's.
bool InScriptOrStyle(const html_node* text, const html_node* link) {
  for (const html_node* n = text->parent; n && n != link; n = n->parent)
    if (n->tag == g_tags.script || n->tag == g_tags.style) return true;
  return false;
}

struct LinkText {
  bool found = false;  // the element holds text
  std::string text;
};

// The texts below the link, each text node's in turn from the first (or
// `from`): what stands between them in the lexer's buffer (a comment's
// text) is none of the link's, and neither is a script's or a style's.
LinkText TextOf(const html_import_context* import, html_node* node, html_node* from = nullptr) {
  LinkText out;
  const html_lexer* lexer = import->lexer;
  if (!lexer || !node->first_child) return out;
  html_node* first = from ? from : FindTextNodeAfter(node, nullptr, 0);
  uint32_t end = 0;
  for (html_node* t = first; t; t = FindTextNodeAfter(node, t, end)) {
    if (t->end > lexer->buffer_length || t->end < t->start || (t != first && t->end <= end)) break;
    end = t->end;
    if (InScriptOrStyle(t, node)) continue;
    out.found = true;
    out.text.append(lexer->text + t->start, std::min<size_t>(t->end - t->start, UINT16_MAX - out.text.size()));
    if (out.text.size() == UINT16_MAX) break;
  }
  return out;
}

// A name is held in the Notes character set, as the item's texts are; one
// longer than a record of the item can hold keeps the whole characters
// that fit.
[[nodiscard]] plat::STATUS WriteNamedRecord(uint16_t signature, uint32_t head, const std::string& page_text,
                                            html_import_context* import) {
  const std::string text = ParsedTextInNotesSet(import, page_text);
  const size_t kept = plat::WholeCharacterLength(plat::CS_LMBCS, text, kLongestConvertible - head);
  std::string record(head + kept, '\0');
  auto* data = reinterpret_cast<uint8_t*>(record.data());
  WriteWord(data, signature);
  WriteWord(data + 2, uint16_t(record.size()));
  WriteWord(data + 4, uint16_t(kept));
  std::memcpy(data + head, text.data(), kept);
  return AppendImportedRecord(data, signature, uint32_t(record.size()), import);
}

// The URL of an href: as it stands when it names a scheme, else joined to
// the base path (one separator between them).
std::string UrlOf(const html_import_context* import, const std::string& href) {
  const std::string base = import->base_path;
  if (href.find(':') != std::string::npos || base.empty()) return href;
  auto join = [&base](const std::string& rest) {
    const bool base_ends = base.back() == '/';
    const bool rest_starts = !rest.empty() && rest.front() == '/';
    if (base_ends && rest_starts) return base + rest.substr(1);
    return base_ends || rest_starts ? base + rest : base + "/" + rest;
  };
  if (href.size() > 1 && href[0] == '/' && href[1] != '/') {
    if (StartsNoCase(href.c_str() + 1, base.c_str()) || StartsNoCase(href.c_str(), base.c_str())) return href;
    return join(href);
  }
  if (!href.empty() && IsAsciiAlnum(href[0])) return join(href);
  return href;
}

int RoundHalfUp(double value) { return ClampedWholeNumber(std::floor(value + 0.5)); }

std::string FontSizeWord(html_import_context* import, const char* value) {
  const double number = std::strtod(value, nullptr);
  int points;
  if (std::strstr(value, "px")) points = RoundHalfUp(number * kPixelPoints);
  else if (std::strstr(value, "em")) points = RoundHalfUp(std::max(2.0, number * ImportBasePointSize(import)));
  // "pt" is read as a whole number before the "pc" and keyword tests, as a bare number is at the end.
  else if (std::strstr(value, "pt")) points = int(std::strtol(value, nullptr, 10));  // NOLINT(bugprone-branch-clone)
  else if (std::strstr(value, "pc")) points = RoundHalfUp(std::max(2.0, number * 12));
  else if (IsAsciiLetter(value[0])) points = CssFontSizeKeywordToPoints(import, value, ImportTextPointSize(import));
  else points = int(std::strtol(value, nullptr, 10));
  return " " + std::to_string(points) + "pt";
}

// The font spec of the link's text, from its CSS.
std::string LinkFontSpec(html_import_context* import, html_node* node) {
  std::string spec;
  if (const StyleValue colour = ElementStyleOf(import, node, "color")) spec = colour.get();
  else if (const char* link = GetAttributeValue(node, "link")) spec = link;
  else spec = "Blue";
  if (spec.size() > kImportFontColourMax) spec.resize(kImportFontColourMax);
  if (const StyleValue decoration = ElementStyleOf(import, node, "text-decoration")) {
    const char* d = decoration.get();
    if (CompareAsciiNoCase(d, "none") == 0) spec += " -Underline -Strikethrough";
    else if (FindNoCase(d, "underline")) spec += " +Underline";
    if (FindNoCase(d, "line-through")) {
      spec += " +Strikethrough";
      if (import->in_link && !FindNoCase(d, "underline")) spec += " -Underline";
    }
  } else {
    spec += " +Underline";
  }
  if (const StyleValue size = ElementStyleOf(import, node, "font-size")) spec += FontSizeWord(import, size.get());
  if (const StyleValue style = ElementStyleOf(import, node, "font-style")) {
    if (FindNoCase(style.get(), "normal")) spec += " -italic";
    else if (FindNoCase(style.get(), "italic")) spec += " +italic";
  }
  if (const StyleValue weight = ElementStyleOf(import, node, "font-weight")) {
    if (FindNoCase(weight.get(), "normal") || FindNoCase(weight.get(), "lighter")) spec += " -bold";
    else if (FindNoCase(weight.get(), "bold")) spec += " +bold";
  }
  return spec;
}

}  // namespace

std::string AnchorOfHref(const char* href) {
  const char* hash = href ? std::strchr(href, '#') : nullptr;
  if (!hash || !hash[1]) return {};
  std::string anchor;
  for (const char* p = hash + 1; *p; ++p) {
    if (StartsNoCase(p, "%20")) {
      anchor += ' ';
      p += 2;
    } else {
      anchor += *p;
    }
  }
  return anchor;
}

std::string LinkFontSizeWord(html_import_context* import, const char* value) { return FontSizeWord(import, value); }

std::string LinkTextOf(const html_import_context* import, html_node* node, html_node* from) {
  return TextOf(import, node, from).text;
}

bool IsNotesOrAttachmentLink(const html_import_context* import, const char* href) {
  if (FindNoCase(href, "$FILE") || IsXPagesAttachmentHref(href)) return true;
  if (!import->resolve_doclinks) return false;
  return (href[0] == '/' && href[1] != '/') || std::strstr(href, "/__") || StartsNoCase(href, "notes:");
}

namespace {

// The anchor of an element's name, where the element stands.
[[nodiscard]] plat::STATUS WriteAnchorOfName(html_import_context* import, html_node* node) {
  const char* name = GetAttributeValue(node, "name");
  if (!name || !*name) return 0;
  if (plat::STATUS status = WriteNamedRecord(kSigAnchor, kAnchorHead, name, import)) return status;
  return AppendImportedText("", 0, nullptr, import);
}

}  // namespace

[[nodiscard]] plat::STATUS StartLink(rtaction_info* context, html_import_context* import, html_node* node) {
  const char* href_value = GetAttributeValue(node, "href");
  // An element inside an open link, or inside a link whose text is written
  // already, makes no link of its own and ends nothing of that link: its
  // text joins the link. Its name still marks its place.
  if (import->in_link || import->skip_link_text) return WriteAnchorOfName(import, node);
  import->link_element = node;
  std::string href = href_value ? href_value : "";
  if (StartsNoCase(href.c_str(), kClipboardPrefix)) href.erase(0, sizeof kClipboardPrefix - 1);
  plat::STATUS status = WriteAnchorOfName(import, node);
  if (status) return status;
  // An anchor's own text is the page's text: the walk goes on into it.
  if (!href_value) return 0;
  if (!node->first_child && !FindNoCase(href.c_str(), "$FILE")) return 0;
  href.erase(0, EditorParentSteps(import, href.c_str()));
  // The anchor a link names is in the set its anchor record is in.
  if (!href.empty() && href[0] == '#')
    return ConvertSameDocumentLink(context, import, node, ParsedTextInNotesSet(import, AnchorOfHref(href.c_str())));
  if (IsNotesOrAttachmentLink(import, href.c_str())) {
    bool claimed = false;
    status = ConvertNotesOrAttachmentLink(context, import, node, href.c_str(), &claimed);
    if (claimed || status) return status;
  }
  if (RunsScript(href)) return 0;  // no hotspot: followed, such a link would run code
  const std::string url = UrlOf(import, href);
  // The link writer takes a 16-bit length; a URL longer than that can tell
  // is refused, as one too long for its record is, never cut to another.
  if (url.size() > UINT16_MAX) return kStatusBadInput;
  const LinkText text = TextOf(import, node);
  const std::string spec = LinkFontSpec(import, node);
  std::snprintf(import->font_colour, sizeof import->font_colour, "%s", spec.c_str());
  if ((status = CreateURLLinkRun(text.found ? text.text.c_str() : nullptr, uint16_t(text.text.size()), url.c_str(),
                                 uint16_t(url.size()), context, 1)))
    return status;
  import->in_link = 1;
  if (const char* target = GetAttributeValue(node, "target"))
    if ((status = WriteNamedRecord(kSigTargetFrame, kTargetHead, target, import))) return status;
  if (text.text.empty()) status = AppendImportedText("", 0, nullptr, import);
  return status;
}

[[nodiscard]] plat::STATUS CloseLink(rtaction_info* context, html_import_context* import, html_node* node) {
  if (node != import->link_element) return 0;
  import->link_element = nullptr;
  plat::STATUS status = 0;
  if (import->in_link) {
    status = AppendHotspotEnd(context, kSigHotspotEndV4, 0);
    if (!status) status = AppendImportedText("", 0, nullptr, import);
    import->in_link = 0;
  }
  import->font_colour[0] = '\0';
  import->skip_link_text = 0;
  import->skip_next_image = 0;  // only a picture inside the link is the link's own
  return status;
}

// HTML 4 markup as XHTML 5 readers take it: presentational attributes and
// elements become CSS, the rest of what XHTML 5 no longer has goes, and URLs
// are written as URIs.
#include "html/parser/xhtml5_markup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/strings.h"
#include "html/parser/style_text.h"
#include "html/parser/tags.h"

namespace {

bool Is(const char* name, const char* word) { return name && CompareNoCase(name, word) == 0; }

bool IsOneOf(const char* name, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (Is(name, w)) return true;
  return false;
}

bool AllDigits(const std::string& v) {
  return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
}

std::string Trimmed(const char* value) {
  std::string v = value ? value : "";
  v.erase(0, v.find_first_not_of(" \t\r\n"));
  v.erase(v.find_last_not_of(" \t\r\n") + 1);
  return v;
}

std::string Lower(std::string v) {
  for (char& ch : v)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return v;
}

// A length of HTML as CSS: a number of pixels, or a percentage; "" for
// anything else.
std::string CssLength(const std::string& v) {
  if (AllDigits(v)) return v + "px";
  if (v.size() > 1 && v.back() == '%' && AllDigits(v.substr(0, v.size() - 1))) return v;
  if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px" && AllDigits(v.substr(0, v.size() - 2))) return v;
  return {};
}

void DeclareCss(html_node* node, const std::string& property, const std::string& value) {
  if (value.empty()) return;
  AddStyleDeclaration(node, (property + ": " + value).c_str());
}

// Elements whose size attributes XHTML 5 keeps as whole numbers.
bool IsEmbedded(const char* element) {
  return IsOneOf(element, {"img", "iframe", "embed", "object", "video", "canvas", "input"});
}

bool AllowsName(const char* element) {
  return IsOneOf(element, {"a", "button", "fieldset", "form", "iframe", "input", "map", "object", "output", "param",
                           "select", "textarea", "keygen"});
}

const char* AncestorAttribute(const html_node* node, const char* element, const char* name) {
  for (const html_node* n = node->parent; n; n = n->parent)
    if (Is(n->element, element)) {
      const html_attribute* a = GetNodeAttribute(n, name);
      return a ? a->value : nullptr;
    }
  return nullptr;
}

void MapAlign(html_node* node, const std::string& v) {
  const char* e = node->element;
  if (IsEmbedded(e) || Is(e, "applet")) {
    if (v == "left" || v == "right") DeclareCss(node, "float", v);
    else if (v == "top" || v == "texttop") DeclareCss(node, "vertical-align", "top");
    else if (v == "middle" || v == "absmiddle" || v == "center") DeclareCss(node, "vertical-align", "middle");
    else if (v == "bottom" || v == "absbottom" || v == "baseline") DeclareCss(node, "vertical-align", "baseline");
  } else if (Is(e, "table")) {
    if (v == "center") {
      DeclareCss(node, "margin-left", "auto");
      DeclareCss(node, "margin-right", "auto");
    } else if (v == "left" || v == "right") {
      DeclareCss(node, "float", v);
    }
  } else if (!Is(e, "hr") && (v == "left" || v == "right" || v == "center" || v == "justify")) {
    DeclareCss(node, "text-align", v);
  }
}

bool AllHexDigits(const std::string& v) {
  return !v.empty() && v.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// A colour as HTML 4 pages give one: "#" and six or three hex digits, six
// alone (which readers take as if "#" led them), or a name of letters; ""
// for anything else, which a reader ignores.
std::string CssColour(const std::string& v) {
  if ((v.size() == 4 || v.size() == 7) && v[0] == '#' && AllHexDigits(v.substr(1))) return v;
  if (v.size() == 6 && AllHexDigits(v)) return "#" + v;
  constexpr size_t kLongestName = 20;  // lightgoldenrodyellow
  const bool name = !v.empty() && v.size() <= kLongestName &&
                    std::all_of(v.begin(), v.end(), [](char c) { return IsLetterChar(static_cast<unsigned char>(c)); });
  return name ? v : std::string();
}

// A valign or a clear on a break of a value a reader knows; it ignores
// any other.
void MapValign(html_node* node, const std::string& v) {
  if (v == "top" || v == "middle" || v == "bottom" || v == "baseline") DeclareCss(node, "vertical-align", v);
  else if (v == "center") DeclareCss(node, "vertical-align", "middle");
}

void MapClear(html_node* node, const std::string& v) {
  if (v == "left" || v == "right" || v == "both") DeclareCss(node, "clear", v);
  else if (v == "all") DeclareCss(node, "clear", "both");
}

void MapBorder(html_node* node, const std::string& v, bool* keep) {
  *keep = false;
  if (Is(node->element, "table")) {
    if (!AllDigits(v) || v == "0") return;
    *keep = v == "1";
    if (!*keep) {
      DeclareCss(node, "border-width", v + "px");
      (void)AddNodeAttribute(node, "border", "1");
    }
    return;
  }
  if (!AllDigits(v)) return;
  if (v == "0") DeclareCss(node, "border-style", "none");
  else DeclareCss(node, "border", v + "px solid");
}

void MapListType(html_node* node, const std::string& v) {
  if (v == "disc" || v == "circle" || v == "square") DeclareCss(node, "list-style-type", v);
}

bool IsEventAttribute(const char* name) {
  return (name[0] == 'o' || name[0] == 'O') && (name[1] == 'n' || name[1] == 'N') && name[2];
}

// Attributes that XHTML 5 no longer has and that carry nothing CSS would
// keep, by the elements they are dropped from (null: from every element).
struct obsolete_attribute {
  const char* name;
  const char* element;
};
constexpr obsolete_attribute kObsolete[] = {
    {"cellpadding", "table"}, {"background", nullptr}, {"noshade", nullptr},  {"compact", nullptr},
    {"frame", "table"},       {"rules", "table"},      {"summary", "table"},  {"abbr", "td"},
    {"axis", nullptr},        {"char", nullptr},       {"charoff", nullptr},  {"language", nullptr},
    {"charset", "script"},    {"charset", "a"},        {"longdesc", nullptr}, {"lowsrc", nullptr},
    {"nohref", nullptr},      {"color", "hr"},         {"size", "hr"},        {"marginwidth", nullptr},
    {"marginheight", nullptr}, {"frameborder", nullptr}, {"scrolling", nullptr}, {"datasrc", nullptr},
    {"datafld", nullptr},     {"clear", nullptr},      {"hspace", nullptr},   {"vspace", nullptr},
    {"cellspacing", nullptr}, {"scope", "td"},         {"type", "ul"},        {"type", "li"},
};

bool Obsolete(const char* element, const char* name) {
  for (const obsolete_attribute& o : kObsolete)
    if (Is(name, o.name) && (!o.element || Is(element, o.element))) return true;
  return false;
}

// The CSS of a presentational attribute; false when it has none.
bool MapPresentation(html_node* node, const std::string& n, const std::string& v) {
  const char* e = node->element;
  const std::string lv = Lower(v);
  if (n == "bgcolor") {
    DeclareCss(node, "background-color", CssColour(v));
  } else if (n == "align") {
    MapAlign(node, lv);
  } else if (n == "valign") {
    MapValign(node, lv);
  } else if (n == "nowrap") {
    DeclareCss(node, "white-space", "nowrap");
  } else if (n == "cellspacing" && AllDigits(v)) {
    DeclareCss(node, "border-spacing", v + "px");
  } else if ((n == "hspace" || n == "vspace") && AllDigits(v)) {
    const bool h = n == "hspace";
    DeclareCss(node, h ? "margin-left" : "margin-top", v + "px");
    DeclareCss(node, h ? "margin-right" : "margin-bottom", v + "px");
  } else if (n == "clear" && Is(e, "br")) {
    MapClear(node, lv);
  } else if (n == "size" && Is(e, "hr") && AllDigits(v)) {
    DeclareCss(node, "height", v + "px");
  } else if (n == "type" && (Is(e, "ul") || Is(e, "li"))) {
    MapListType(node, lv);
  } else {
    return false;
  }
  return true;
}

// One attribute: its CSS, and whether it stays as it is.
bool KeepAttribute(html_node* node, const html_attribute* a, xhtml5_findings* found, fragment_scripts scripts) {
  const char* e = node->element;
  if (!a->name) return true;
  const std::string n = Lower(a->name);
  const std::string v = Trimmed(a->value);
  if (IsEventAttribute(a->name)) {
    if (scripts == fragment_scripts::kDropped) return false;
    found->scripted = true;
  }
  if (MapPresentation(node, n, v)) return false;
  if (n == "border") {
    bool keep = false;
    MapBorder(node, v, &keep);
    return keep;
  }
  if (n == "width" || n == "height") {
    if (IsEmbedded(e) && AllDigits(v)) return true;
    DeclareCss(node, n, CssLength(v));
    return false;
  }
  if (n == "name") return AllowsName(e);
  return !Obsolete(e, a->name);
}

void MapCellPadding(html_node* node) {
  if (!Is(node->element, "td") && !Is(node->element, "th")) return;
  const std::string padding = Trimmed(AncestorAttribute(node, "table", "cellpadding"));
  if (AllDigits(padding)) DeclareCss(node, "padding", padding + "px");
}

void MapAttributes(html_node* node, xhtml5_findings* found, fragment_scripts scripts) {
  MapCellPadding(node);
  std::vector<html_attribute*> dropped;
  // A "border" added while mapping goes to the front of the list, ahead of
  // the walk: the attributes are taken as they stood.
  std::vector<html_attribute*> all;
  for (html_attribute* a = node->attributes; a; a = a->next) all.push_back(a);
  for (html_attribute* a : all)
    if (!KeepAttribute(node, a, found, scripts)) dropped.push_back(a);
  for (html_attribute* a : dropped) DeleteNodeAttribute(node, a);
}

void WriteUrlsAsUris(html_node* node) {
  for (html_attribute* a = node->attributes; a; a = a->next) {
    if (!a->value || !IsOneOf(a->name, {"href", "src", "action", "cite", "data", "poster", "formaction"})) continue;
    const std::string uri = UrlAsUri(a->value);
    if (uri == a->value) continue;
    HtmlFree(a->value);
    a->value = HtmlStrDup(uri.c_str());
  }
}

void Rename(html_node* node, const char* element) {
  HtmlFree(node->element);
  node->element = HtmlStrDup(element);
  (void)AssignNodeTag(node);
}

bool HoldsBlock(const html_node* node) {
  for (const html_node* c = node->first_child; c; c = c->next)
    if (IsOneOf(c->element, {"div", "p", "table", "ul", "ol", "dl", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote",
                             "pre", "hr", "form", "center", "address", "fieldset"}) ||
        HoldsBlock(c))
      return true;
  return false;
}

// Presentational elements as spans (divisions when they hold blocks) with
// their CSS.
// Elements XHTML 5 has no more that one CSS declaration stands in for, in a
// div, or in a span or div by what they hold (target null).
struct CssElement {
  const char* element;
  const char* property;
  const char* value;
  const char* target;
};
constexpr CssElement kCssElements[] = {
    {"center", "text-align", "center", "div"},           {"tt", "font-family", "monospace", nullptr},
    {"big", "font-size", "larger", nullptr},             {"strike", "text-decoration", "line-through", nullptr},
    {"nobr", "white-space", "nowrap", nullptr},
};

void MapElement(html_node* node) {
  const char* e = node->element;
  const char* box = HoldsBlock(node) ? "div" : "span";
  if (Is(e, "font")) {
    AddFontAttributeStyles(node, node->attributes);
    for (const char* name : {"face", "size", "color"})
      if (html_attribute* a = GetNodeAttribute(node, name)) DeleteNodeAttribute(node, a);
    Rename(node, box);
    return;
  }
  for (const CssElement& css : kCssElements) {
    if (!Is(e, css.element)) continue;
    DeclareCss(node, css.property, css.value);
    Rename(node, css.target ? css.target : box);
    return;
  }
  if (IsOneOf(e, {"blink", "marquee"})) {
    Rename(node, box);
  } else if (Is(e, "acronym")) {
    Rename(node, "abbr");
  } else if (IsOneOf(e, {"dir", "menu"})) {
    Rename(node, "ul");
  }
}

// Elements that belong to a document's head or that nothing shows (an
// applet's parameters among them).
bool Dropped(const html_node* node) {
  return IsOneOf(node->element, {"style", "link", "meta", "title", "base", "basefont", "bgsound", "spacer"}) ||
         (Is(node->element, "param") && node->parent && Is(node->parent->element, "applet"));
}

// The picture's source as the check answers it; false when it is refused.
bool KeepPicture(html_node* node, const PictureSourceCheck& pictures) {
  if (!pictures || !Is(node->element, "img")) return true;
  html_attribute* src = GetNodeAttribute(node, "src");
  const std::string checked = pictures(src && src->value ? src->value : "");
  if (checked.empty()) return false;
  if (src && checked != src->value) {
    HtmlFree(src->value);
    src->value = HtmlStrDup(checked.c_str());
  }
  return true;
}

// A link whose target the check refuses keeps its text and loses the target.
void CheckLinkTarget(html_node* node, const LinkTargetCheck& links) {
  if (!links || !Is(node->element, "a")) return;
  html_attribute* href = GetNodeAttribute(node, "href");
  if (href && !links(href->value ? href->value : "")) DeleteNodeAttribute(node, href);
}

void Walk(html_node* node, const PictureSourceCheck& pictures, xhtml5_findings* found,
          const LinkTargetCheck& links, fragment_scripts scripts) {
  for (html_node* child = node->first_child; child;) {
    html_node* next = child->next;
    const bool unrun = scripts == fragment_scripts::kDropped && Is(child->element, "script");
    if (child->element && (Dropped(child) || unrun || !KeepPicture(child, pictures))) {
      (void)RemoveAndFreeNode(child);
    } else {
      Walk(child, pictures, found, links, scripts);
      // XHTML 5 has no applet: what it shows without its program stays.
      if (Is(child->element, "applet")) (void)RemoveElementKeepContent(child);
    }
    child = next;
  }
  if (!node->element) return;
  if (Is(node->element, "script")) found->scripted = true;
  WriteUrlsAsUris(node);
  CheckLinkTarget(node, links);
  MapElement(node);
  MapAttributes(node, found, scripts);
}

bool IsHex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

}  // namespace

std::string UrlAsUri(const std::string& url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  bool fragment = false;
  for (size_t i = 0; i < url.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(url[i]);
    bool encode = ch <= 0x20 || ch >= 0x7F || std::strchr("\"<>\\^`{|}", ch) != nullptr;
    if (ch == '#') {
      encode = fragment;
      fragment = true;
    }
    if (ch == '%') encode = !(i + 2 < url.size() && IsHex(url[i + 1]) && IsHex(url[i + 2]));
    if (!encode) {
      out += char(ch);
      continue;
    }
    out += '%';
    out += kHex[ch >> 4];
    out += kHex[ch & 15];
  }
  return out;
}

void MakeXhtml5Markup(html_node* root, const PictureSourceCheck& pictures, xhtml5_findings* found,
                      const LinkTargetCheck& links, fragment_scripts scripts) {
  if (root) Walk(root, pictures, found, links, scripts);
}

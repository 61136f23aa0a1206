// Border words of elements and cell border words of tables.
#include "html/import/borders.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "html/import/chain_lookups.h"
#include "html/import/css_presence.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/option_words.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

constexpr size_t kBorderAttributeMax = 15;

struct Side {
  const char* name;          // bottom, top, left, right
  const char* thickness;     // its thickness word
};
constexpr Side kWidthSides[] = {
    {"bottom", "BorderThicknessBottom"},
    {"top", "BorderThicknessTop"},
    {"left", "BorderThicknessLeft"},
    {"right", "BorderThicknessRight"},
};

std::string Property(const char* family, const char* side, const char* aspect) {
  std::string name = family;
  if (side) name = name + "-" + side;
  if (aspect) name = name + "-" + aspect;
  return name;
}

// The words of a border as they are written.
struct BorderWords {
  std::string text;

  void Add(const std::string& word) { text += word; }
};

// A word of a value as found, whole; a value that would read as a word of
// its own is left out with its word.
void AddWord(BorderWords& out, const char* name, const char* value) {
  (void)AppendOptionWord(&out.text, name, value, " ", "");
}
void AddNumber(BorderWords& out, const char* format, int32_t value) {
  char word[64];
  std::snprintf(word, sizeof word, format, value);
  out.Add(word);
}

bool IsBlockKind(const html_node* n) {
  return NodeNamed(n, "div") || NodeNamed(n, "p") || NodeNamed(n, "center") || NodeNamed(n, "blockquote");
}

// The default thickness: the border attribute's value, "1" when it has
// none, "0" without the attribute.
std::string DefaultThickness(const html_node* node) {
  const html_attribute* border = FindAttributeRecord(node, "border");
  if (!border) return "0";
  if (!border->value) return "1";
  return std::string(border->value).substr(0, kBorderAttributeMax);
}

// A length above 0 as a pixel count.
bool PositivePixels(const html_import_context* import, const char* value, int32_t* pixels) {
  const float inches = CssLengthOrPercentToInches(import, value);
  if (!(inches > 0)) return false;
  *pixels = InchesToPixels(import, inches);
  return true;
}

// The outer margins of an image: from margin-*, or from hspace and vspace,
// which give both of their sides.
void OuterMargins(html_import_context* import, const ChainLookups& looks, BorderWords& out) {
  const struct {
    const char* first;
    const char* second;
    const char* attribute;
    const char* first_word;
    const char* second_word;
  } kAxes[] = {
      {"margin-left", "margin-right", "hspace", " OuterLeft='%d'", " OuterRight='%d'"},
      {"margin-top", "margin-bottom", "vspace", " OuterTop='%d'", " OuterBottom='%d'"},
  };
  for (const auto& axis : kAxes) {
    const StyleValue first = looks.Own(axis.first, axis.attribute);
    int32_t pixels = 0;
    const bool from_attribute = first.source() == kStyleFromAttribute;
    if (first && PositivePixels(import, first.get(), &pixels)) {
      AddNumber(out, axis.first_word, pixels);
      if (from_attribute) AddNumber(out, axis.second_word, pixels);
    }
    if (from_attribute) continue;
    const StyleValue second = looks.Own(axis.second);
    if (second && PositivePixels(import, second.get(), &pixels)) AddNumber(out, axis.second_word, pixels);
  }
}

std::string StyleWord(const char* style) {
  return CompareAsciiNoCase(style, "hidden") == 0 ? "none" : style;
}

bool Suppressed(int suppress_zero, const char* value) { return suppress_zero && value[0] == '0'; }

// The thickness words of the four sides (the bottom width looked up
// already), the style of the first side whose width was found, and the
// colour. True when a style was written.
bool Thicknesses(const ChainLookups& looks, html_node* node, int ancestors, int suppress_zero,
                 const StyleValue& bottom, BorderWords& out) {
  const std::string fallback = DefaultThickness(node);
  bool styled = false;
  auto write = [&](const Side& side, const StyleValue& width) {
    if (!width) {
      if (!Suppressed(suppress_zero, fallback.c_str())) AddWord(out, side.thickness, fallback.c_str());
      return;
    }
    if (Suppressed(suppress_zero, width.get())) return;
    AddWord(out, side.thickness, *width.get() ? width.get() : "1");
    if (styled) return;
    styled = true;
    const StyleValue style = looks.Look(Property("border", side.name, "style").c_str(), ancestors);
    AddWord(out, "BorderStyle", style ? StyleWord(style.get()).c_str() : "SOLID");
  };
  write(kWidthSides[0], bottom);
  for (size_t i = 1; i < 4; ++i) {
    const Side& side = kWidthSides[i];
    write(side, looks.Look(Property("border", side.name, "width").c_str(), ancestors));
  }
  // border-color as the widths; the sides' colours with ancestors always.
  const struct {
    const char* name;
    int ancestors;
  } kColours[] = {{"border-color", ancestors}, {"border-top-color", 1}, {"border-left-color", 1}};
  for (const auto& colour : kColours) {
    const StyleValue value = looks.Look(colour.name, colour.ancestors);
    if (!value) continue;
    AddWord(out, "BorderColor", value.get());
    break;
  }
  return styled;
}

// The padding of one side: the element's own, else that of the enclosing
// div, p, center or blockquote elements, going up while none of them has a
// padding or a margin on that side.
StyleValue SidePadding(const ChainLookups& looks, html_node* node, const char* side) {
  const std::string padding = Property("padding", side, nullptr);
  const std::string margin = Property("margin", side, nullptr);
  StyleValue own = looks.Own(padding.c_str());
  if (own) return own;
  size_t level = 1;
  for (html_node* up = node->parent; IsBlockKind(up); up = up->parent, ++level) {
    StyleValue enclosing = looks.Above(level, up, padding.c_str());
    if (enclosing) return enclosing;
    if (looks.Above(level, up, margin.c_str())) break;
  }
  return StyleValue(nullptr, 0);
}

// The overall style when no side gave one, and then the paddings.
void OverallStyleAndPaddings(html_import_context* import, const ChainLookups& looks, html_node* node, int ancestors,
                             bool drop_shadow, BorderWords& out) {
  std::string style;
  if (drop_shadow) {
    style = "none";
  } else {
    for (const char* name : {"border-style", "border-top-style", "border-left-style"}) {
      const StyleValue value = looks.Look(name, ancestors);
      if (!value) continue;
      style = StyleWord(value.get());
      break;
    }
    if (style.empty() && out.text.find("BorderThickness") != std::string::npos) style = "SOLID";
    if (style.empty()) return;
  }
  AddWord(out, "BorderStyle", style.c_str());
  if (FindNoCase(style.c_str(), "NONE")) return;
  const struct {
    const char* side;
    const char* word;
  } kPaddings[] = {
      {"left", " PaddingLeft='%d'"},
      {"right", " PaddingRight='%d'"},
      {"top", " PaddingTop='%d'"},
      {"bottom", " PaddingBottom='%d'"},
  };
  for (const auto& p : kPaddings) {
    const StyleValue value = SidePadding(looks, node, p.side);
    int32_t pixels = 0;
    if (value && PositivePixels(import, value.get(), &pixels)) AddNumber(out, p.word, pixels);
  }
}

// Cell borders.

bool IsCellKind(const html_node* n) {
  return NodeNamed(n, "td") || NodeNamed(n, "th") || NodeNamed(n, "tr") || NodeNamed(n, "table");
}

// A colour out of a border value: a "#" colour up to a blank, an rgb()
// colour through its ")", one of these found inside the value, or the value.
std::string CellColour(const char* value) {
  std::string v = value;
  if (v[0] == '#') return v.substr(0, v.find(' '));
  if (StartsWithNoCase(value, nullptr, "rgb")) {
    const size_t close = v.find(')');
    return close == std::string::npos ? v : v.substr(0, close + 1);
  }
  if (const char* rgb = FindNoCase(value, "rgb")) {
    const std::string from(rgb);
    const size_t close = from.find(')');
    return close == std::string::npos ? from : from.substr(0, close + 1);
  }
  if (const char* hash = std::strchr(value, '#')) {
    const std::string from(hash);
    return from.substr(0, from.find(' '));
  }
  return v;
}

const char* CellStyle(html_import_context* import, html_node* node, const char* style) {
  static const struct {
    const char* words[3];
    const char* result;
  } kStyles[] = {
      {{"solid", "dashed", "dotted"}, "solid"},
      {{"groove", "emboss", "inset"}, "emboss"},
      {{"ridge", "extrude", "outset"}, "extrude"},
      {{"none", "hidden", nullptr}, "none"},
  };
  for (const auto& row : kStyles) {
    for (const char* word : row.words)
      if (word && FindNoCase(style, word)) return row.result;
  }
  for (const char* name : {"border-width", "border-top-width", "border-left-width"}) {
    const StyleValue width = ElementStyleOf(import, node, name);
    if (width) return std::strtol(width.get(), nullptr, 10) < 1 ? "none" : "solid";
  }
  return "solid";
}

// The colour and style words of one td, th, tr or table that the text
// does not hold yet.
void AppendCellWords(html_import_context* import, html_node* node, std::string* text) {
  if (text->find("CellBorderColor=") == std::string::npos) {
    for (const char* name :
         {"border-color", "border-top-color", "border-left-color", "border-bottom-color", "border-right-color"}) {
      const StyleValue value = ElementStyleOf(import, node, name);
      if (!value || !*value.get() || CompareAsciiNoCase(value.get(), "none") == 0) continue;
      const std::string colour = CellColour(value.get());
      if (!colour.empty() && !FindNoCase(colour.c_str(), "none"))
        (void)AppendOptionWord(text, "CellBorderColor", colour, " ", "");
      break;
    }
  }
  if (text->find("CellBorderStyle=") == std::string::npos) {
    for (const char* name : {"border-style", "border-top-style", "border-left-style"}) {
      const StyleValue value = ElementStyleOf(import, node, name);
      if (!value || !*value.get()) continue;
      *text += std::string(" CellBorderStyle='") + CellStyle(import, node, value.get()) + "'";
      break;
    }
  }
}

// The words looked up on an element that no CSS can reach add nothing
// (checked in debug builds).
[[maybe_unused]] bool AddsNoCellWords(html_import_context* import, html_node* node, const std::string& text) {
  std::string copy = text;
  AppendCellWords(import, node, &copy);
  return copy == text;
}

// Steps 2 to 4 for one td, th, tr or table: 1 when the text holds both
// words. Most cells have no style attribute and no rule that applies.
int CellWords(html_import_context* import, html_node* node, std::string* text) {
  if (MayHaveStyleValues(node, import->style_sheet, import->second_sheet)) AppendCellWords(import, node, text);
  else assert(AddsNoCellWords(import, node, *text));
  return text->find("CellBorderColor=") != std::string::npos && text->find("CellBorderStyle=") != std::string::npos
             ? 1
             : 0;
}

}  // namespace

std::string CalcBorderSetFromHTML(html_import_context* import, html_node* node, int suppress_zero) {
  if (!import || !node) return {};
  const bool trace = import->debug_level > 2;  // read once per walk
  if (trace) LogText(0, "CalcBorderSetFromHTML: Step 1");
  BorderWords out;
  const bool image = NodeNamed(node, "img");
  const int ancestors = image ? 0 : 1;
  const ChainLookups looks(import, node);
  if (image) OuterMargins(import, looks, out);
  if (looks.Element("box-shadow")) out.Add(" BorderEffects='DROP_SHADOW'");
  const StyleValue bottom = looks.Look("border-bottom-width", ancestors);
  bool drop_shadow = false;
  if (bottom && std::strtol(bottom.get(), nullptr, 10) == 12) {
    const StyleValue right = looks.Look("border-right-width", ancestors);
    drop_shadow = right && std::strtol(right.get(), nullptr, 10) == 12;
  }
  bool styled = false;
  if (drop_shadow) {
    out.Add(" BorderEffects='DROP_SHADOW'");
  } else {
    styled = Thicknesses(looks, node, ancestors, suppress_zero, bottom, out);
  }
  if (trace) LogText(0, "CalcBorderSetFromHTML: Step 6");
  if (!styled) OverallStyleAndPaddings(import, looks, node, ancestors, drop_shadow, out);
  if (trace) LogText(0, "CalcBorderSetFromHTML: Step 7");
  return out.text;
}

// Walks the subtree without recursion: td, th and table nodes answer for
// themselves; a tr that does not gets its cells asked; other nodes pass
// the question to their children.
int CalcCellBorderFromHTML(html_import_context* import, html_node* node, std::string* text) {
  if (!import || !node || !text) return 0;
  for (html_node* n = node; n;) {
    bool descend = true;
    if (IsCellKind(n)) {
      if (CellWords(import, n, text)) return 1;
      descend = NodeNamed(n, "tr");
    }
    if (descend && n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n && n != node && !n->next) n = n->parent;
    n = (n && n != node) ? n->next : nullptr;
  }
  return 0;
}

// The paragraph property string of a block element from its CSS and HTML
// attributes, and the value look-ups up the tree that it needs.
#include "html/import/paragraph_spacing.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "html/import/chain_lookups.h"
#include "html/import/css_lookup.h"
#include "html/import/css_rules.h"
#include "html/import/list_images.h"
#include "html/import/import_context.h"
#include "html/import/inch_words.h"
#include "html/import/node_helpers.h"
#include "html/import/option_words.h"
#include "html/import/style_chain.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

using Value = StyleValue;

bool IsBlockKind(const html_node* n) {
  return NodeNamed(n, "div") || NodeNamed(n, "p") || NodeNamed(n, "blockquote") || NodeNamed(n, "center");
}
bool IsTableKind(const html_node* n) {
  return NodeNamed(n, "td") || NodeNamed(n, "th") || NodeNamed(n, "tr") || NodeNamed(n, "table");
}

// Where an upward walk stops: a walk from a block stays among blocks, one
// from a table part among table parts. The start is looked at once.
struct UpwardWalk {
  uint8_t kind;
  explicit UpwardWalk(const html_node* start) : kind(StyleWalkKind(start)) {}

  // The next level up, or null where the walk stops.
  html_node* LevelUp(const html_node* node) const {
    html_node* up = node->parent;
    if (!up) return nullptr;
    if (kind && StyleWalkKind(up) != kind) return nullptr;
    return up;
  }
};

Value Own(html_import_context* import, html_node* node, const char* property, int ancestors) {
  return StyleOf(import, node, property, nullptr, ancestors);
}

void Append(std::string& out, const char* format, double value) {
  char word[96];
  std::snprintf(word, sizeof word, format, value);
  out += word;
}

// " Below=DOUBLE" or " Below='1.5'" by the spacing value. A value read as
// a length leaves it in `length` (when given).
void SpacingWord(const html_import_context* import, std::string& out, const char* word, const char* value,
                 float doubled, float half, bool half_inclusive, float* length = nullptr) {
  if (!value) return;
  const std::string prefix = std::string(" ") + word + "=";
  if (CompareAsciiNoCase(value, "1.5em") == 0) {
    out += prefix + "DOUBLE";
    return;
  }
  if (CompareAsciiNoCase(value, "0.5em") == 0) {
    out += prefix + "'1.5'";
    return;
  }
  const float x = CssLengthToInches(import, value, 0);
  if (length) *length = x;
  if (x >= doubled) out += prefix + "DOUBLE";
  else if (half_inclusive ? x >= half : x > half) out += prefix + "'1.5'";
}

void BelowWord(const html_import_context* import, std::string& out, const char* value, float* length = nullptr) {
  SpacingWord(import, out, "Below", value, 0.25f, 0.1f, false, length);
}
void AboveWord(const html_import_context* import, std::string& out, const char* value, float* length = nullptr) {
  SpacingWord(import, out, "Above", value, 0.25f, 0.1f, false, length);
}
void InterLineWord(const html_import_context* import, std::string& out, const char* value, float* length = nullptr) {
  if (value && CompareAsciiNoCase(value, "normal") != 0)
    SpacingWord(import, out, "InterLine", value, 0.5f, 0.25f, true, length);
}

// " FirstLeftMarginPercent='n%'": the whole part of the left margin plus
// the indent's number. Both come from the document, so the sum is held to
// the 32-bit range instead of overflowing.
void FirstLinePercentWord(std::string& out, float left, const char* indent) {
  const double sum = double(ClampedWholeNumber(left)) + double(std::strtol(indent, nullptr, 10));
  char word[64];
  std::snprintf(word, sizeof word, " FirstLeftMarginPercent='%ld%%'", long(ClampedWholeNumber(sum)));
  out += word;
}

void RightMarginPercentWord(std::string& out, long n) {
  if (n > 0) Append(out, " RightMarginPercent='%.0f'", double(100 - n));
}

// The list word of a list-style value: the renderer's check-box pictures
// (by name or inline) and the check classes first, then the list types.
const char* ListWord(const char* value) {
  if (std::strstr(value, "vwicn201") || std::strstr(value, kCheckedListImage) || FindNoCase(value, "_a_checked"))
    return " +CHECKED_LIST";
  if (std::strstr(value, "vwicn200") || std::strstr(value, kUncheckedListImage) ||
      FindNoCase(value, "_a_unchecked"))
    return " +UNCHECKED_LIST";
  static const struct {
    const char* word;
    const char* list;
  } kTypes[] = {
      {"disc", " +BULLET"},
      {"circle", " +CIRCLE_LIST"},
      {"square", " +SQUARE_LIST"},
      {"decimal", " +NUMBERED_LIST"},
      {"upper-roman", " +UPPER_ROMAN_LIST"},
      {"lower-roman", " +LOWER_ROMAN_LIST"},
      {"upper-latin", " +UPPER_ALPHA_LIST"},
      {"upper-alpha", " +UPPER_ALPHA_LIST"},
      {"lower-latin", " +LOWER_ALPHA_LIST"},
      {"lower-alpha", " +LOWER_ALPHA_LIST"},
  };
  for (const auto& type : kTypes)
    if (FindNoCase(value, type.word)) return type.list;
  return "";
}

// One declaration of a rule; `a` is the length shared between them.
void RuleDeclarationWords(const html_import_context* units, const char* name, const char* value, float& a,
                          std::string& out) {
  if (CompareAsciiNoCase(name, "margin-bottom") == 0) {
    BelowWord(units, out, value, &a);
  } else if (CompareAsciiNoCase(name, "margin-top") == 0) {
    AboveWord(units, out, value, &a);
  } else if (CompareAsciiNoCase(name, "line-height") == 0) {
    InterLineWord(units, out, value, &a);
  } else if (CompareAsciiNoCase(name, "text-align") == 0) {
    (void)AppendOptionWord(&out, "Justify", value, " ", "");
  } else if (CompareAsciiNoCase(name, "margin-left") == 0) {
    a = CssLengthOrPercentToInches(units, value) + 1;
    AppendInchesWord(out, " LeftMargin", a);
    AppendInchesWord(out, " LeftMarginOffset", a);
  } else if (CompareAsciiNoCase(name, "text-indent") == 0) {
    if (std::strchr(value, '%')) {
      FirstLinePercentWord(out, a, value);
    } else {
      const float t = CssLengthToInches(units, value, 0);
      AppendInchesWord(out, " LeftMarginFirst", t);
      AppendInchesWord(out, " FirstLeftMarginOffset", t);
    }
  } else if (CompareAsciiNoCase(name, "margin-right") == 0) {
    const long n = std::strchr(value, '%') ? std::strtol(value, nullptr, 10) : 0;
    if (n > 0) {
      RightMarginPercentWord(out, n);
    } else {
      const float r = CssLengthToInches(units, value, 0);
      if (r > a + 0.01f) AppendInchesWord(out, " RightMarginOffset", r + 1);
    }
  } else if (CompareAsciiNoCase(name, "list-style-type") == 0 || CompareAsciiNoCase(name, "list-style") == 0 ||
             CompareAsciiNoCase(name, "list-style-image") == 0) {
    out += ListWord(value);
  }
}

void Alignment(const ChainLookups& looks, html_node* node, std::string& out) {
  // A value that would read as a word of its own is left out.
  if (const char* align = GetAttributeValue(node, "align")) {
    (void)AppendOptionWord(&out, "Justify", align, " ", "");
    return;
  }
  const Value text_align = looks.Element("text-align");
  if (text_align) (void)AppendOptionWord(&out, "Justify", text_align.get(), " ", "");
  else out += NodeNamed(node, "center") ? " Justify='center'" : " Justify='left'";
}

}  // namespace

uint8_t StyleWalkKind(const html_node* node) {
  if (!node || !node->element) return kStyleWalkAll;
  // The first letter leaves one kind to test, or none.
  switch (AsciiLower(node->element[0])) {
    case 'd':
    case 'p':
    case 'b':
    case 'c': return IsBlockKind(node) ? kStyleWalkBlocks : kStyleWalkAll;
    case 't': return IsTableKind(node) ? kStyleWalkTableParts : kStyleWalkAll;
    default: return kStyleWalkAll;
  }
}

char* StyleAttrElem(html_node* node, const char* property, const char* attribute, const char* element1,
                    const char* element2, const char* element3, const char* element4, uint16_t* source,
                    int ancestors, int32_t* owned, css_stylesheet* sheet, css_stylesheet* second) {
  if (source) *source = kStyleFromNowhere;
  if (owned) *owned = 0;
  if (!node) return nullptr;
  const bool css = property && *property;
  int32_t flag = 0;
  const UpwardWalk walk(ancestors ? node : nullptr);  // without ancestors no level above is read
  for (html_node* n = node; css && n; n = ancestors ? walk.LevelUp(n) : nullptr) {
    if (char* value = GetStyleValue(n, property, &flag, nullptr, nullptr)) {
      if (source) *source = kStyleFromCss;
      if (owned) *owned = flag;
      return value;
    }
  }
  const char* const names[] = {element1, element2, element3, element4};
  for (html_node* n = node; n; n = ancestors ? walk.LevelUp(n) : nullptr) {
    if (css && (sheet || second)) {
      // The walk above found no style attribute to answer.
      if (char* value = GetStyleValueFromSheets(n, property, &flag, sheet, second)) {
        if (source) *source = kStyleFromCss;
        if (owned) *owned = flag;
        return value;
      }
    }
    const LevelAnswer plain = AttributeOrName(n, attribute, names);
    if (plain.source == kStyleFromNowhere) continue;
    if (source) *source = plain.source;
    if (plain.source == kStyleFromAttribute) {
      if (owned) *owned = 0;
      return const_cast<char*>(plain.value);
    }
    if (owned) *owned = 1;
    return HtmlStrDup(names[plain.source - kStyleFromElementName]);
  }
  return nullptr;
}

LevelAnswer AttributeOrName(const html_node* node, const char* attribute, const char* const names[4]) {
  if (attribute && *attribute) {
    if (const char* value = GetAttributeValue(node, attribute)) return {kStyleFromAttribute, value};
  }
  // Only a name that begins with the element's first letter is compared whole.
  const char lead = node->element ? AsciiLower(node->element[0]) : '\0';
  if (!lead) return {kStyleFromNowhere, nullptr};
  for (uint16_t i = 0; i < 4; ++i) {
    if (names[i] && AsciiLower(names[i][0]) == lead && NodeNamed(node, names[i]))
      return {uint16_t(kStyleFromElementName + i), nullptr};
  }
  return {kStyleFromNowhere, nullptr};
}

namespace {

// The sum of SumStyleLengthUpward; with a chain reached at the node, the
// levels it knows to have no value are not searched.
float SumLengths(html_import_context* import, html_node* node, const char* property, uint16_t mode,
                 int stop_at_cell, StyleChain* chain, StyleLook look) {
  size_t level = chain ? chain->size() : 0;
  std::vector<float> lengths;
  float total = 0;
  for (; node; node = node->parent) {
    StyleChainEntry* entry = chain ? &chain->at(--level) : nullptr;
    assert(!entry || entry->node == node);
    const Value value = !entry || chain->Has(import, *entry, look) ? Own(import, node, property, 0) : Value(nullptr, 0);
    if (value) {
      const float length = CssLengthOrPercentToInches(import, value.get());
      if (mode == 0) {
        total = length;
        break;
      }
      if (mode == 1) {
        mode = 2;
        continue;
      }
      lengths.push_back(length);
      mode = uint16_t(mode + 1);
      continue;
    }
    if (NodeNamed(node, "td") || NodeNamed(node, "th")) {
      if (mode == 0 || stop_at_cell) break;
      mode = uint16_t(mode + 1);
    }
  }
  for (auto length = lengths.rbegin(); length != lengths.rend(); ++length) total = *length + total;
  return total;
}

// SumLengths in mode 0 or 2 when the walk does not stop at cells, from the
// sums the chain keeps: an element's are its own length and those of the
// element above it, so each element's length is read once while the walk is
// inside it, not once for every paragraph below it.
float ChainSum(html_import_context* import, StyleChain& chain, const char* property, uint16_t mode, StyleLook look) {
  assert(chain.size() > 0 && (mode == 0 || mode == 2));
  const int p = look == kLookMarginLeft ? 0 : 1;
  const uint8_t bit = uint8_t(1u << p);
  size_t first = chain.size();
  while (first > 0 && !(chain.at(first - 1).lengths_known & bit)) --first;
  for (size_t i = first; i < chain.size(); ++i) {
    StyleChainEntry& entry = chain.at(i);
    const StyleChainEntry* above = i ? &chain.at(i - 1) : nullptr;
    float nearest = above ? above->length_nearest[p] : 0;
    float total = above ? above->length_total[p] : 0;
    const Value value = chain.Has(import, entry, look) ? Own(import, entry.node, property, 0) : Value(nullptr, 0);
    if (value) {
      const float length = CssLengthOrPercentToInches(import, value.get());
      nearest = length;
      total = length + total;
    } else if (NodeNamed(entry.node, "td") || NodeNamed(entry.node, "th")) {
      nearest = 0;
    }
    entry.length_nearest[p] = nearest;
    entry.length_total[p] = total;
    entry.lengths_known = uint8_t(entry.lengths_known | bit);
  }
  const StyleChainEntry& top = chain.at(chain.size() - 1);
  return mode == 0 ? top.length_nearest[p] : top.length_total[p];
}

[[maybe_unused]] bool SameLength(float a, float b) { return a == b || (a != a && b != b); }

}  // namespace

// Walks up without recursion (trees may be very deep). Mode 0 takes the
// nearest length; mode 1 passes over the nearest and sums the ones above;
// mode 2 and on sum every length up to the root. A cell ends the walk in
// mode 0 or when asked to stop at cells. The lengths are added from the top
// down onto the value the walk ended with.
float SumStyleLengthUpward(html_import_context* import, html_node* node, const char* property, uint16_t mode,
                           int stop_at_cell) {
  if (!import) return 0;
  // The margins and paddings every paragraph sums: the import's chain knows
  // the levels that have none.
  const StyleLook look = CompareAsciiNoCase(property, "margin-left") == 0    ? kLookMarginLeft
                         : CompareAsciiNoCase(property, "padding-left") == 0 ? kLookPaddingLeft
                                                                               : kLookCount;
  StyleChain* chain = look != kLookCount && node ? WalkStyleChain(import) : nullptr;
  if (chain) chain->Reach(import, node);
  // Where no element up to the root can have a CSS value there is nothing
  // to sum.
  if (chain && !chain->PathMayHaveCss(import)) {
    assert(SumLengths(import, node, property, mode, stop_at_cell, nullptr, look) == 0);
    return 0;
  }
  if (chain && !stop_at_cell && (mode == 0 || mode == 2)) {
    const float sum = ChainSum(import, *chain, property, mode, look);
    assert(SameLength(sum, SumLengths(import, node, property, mode, stop_at_cell, nullptr, look)));
    return sum;
  }
  return SumLengths(import, node, property, mode, stop_at_cell, chain, look);
}

std::string CalcParagraphFromHTML(html_import_context* import, html_node* node) {
  if (!import || !node) return {};
  const ChainLookups looks(import, node);
  std::string out = "-LIST_TYPE";
  {
    const Value below = looks.Own("margin-bottom");
    BelowWord(import, out, below.get());
  }
  {
    const Value above = looks.Own("margin-top");
    if (above) {
      AboveWord(import, out, above.get());
    } else if (NodeNamed(node, "p") && !NodeNamed(node->parent, "td") && !NodeNamed(node->parent, "th")) {
      const char* cls = GetAttributeValue(node, "class");
      if (!cls || CompareAsciiNoCase(cls, "MsoNormal") != 0) out += " Above='double'";
    }
  }
  {
    const Value line = looks.Own("line-height");
    InterLineWord(import, out, line.get());
  }
  Alignment(looks, node, out);
  out += import->right_to_left ? " +RTL" : " -RTL";

  const Value width = looks.Own("width");
  const float w = width ? CssLengthToInches(import, width.get(), 0) : 0;
  float l0 = SumStyleLengthUpward(import, node, "margin-left", 0, 0);
  float l = SumStyleLengthUpward(import, node, "margin-left", 2, 0) + 1;
  if (import->table_level == 0) l0 += 1;
  if (NodeNamed(node, "blockquote") && l == 1.0f) {
    l += 0.25f;
    l0 += 0.25f;
  }
  const float p0 = SumStyleLengthUpward(import, node, "padding-left", 0, 0);
  const float p = SumStyleLengthUpward(import, node, "padding-left", 2, 0);
  AppendInchesWord(out, " LeftMargin", l + p);
  AppendInchesWord(out, " LeftMarginOffset", l0 + p0);

  const Value indent = looks.Upward("text-indent");
  if (indent && std::strchr(indent.get(), '%')) {
    FirstLinePercentWord(out, l, indent.get());
  } else {
    float t = indent ? CssLengthToInches(import, indent.get(), 0) : 0;
    if (indent && import->table_level == 0 && t >= 1) t -= 1;
    AppendInchesWord(out, " LeftMarginFirst", l + p + t);
    AppendInchesWord(out, " FirstLeftMarginOffset", l0 + p0 + t);
  }

  const Value right = looks.Upward("margin-right");
  if (right && !std::strchr(right.get(), '%')) {
    const float r = CssLengthToInches(import, right.get(), 0);
    if (r > l + 0.01f) AppendInchesWord(out, " RightMarginOffset", r + 1);
  } else if (right) {
    const long n = std::strtol(right.get(), nullptr, 10);
    RightMarginPercentWord(out, n);
  } else if (w > 0) {
    AppendInchesWord(out, " RightMarginOffset", l + w);
  } else {
    out += " RightMarginPercent='100%'";
  }
  return out;
}

std::string CalcParagraphFromCssRule(css_rule* rule) {
  if (!rule) return {};
  // A rule has no import: its lengths are read with the default factors.
  html_import_context units{};
  SetImportUnitFactors(&units, nullptr);
  std::string out;
  const char* element = rule->selector && rule->selector->element ? rule->selector->element : "";
  if (CompareAsciiNoCase(element, "ol") == 0) out += " +NUMBERED_LIST";
  else if (CompareAsciiNoCase(element, "ul") == 0) out += " +BULLET";
  float a = 0;
  for (const style_property* p = CssRuleDeclarations(rule); p; p = p->next) {
    if (p->name && p->value) RuleDeclarationWords(&units, p->name, p->value, a, out);
  }
  return out;
}

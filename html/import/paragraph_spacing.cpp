// The paragraph property string of a block element from its CSS and HTML
// attributes, and the value look-ups up the tree that it needs.
#include "html/import/paragraph_spacing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "html/import/css_lookup.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

constexpr float kPercentInches = 0.075f;

bool IsBlockKind(const html_node* n) {
  return NodeNamed(n, "div") || NodeNamed(n, "p") || NodeNamed(n, "blockquote") || NodeNamed(n, "center");
}
bool IsTableKind(const html_node* n) {
  return NodeNamed(n, "td") || NodeNamed(n, "th") || NodeNamed(n, "tr") || NodeNamed(n, "table");
}

// The next level up, or null where the walk stops.
html_node* LevelUp(const html_node* start, const html_node* node) {
  html_node* up = node->parent;
  if (!up) return nullptr;
  if (IsBlockKind(start) && !IsBlockKind(up)) return nullptr;
  if (IsTableKind(start) && !IsTableKind(up)) return nullptr;
  return up;
}

// An owned copy of a value, freed when it goes.
class Value {
 public:
  Value(char* text, int32_t owned) : text_(text), owned_(owned) {}
  ~Value() {
    if (owned_ && text_) HtmlFree(text_);
  }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  explicit operator bool() const { return text_ != nullptr; }
  const char* get() const { return text_; }

 private:
  char* text_;
  int32_t owned_;
};

Value Own(html_import_context* import, html_node* node, const char* property, int ancestors) {
  int32_t owned = 0;
  uint16_t source = 0;
  char* text = StyleAttrElem(node, property, nullptr, nullptr, nullptr, nullptr, nullptr, &source, ancestors,
                             &owned, import->style_sheet, import->second_sheet);
  return Value(text, owned);
}

void Append(std::string& out, const char* format, double value) {
  char word[96];
  std::snprintf(word, sizeof word, format, value);
  out += word;
}

// " Below=DOUBLE" or " Below='1.5'" by the spacing value.
void SpacingWord(html_import_context* import, std::string& out, const char* word, const char* value,
                 float doubled, float half, bool half_inclusive) {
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
  if (x >= doubled) out += prefix + "DOUBLE";
  else if (half_inclusive ? x >= half : x > half) out += prefix + "'1.5'";
}

void Alignment(html_import_context* import, html_node* node, std::string& out) {
  if (const char* align = GetAttributeValue(node, "align")) {
    out += std::string(" Justify='") + align + "'";
    return;
  }
  int32_t owned = 0;
  char* found = GetStyleValue(node, "text-align", &owned, import->style_sheet, import->second_sheet);
  const Value text_align(found, owned);
  if (text_align) out += std::string(" Justify='") + text_align.get() + "'";
  else out += NodeNamed(node, "center") ? " Justify='center'" : " Justify='left'";
}

}  // namespace

char* StyleAttrElem(html_node* node, const char* property, const char* attribute, const char* element1,
                    const char* element2, const char* element3, const char* element4, uint16_t* source,
                    int ancestors, int32_t* owned, css_stylesheet* sheet, css_stylesheet* second) {
  if (source) *source = kStyleFromNowhere;
  if (!node || !property || !*property) return nullptr;
  int32_t flag = 0;
  for (html_node* n = node; n; n = ancestors ? LevelUp(node, n) : nullptr) {
    if (char* value = GetStyleValue(n, property, &flag, nullptr, nullptr)) {
      if (source) *source = kStyleFromCss;
      if (owned) *owned = flag;
      return value;
    }
  }
  const char* const names[] = {element1, element2, element3, element4};
  for (html_node* n = node; n; n = ancestors ? LevelUp(node, n) : nullptr) {
    if (sheet || second) {
      if (char* value = GetStyleSheetValue(n, property, &flag, sheet, second)) {
        if (source) *source = kStyleFromCss;
        if (owned) *owned = flag;
        return value;
      }
    }
    if (attribute && *attribute) {
      if (const char* value = GetAttributeValue(n, attribute)) {
        if (source) *source = kStyleFromAttribute;
        if (owned) *owned = 0;
        return const_cast<char*>(value);
      }
    }
    for (uint16_t i = 0; i < 4; ++i) {
      if (names[i] && *names[i] && NodeNamed(n, names[i])) {
        if (source) *source = uint16_t(kStyleFromElementName + i);
        if (owned) *owned = 1;
        return HtmlStrDup(names[i]);
      }
    }
  }
  return nullptr;
}

// Walks up without recursion (trees may be very deep). Mode 0 takes the
// nearest length; mode 1 passes over the nearest and sums the ones above;
// mode 2 and on sum every length up to the root. A cell ends the walk in
// mode 0 or when asked to stop at cells. The lengths are added from the top
// down onto the value the walk ended with.
float SumStyleLengthUpward(html_import_context* import, html_node* node, const char* property, uint16_t mode,
                           int stop_at_cell) {
  if (!import) return 0;
  std::vector<float> lengths;
  float total = 0;
  for (; node; node = node->parent) {
    const Value value = Own(import, node, property, 0);
    if (value) {
      const float length = std::strchr(value.get(), '%') ? float(std::strtod(value.get(), nullptr)) * kPercentInches
                                                          : CssLengthToInches(import, value.get(), 0);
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

void CalcParagraphFromHTML(html_import_context* import, html_node* node, char* output, size_t size) {
  if (!output || !size) return;
  output[0] = '\0';
  if (!import || !node) return;
  std::string out = "-LIST_TYPE";
  {
    const Value below = Own(import, node, "margin-bottom", 0);
    SpacingWord(import, out, "Below", below.get(), 0.25f, 0.1f, false);
  }
  {
    const Value above = Own(import, node, "margin-top", 0);
    if (above) {
      SpacingWord(import, out, "Above", above.get(), 0.25f, 0.1f, false);
    } else if (NodeNamed(node, "p") && !NodeNamed(node->parent, "td") && !NodeNamed(node->parent, "th")) {
      const char* cls = GetAttributeValue(node, "class");
      if (!cls || CompareAsciiNoCase(cls, "MsoNormal") != 0) out += " Above='double'";
    }
  }
  {
    const Value line = Own(import, node, "line-height", 0);
    if (line && CompareAsciiNoCase(line.get(), "normal") != 0)
      SpacingWord(import, out, "InterLine", line.get(), 0.5f, 0.25f, true);
  }
  Alignment(import, node, out);
  out += import->right_to_left ? " +RTL" : " -RTL";

  const Value width = Own(import, node, "width", 0);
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
  Append(out, " LeftMargin='%3.2fin'", l + p);
  Append(out, " LeftMarginOffset='%3.2fin'", l0 + p0);

  const Value indent = Own(import, node, "text-indent", 1);
  if (indent && std::strchr(indent.get(), '%')) {
    char word[64];
    std::snprintf(word, sizeof word, " FirstLeftMarginPercent='%ld%%'",
                  long(l) + std::strtol(indent.get(), nullptr, 10));
    out += word;
  } else {
    float t = indent ? CssLengthToInches(import, indent.get(), 0) : 0;
    if (indent && import->table_level == 0 && t >= 1) t -= 1;
    Append(out, " LeftMarginFirst='%3.2fin'", l + p + t);
    Append(out, " FirstLeftMarginOffset='%3.2fin'", l0 + p0 + t);
  }

  const Value right = Own(import, node, "margin-right", 1);
  if (right && !std::strchr(right.get(), '%')) {
    const float r = CssLengthToInches(import, right.get(), 0);
    if (r > l + 0.01f) Append(out, " RightMarginOffset='%3.2fin'", r + 1);
  } else if (right) {
    const long n = std::strtol(right.get(), nullptr, 10);
    if (n > 0) Append(out, " RightMarginPercent='%.0f'", double(100 - n));
  } else if (w > 0) {
    Append(out, " RightMarginOffset='%3.2fin'", l + w);
  } else {
    out += " RightMarginPercent='100%'";
  }
  std::snprintf(output, size, "%s", out.c_str());
}

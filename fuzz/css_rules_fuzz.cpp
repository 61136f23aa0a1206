// Fuzz entry point of the CSS engine. The input is a style-sheet text, then
// (after a zero byte) declaration lists, one a line. Each "selector {block}"
// of the sheet becomes a rule of a style sheet (simple selectors of an
// element name, #id, .class and [attribute] words, "at-rules" skipped);
// the declaration lists become the inline styles of the elements of a
// small tree. The same text also goes through the import's style-sheet
// reader into a second sheet (whole, and as a linked sheet in cleaned
// pieces), which every look-up consults too. Every element is then asked for a set of properties through
// the look-ups, every value goes through the length converters, and the
// border, paragraph and font converters run on every element and rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "html/import/import.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "tests/support/html_trees.h"
#include "richtext/model/action_context.h"

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string ReadName(const char* text, uint32_t length, uint32_t* at) {
  const uint32_t start = *at;
  while (*at < length && IsNameChar(text[*at])) ++*at;
  return std::string(text + start, *at - start);
}

// One selector text ("div p.x", "a[title]") as a rule's selector chain.
void AddSelector(css_rule* rule, const char* text, uint32_t length) {
  uint32_t at = 0;
  uint32_t combinator = 0;
  while (at < length) {
    at = SkipCssBlanks(at, text, length);
    if (at >= length) break;
    if (text[at] == '>') {
      combinator = kCssChild;
      ++at;
      continue;
    }
    auto* selector = static_cast<css_selector*>(std::calloc(1, sizeof(css_selector)));
    if (!selector) return;
    const std::string element = ReadName(text, length, &at);
    InitCssSelector(selector, element.c_str(), rule->selector ? (combinator ? combinator : kCssDescendant) : 0);
    combinator = 0;
    while (at < length && text[at] != ' ' && text[at] != '>') {
      const char mark = text[at++];
      const std::string name = ReadName(text, length, &at);
      if (mark == '#') AddCssCondition(selector, "id", name.c_str(), kCssConditionEquals);
      else if (mark == '.') AddCssCondition(selector, "class", name.c_str(), kCssConditionContainsWord);
      else if (mark == ':') AddCssCondition(selector, name.c_str(), nullptr, kCssConditionPseudoClass);
      else if (mark == '[') {
        uint16_t type = kCssConditionPresent;
        if (at < length && text[at] == '~') type = kCssConditionContainsWord, ++at;
        else if (at < length && text[at] == '|') type = kCssConditionHyphenPrefix, ++at;
        if (at < length && text[at] == '=') {
          if (type == kCssConditionPresent) type = kCssConditionEquals;
          ++at;
        }
        const std::string value = ReadName(text, length, &at);
        AddCssCondition(selector, name.c_str(), value.c_str(), type);
        if (at < length && text[at] == ']') ++at;
      }
    }
    selector->enclosing = rule->selector;
    rule->selector = selector;
  }
}

void ReadSheet(css_stylesheet* sheet, const std::string& css) {
  const char* text = css.c_str();
  const uint32_t length = uint32_t(std::min<size_t>(css.size(), 65535));
  uint32_t at = 0;
  while (at < length) {
    at = SkipCssBlanks(at, text, length);
    if (at >= length) break;
    if (text[at] == '@') {
      at = SkipCssStatement(at, text, length);
      continue;
    }
    const char* open = static_cast<const char*>(std::memchr(text + at, '{', length - at));
    if (!open) break;
    const char* close = static_cast<const char*>(std::memchr(open, '}', length - uint32_t(open - text)));
    const uint32_t end = close ? uint32_t(close - text) : length;
    auto* rule = static_cast<css_rule*>(std::malloc(sizeof(css_rule)));
    InitCssRule(rule);
    AddSelector(rule, text + at, uint32_t(open - text) - at);
    css_rule* same = FindCssRule(sheet, rule->selector, 1);
    const uint32_t block_at = uint32_t(open - text) + 1;
    if (same) {
      AppendCssRuleDeclarations(same, text + block_at, end - block_at);
      DeleteCssRule(rule);
    } else {
      SetCssRuleDeclarations(rule, text + block_at, end - block_at);
      if (!InsertCssRule(sheet, rule)) DeleteCssRule(rule);
    }
    at = end + 1;
  }
}

std::string EscapeAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"') out += "&quot;";
    else if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c) out += c;
  }
  return out;
}

const char* const kProperties[] = {
    "color", "border-width", "border-style", "border-color", "border-top-width", "border-left-color",
    "border-bottom-style", "border-left", "border-top", "margin-left", "margin-top", "padding-right",
    "background-color", "background-image", "background-repeat", "background-position", "font-size",
    "list-style-type", "border-top-left-radius", "width"};

// The converters that read one element.
void Convert(html_import_context* import, rtaction_info* action, html_node* element) {
  (void)CalcBorderSetFromHTML(import, element, 1);
  (void)CalcBorderSetFromHTML(import, element, 0);
  (void)CalcParagraphFromHTML(import, element);
  std::string cell_words;
  CalcCellBorderFromHTML(import, element, &cell_words);
  uint32_t id = 0;
  ColorValue colour{};
  CalcFontIdFromStyle(action, import, element, &id, &colour, 1);
}

// The converters that read one rule.
void ConvertRules(html_import_context* import, css_rule* rule) {
  for (; rule; rule = rule->next) {
    (void)CalcParagraphFromCssRule(rule);
    uint32_t id = 0;
    ColorValue colour{};
    CalcFontIdFromCssRule(import, nullptr, rule, &id, &colour);
  }
}

void Check(const std::string& css, const std::vector<std::string>& styles) {
  auto* sheet = static_cast<css_stylesheet*>(std::malloc(sizeof(css_stylesheet)));
  InitCssStyleSheet(sheet);
  ReadSheet(sheet, css);
  static const char* const kElements[] = {"div", "p", "span", "td", "a"};
  std::string html = "<table><tr>";
  for (size_t i = 0; i < styles.size() && i < 8; ++i) {
    const char* element = kElements[i % 5];
    html += std::string("<") + element + " id=i" + std::to_string(i % 3) + " class=\"c" + std::to_string(i % 2) +
            " x\" title=t style=\"" + EscapeAttribute(styles[i]) + "\">t" + std::to_string(i) + "</" + element + ">";
  }
  html += "</tr></table>";
  const auto parsed = testsupport::ParseHtmlText(html);
  html_import_context import{};
  SetImportUnitFactors(&import, nullptr);
  import.style_sheet = sheet;
  css_stylesheet* read = nullptr;
  (void)ParseStyleSheet(nullptr, &read, css.data(), static_cast<uint32_t>(css.size()));
  import.second_sheet = read;
  // ... and once more as a linked sheet: cut into package chunks, cleaned
  // and handed over a rule at a time
  LinkedSheetFilter filter(
      [&read](const std::string& text) {
        return ParseStyleSheet(nullptr, &read, text.data(), static_cast<uint32_t>(text.size()));
      },
      "\t\n\r");
  SplitLinkedSheetEntry(css.data(), static_cast<uint32_t>(css.size()),
                        [&filter](const char* chunk, uint32_t length) { (void)filter.Filter(chunk, length); });
  (void)filter.Finish();
  static rtaction_info action{};  // no item: family names give face 0
  testsupport::WalkTree(
      parsed->root,
      [&](const html_node* node) {
        auto* element = const_cast<html_node*>(node);
        for (const char* property : kProperties) {
          int32_t owned = 0;
          char* value = GetStyleValue(element, property, &owned, sheet, read);
          if (!value) continue;
          CssLengthToInches(&import, value, 0);
          CssLengthToPixels(&import, value, 0);
          if (owned) HtmlFree(value);
        }
        GetStyleInteger(element, "width", sheet, read, 0);
        int32_t owned = 0;
        if (char* value = GetSectionStyleValue(element, "border-color", &owned); value && owned) HtmlFree(value);
        if (element->type == StartTag || element->type == SelfClosingTag) Convert(&import, &action, element);
      },
      [](const html_node*) {});
  ConvertRules(&import, sheet->id_rules);
  ConvertRules(&import, sheet->class_rules);
  ConvertRules(&import, sheet->element_rules);
  if (read) {
    ConvertRules(&import, read->id_rules);
    ConvertRules(&import, read->class_rules);
    ConvertRules(&import, read->element_rules);
  }
  DeleteCssStyleSheet(sheet);
  DeleteCssStyleSheet(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t zero = bytes.find('\0');
  const std::string css = bytes.substr(0, zero);
  std::vector<std::string> styles;
  if (zero != std::string::npos) {
    const std::string rest = bytes.substr(zero + 1);
    size_t at = 0;
    while (at <= rest.size()) {
      const size_t line = rest.find('\n', at);
      styles.push_back(rest.substr(at, line == std::string::npos ? std::string::npos : line - at));
      if (line == std::string::npos) break;
      at = line + 1;
    }
  }
  // The tree is parsed in a parser operation of its own; the look-ups run
  // outside one, as the import's converters do.
  Check(css, styles);
  return 0;
}

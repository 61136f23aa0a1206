// The style-sheet reader of the HTML import.
#include "html/import/style_sheet.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "html/import/css_rules.h"
#include "html/import/import_context.h"
#include "session/session.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c); }

bool StartsBefore(std::string_view selector, size_t at) {
  return selector.size() - at >= 7 && EqualNoCase(selector.data() + at, ":before", 7);
}

// Letters, digits, blanks, "." and "#", and a ":" that begins ":before".
bool IsSupportedSelector(std::string_view selector) {
  for (size_t at = 0; at < selector.size(); ++at) {
    const char c = selector[at];
    if (IsNameChar(c) || IsCssBlank(c) || c == '.' || c == '#') continue;
    if (c == ':' && StartsBefore(selector, at)) continue;
    return false;
  }
  return true;
}

// Frees a selector chain from its head through the parts it encloses.
void DeleteSelectorChain(css_selector* selector) {
  while (selector) {
    css_selector* enclosing = selector->enclosing;
    DeleteCssSelector(selector);
    selector = enclosing;
  }
}

// One part of a selector: an element name, its ids and classes (a part may
// chain several: "p#a.b"), and a ":before".
struct Part {
  std::string element;
  std::string ids[1];       // the first id
  std::string classes[4];   // the first classes; more are dropped
  int id_count = 0;
  int class_count = 0;
  bool before = false;
};

std::string ReadName(std::string_view selector, size_t* at) {
  const size_t start = *at;
  while (*at < selector.size() && IsNameChar(selector[*at])) ++*at;
  return std::string(selector.substr(start, *at - start));
}

Part ReadPart(std::string_view selector, size_t* at) {
  Part part;
  part.element = ReadName(selector, at);
  while (*at < selector.size() && !IsCssBlank(selector[*at])) {
    const char mark = selector[(*at)++];
    std::string name = ReadName(selector, at);
    if (mark == '#' && !name.empty() && part.id_count < 1) part.ids[part.id_count++] = std::move(name);
    else if (mark == '.' && !name.empty() && part.class_count < 4) part.classes[part.class_count++] = std::move(name);
    else if (mark == ':' && CompareAsciiNoCase(name.c_str(), "before") == 0) part.before = true;
    else if (mark != '#' && mark != '.' && mark != ':') break;  // not reached for a supported selector
  }
  return part;
}

// The part as a simple selector whose parent must match `enclosing`. The
// conditions go in as the part writes them, its id last: a part with an id
// is filed among the id rules and also asks for its classes ("p#a.b" is a p
// whose id is a and whose class holds b). Of several classes the first must
// be met, and a class attribute without the others refuses the rule.
css_selector* MakeSimpleSelector(const Part& part, css_selector* enclosing) {
  auto* selector = static_cast<css_selector*>(std::calloc(1, sizeof(css_selector)));
  if (!selector) return nullptr;
  if (!InitCssSelector(selector, part.element.c_str(), kCssChild)) {
    std::free(selector);
    return nullptr;
  }
  selector->enclosing = enclosing;
  bool ok = true;
  for (int i = 0; i < part.class_count; ++i)
    ok = ok && AddCssCondition(selector, "class", part.classes[i].c_str(), kCssConditionContainsWord);
  for (int i = 0; i < part.id_count; ++i)
    ok = ok && AddCssCondition(selector, "id", part.ids[i].c_str(), kCssConditionEquals);
  if (part.before) ok = ok && AddCssCondition(selector, "before", nullptr, kCssConditionPseudoElement);
  if (!ok) {
    DeleteSelectorChain(selector);
    return nullptr;
  }
  return selector;
}

// The selector's chain, its last part at the head; null when no part names
// an element, an id or a class, or memory runs out.
css_selector* MakeSelectorChain(std::string_view selector) {
  css_selector* head = nullptr;
  size_t at = 0;
  while (at < selector.size()) {
    while (at < selector.size() && IsCssBlank(selector[at])) ++at;
    if (at >= selector.size()) break;
    const Part part = ReadPart(selector, &at);
    if (part.element.empty() && !part.id_count && !part.class_count) continue;
    css_selector* made = MakeSimpleSelector(part, head);
    if (!made) {
      DeleteSelectorChain(head);
      return nullptr;
    }
    head = made;
  }
  return head;
}

// Gives the block to the rule of an equal selector, else to a new rule.
void FileBlock(css_stylesheet* sheet, css_selector* chain, std::string_view block) {
  if (css_rule* existing = FindCssRule(sheet, chain, 0)) {
    AppendCssRuleDeclarations(existing, block.data(), static_cast<uint32_t>(block.size()));
    DeleteSelectorChain(chain);
    return;
  }
  auto* rule = static_cast<css_rule*>(std::malloc(sizeof(css_rule)));
  if (!rule) {
    DeleteSelectorChain(chain);
    return;
  }
  InitCssRule(rule);
  rule->selector = chain;
  SetCssRuleDeclarations(rule, block.data(), static_cast<uint32_t>(block.size()));
  if (!InsertCssRule(sheet, rule)) DeleteCssRule(rule);
}

void FileRule(css_stylesheet* sheet, std::string_view selectors, std::string_view block) {
  size_t start = 0;
  while (start <= selectors.size()) {
    size_t comma = selectors.find(',', start);
    if (comma == std::string_view::npos) comma = selectors.size();
    const std::string_view selector = selectors.substr(start, comma - start);
    if (IsSupportedSelector(selector)) {
      if (css_selector* chain = MakeSelectorChain(selector)) FileBlock(sheet, chain, block);
    }
    start = comma + 1;
  }
}

// A rule from `at`: its selector list, the first "{" and the block up to
// the first "}". The position after the "}", or the length when the text
// ends before a complete block (nothing is filed then).
uint32_t ReadRule(css_stylesheet* sheet, const char* text, uint32_t length, uint32_t at) {
  const std::string_view all(text, length);
  const size_t open = all.find('{', at);
  if (open == std::string_view::npos) return length;
  const size_t close = all.find('}', open + 1);
  if (close == std::string_view::npos) return length;
  FileRule(sheet, all.substr(at, open - at), all.substr(open + 1, close - open - 1));
  return static_cast<uint32_t>(close + 1);
}

uint32_t SkipComment(const char* text, uint32_t length, uint32_t at) {
  const std::string_view all(text, length);
  const size_t end = all.find("*/", at + 2);
  return end == std::string_view::npos ? length : static_cast<uint32_t>(end + 2);
}

// "<!" and everything up to a ">" right after a "-".
uint32_t SkipHtmlComment(const char* text, uint32_t length, uint32_t at) {
  for (uint32_t i = at + 2; i < length; ++i)
    if (text[i] == '>' && text[i - 1] == '-') return i + 1;
  return length;
}

// A block without a selector: up to its "}", or up to the character after
// a ">" (the end of a comment closer), where rules go on.
uint32_t SkipBlock(const char* text, uint32_t length, uint32_t at) {
  for (uint32_t i = at + 1; i < length; ++i)
    if (text[i] == '}' || text[i] == '>') return i + 1;
  return length;
}

bool StartsRule(char c) { return IsLetter(c) || c == '#' || c == '.' || c == ':' || c == '[' || c == ']'; }

// The next position to read from at `at` (not a blank).
uint32_t ReadStatement(css_stylesheet* sheet, const char* text, uint32_t length, uint32_t at) {
  const char c = text[at];
  const char next = at + 1 < length ? text[at + 1] : '\0';
  if (c == '/' && next == '*') return SkipComment(text, length, at);
  if (c == '<' && next == '!') return SkipHtmlComment(text, length, at);
  if (c == '@') return SkipCssStatement(at, text, length);
  if (c == '{') return SkipBlock(text, length, at);
  if (StartsRule(c)) return ReadRule(sheet, text, length, at);
  return at + 1;
}

css_stylesheet* EnsureSheet(css_stylesheet** slot) {
  if (!*slot) {
    *slot = static_cast<css_stylesheet*>(std::malloc(sizeof(css_stylesheet)));
    if (*slot) InitCssStyleSheet(*slot);
  }
  return *slot;
}

}  // namespace

uint16_t ParseStyleSheet(html_import_context* import, css_stylesheet** other_sheet, const char* text,
                         uint32_t length) {
  css_stylesheet** slot = import ? &import->style_sheet : other_sheet;
  if (!slot) return 0;
  if (import) ++import->sheet_generation;
  css_stylesheet* sheet = EnsureSheet(slot);
  if (!sheet || !text) return 0;
  uint32_t at = 0;
  while (true) {
    while (at < length && (IsCssBlank(text[at]) || text[at] == '0')) ++at;
    if (at >= length) break;
    at = ReadStatement(sheet, text, length, at);
  }
  return 0;
}

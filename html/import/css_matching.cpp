// Whether a rule's selector applies to an element of the parsed tree.
#include <cstring>

#include "html/import/css_rules.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

// Decides whether a selector fits an element, working outward from the element itself.
// CssRuleMatchesNode admits only named start or self-closing tags, MatchCssSelector checks the
// element name and conditions of the innermost part, and MatchesEnclosing calls it again on
// ancestors for the parts around it. The refuse flags and the pseudo flag pass unchanged through
// that recursion, so they bind the enclosing parts as well.
enum class Test { kMet, kSkip, kFails };

bool IsNamedElement(const html_node* node) {
  return node && (node->type == StartTag || node->type == SelfClosingTag) && node->element &&
         *node->element;
}

// A class or other word list holds the word as one of its blank-separated
// words. Every occurrence is looked at, so "ab b" holds "b".
bool HoldsWord(const char* list, const char* word) {
  const size_t n = std::strlen(word);
  const size_t length = std::strlen(list);
  // In "ab b" the hit at 1 follows an 'a' and is dropped; moving on one character finds the hit at
  // 3, where 3 + 1 equals the length 4. Case counts here, unlike in the equality tests.
  for (const char* at = std::strstr(list, word); at; at = std::strstr(at + 1, word)) {
    const bool starts = at == list || IsCssBlank(at[-1]);
    const bool ends = static_cast<size_t>(at - list) + n == length || IsCssBlank(at[n]);
    if (starts && ends) return true;
  }
  return false;
}

Test TestAttribute(const css_condition* condition, const char* value) {
  const char* wanted = condition->value ? condition->value : "";
  const size_t n = std::strlen(wanted);
  const size_t length = std::strlen(value);
  switch (condition->type) {
    case kCssConditionPresent:
      return Test::kMet;
    case kCssConditionEquals:
      // Another length leaves the condition unmet without failing the selector, while the same
      // length with other letters fails it at once: against "left", "right" is skipped and "rest"
      // fails.
      if (length != n) return Test::kSkip;
      return EqualNoCase(value, wanted, n) ? Test::kMet : Test::kFails;
    case kCssConditionContainsWord:
      if (length < n) return Test::kFails;
      return HoldsWord(value, wanted) ? Test::kMet : Test::kFails;
    case kCssConditionHyphenPrefix:
      if (length < n || !EqualNoCase(value, wanted, n)) return Test::kFails;
      // For "en", "en-US" has '-' at index 2 and is met, while "english" has 'g' there and fails.
      return (length == n || value[n] == '-') ? Test::kMet : Test::kFails;
    default:
      return Test::kFails;
  }
}

bool Refused(const css_condition* condition, int refuse_id, int refuse_class) {
  if (refuse_class && CompareAsciiNoCase(condition->name, "class") == 0) return true;
  return refuse_id && CompareAsciiNoCase(condition->name, "id") == 0;
}

bool MatchesEnclosing(const css_selector* selector, const html_node* node, int refuse_id,
                      int refuse_class, int pseudo) {
  const css_selector* enclosing = selector->enclosing;
  if (selector->combinator & kCssChild) {
    const html_node* parent = node->parent;
    return IsNamedElement(parent) && MatchCssSelector(enclosing, parent, refuse_id, refuse_class, pseudo);
  }
  // Each ancestor is tried with the whole rest of the chain, so a near one that fits by name but
  // fails further out does not end the search.
  for (const html_node* up = node->parent; up; up = up->parent) {
    if (IsNamedElement(up) && MatchCssSelector(enclosing, up, refuse_id, refuse_class, pseudo))
      return true;
  }
  return false;
}

}  // namespace

int CssRuleMatchesNode(const css_rule* rule, const html_node* node, int refuse_id, int refuse_class,
                       int pseudo) {
  if (!rule || !IsNamedElement(node)) return 0;
  if (!rule->selector) return 1;
  return MatchCssSelector(rule->selector, node, refuse_id, refuse_class, pseudo);
}

int MatchCssSelector(const css_selector* selector, const html_node* node, int refuse_id,
                     int refuse_class, int pseudo) {
  if (!selector) return 1;
  if (!node) return 0;
  // Only the presence of pseudo conditions is compared with the flag; their contents are not read
  // here.
  if ((pseudo != 0) != (selector->pseudo_conditions != nullptr)) return 0;
  bool evidence = false;
  if (selector->element && *selector->element) {
    if (!node->element || CompareAsciiNoCase(selector->element, node->element) != 0) return 0;
    evidence = true;
  }
  for (const css_condition* condition = selector->conditions; condition; condition = condition->next) {
    if (Refused(condition, refuse_id, refuse_class)) return 0;
    bool met = false;
    for (const html_attribute* a = node->attributes; a && !met; a = a->next) {
      if (!a->name || CompareAsciiNoCase(a->name, condition->name) != 0) continue;
      evidence = true;
      const Test test = TestAttribute(condition, a->value ? a->value : "");
      if (test == Test::kFails) return 0;
      met = test == Test::kMet;
    }
    // Only the condition added first must be met; the others fail only on
    // an attribute that contradicts them.
    if (!condition->next && !met) return 0;
  }
  // A part with neither an element name nor a condition has no evidence and does not match alone;
  // with a combinator, the ancestors decide instead.
  if (!selector->enclosing) return evidence ? 1 : 0;
  if (!(selector->combinator & (kCssChild | kCssDescendant))) return evidence ? 1 : 0;
  return MatchesEnclosing(selector, node, refuse_id, refuse_class, pseudo) ? 1 : 0;
}

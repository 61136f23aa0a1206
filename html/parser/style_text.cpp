// Reading and writing declaration texts and a node's style attribute.
#include "html/parser/style_text.h"

#include <cstring>
#include <initializer_list>

#include "html/parser/attributes.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/strings.h"

namespace {

// Merges style declarations through a sorted property list: a text is split into name and value
// pairs, a pair goes in unless its name is already there, and the list is written out as one new
// text. Because the first value given for a name stays, the order in which texts are parsed
// decides which one wins. The functions that change a node build on this, and they free an
// attribute's old string only after its content has been read into the new one.
bool IsStyleBlank(char c) { return c == ' ' || c == '\n' || c == '\t'; }

// Names compare byte by byte as signed 8-bit values.
int CompareSigned(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Bytes from 0x80 up are negative here and sort before ASCII: 0xE9 counts as -23, below 'a' at
    // 97. The order of the written properties follows from this.
    const signed char x = static_cast<signed char>(*a);
    const signed char y = static_cast<signed char>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// Where the value that starts at `p` ends: the first semicolon outside
// quotes and parentheses (a data URI in url(...) holds semicolons), or the
// end of the text.
char* ValueEnd(char* p) {
  char quote = 0;
  int depth = 0;
  // A closing parenthesis with none open is passed over, so the depth stays at 0 or above and a
  // later semicolon still ends the value. A quote or parenthesis left open carries the value to
  // the end of the text.
  for (; *p; ++p) {
    if (quote) {
      if (*p == quote) quote = 0;
    } else if (*p == '\'' || *p == '"') {
      quote = *p;
    } else if (*p == '(') {
      ++depth;
    } else if (*p == ')' && depth > 0) {
      --depth;
    } else if (*p == ';' && depth == 0) {
      break;
    }
  }
  return p;
}

html_attribute* FirstAttributeNamed(const html_node* node, const char* name) {
  for (html_attribute* record = node->attributes; record; record = record->next) {
    if (record->name && HtmlStrCmp(record->name, name) == 0) return record;
  }
  return nullptr;
}

// Puts the new record at the head of the list, so FirstAttributeNamed finds it before any other of
// that name. The value is copied; the caller keeps its own.
void PrependStyleAttribute(html_node* node, const char* value) {
  html_attribute* record = NewAttributeRecord();
  record->name = HtmlStrDup("style");
  record->value = HtmlStrDup(value);
  record->quote = '"';
  record->definition = GetAttributeDefinition(record);
  record->next = node->attributes;
  node->attributes = record;
}

}  // namespace

void FreeStyleClassList(generated_style_class* list) {
  while (list) {
    generated_style_class* next = list->next;
    HtmlFree(list->tag_name);
    HtmlFree(list->class_name);
    HtmlFree(list->declarations);
    HtmlFree(list);
    list = next;
  }
}

// Walks by the address of each link, so an insertion at the head needs no special case. The head
// may change, so callers must go on with the returned list. For a name already present the old
// value stays and nothing is allocated.
style_property* InsertStyleProperty(style_property* list, const char* name, const char* value) {
  style_property** link = &list;
  for (; *link; link = &(*link)->next) {
    const int order = CompareSigned((*link)->name, name);
    if (order == 0) return list;
    if (order > 0) break;
  }
  auto* property = static_cast<style_property*>(HtmlAlloc(sizeof(style_property)));
  property->name = HtmlStrDup(name);
  property->value = HtmlStrDup(value);
  property->next = *link;
  *link = property;
  return list;
}

style_property* ParseStyleText(style_property* list, const char* text) {
  if (!text) return list;
  // The split writes terminators into the text, so it works on a copy; the list gets its own
  // duplicates and the copy can go at the end.
  char* copy = HtmlStrDup(text);
  char* p = copy;
  for (;;) {
    while (IsStyleBlank(*p)) ++p;
    char* colon = std::strchr(p, ':');
    if (!colon) break;
    char* name_end = colon;
    while (name_end > p && IsStyleBlank(name_end[-1])) --name_end;
    *name_end = '\0';
    char* value = colon + 1;
    while (IsStyleBlank(*value)) ++value;
    char* end = ValueEnd(value);
    // Must be read before the terminator overwrites the semicolon, or every value would look like
    // the last one.
    const bool last = *end == '\0';
    *end = '\0';
    list = InsertStyleProperty(list, p, value);
    if (last) break;
    p = end + 1;
  }
  HtmlFree(copy);
  return list;
}

char* FormatStyleProperties(const style_property* list) {
  uint32_t length = 0;
  for (const style_property* property = list; property; property = property->next)
    length += HtmlStrLen(property->name) + 2 + HtmlStrLen(property->value) + (property->next ? 2 : 0);
  char* text = static_cast<char*>(HtmlAlloc(length + 1));
  char* out = text;
  for (const style_property* property = list; property; property = property->next) {
    const char* parts[] = {property->name, ": ", property->value, property->next ? "; " : ""};
    for (const char* part : parts) {
      const uint32_t n = HtmlStrLen(part);
      if (n) std::memcpy(out, part, n);
      out += n;
    }
  }
  *out = '\0';
  return text;
}

// On a clash the first text wins: "color: red" with "color: blue; margin: 0" gives "color: red;
// margin: 0". The caller owns the result.
char* MergeStyleTexts(const char* first, const char* second) {
  style_property* list = ParseStyleText(nullptr, first);
  list = ParseStyleText(list, second);
  char* text = FormatStyleProperties(list);
  FreeStyleProperties(list);
  return text;
}

void AddStyleDeclaration(html_node* node, const char* declaration) {
  html_attribute* style = FirstAttributeNamed(node, "style");
  if (!style) {
    PrependStyleAttribute(node, declaration);
    return;
  }
  // The node's existing declarations go first, so the added one cannot override them.
  char* merged = MergeStyleTexts(style->value ? style->value : "", declaration);
  HtmlFree(style->value);
  style->value = merged;
}

void MergeChildStyle(html_node* node, const html_node* child) {
  const html_attribute* child_style = FirstAttributeNamed(child, "style");
  if (!child_style || !child_style->value) return;
  html_attribute* style = FirstAttributeNamed(node, "style");
  if (style && style->value) {
    char* merged = MergeStyleTexts(style->value, child_style->value);
    HtmlFree(style->value);
    style->value = merged;
    return;
  }
  PrependStyleAttribute(node, child_style->value);
}

// Creates the attribute, fills in a missing value, or appends after a blank: "a" and "b" give "a
// b", allocated as 1+1+1+1 bytes.
void AddClassName(html_node* node, const char* name) {
  html_attribute* record = FirstAttributeNamed(node, "class");
  if (!record) {
    AddNodeAttribute(node, "class", name);
    return;
  }
  if (!record->value) {
    record->value = HtmlStrDup(name);
    return;
  }
  const uint32_t old_length = HtmlStrLen(record->value);
  const uint32_t name_length = HtmlStrLen(name);
  char* value = static_cast<char*>(HtmlAlloc(old_length + 1 + name_length + 1));
  std::memcpy(value, record->value, old_length);
  value[old_length] = ' ';
  if (name_length) std::memcpy(value + old_length + 1, name, name_length);
  value[old_length + 1 + name_length] = '\0';
  HtmlFree(record->value);
  record->value = value;
}

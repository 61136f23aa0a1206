// Presentational markup (align, the font element's face, size and color)
// as declarations of a node's style attribute.
#include <cstring>

#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/strings.h"
#include "html/parser/style_text.h"
#include "html/parser/tags.h"

namespace {

// "<property>: <value>" as a new text of exactly its length: a long value
// is kept whole.
char* NewDeclaration(const char* property, const char* value, bool lower) {
  const uint32_t property_length = HtmlStrLen(property);
  const uint32_t value_length = HtmlStrLen(value);
  char* text = static_cast<char*>(HtmlAlloc(property_length + value_length + 1));
  std::memcpy(text, property, property_length);
  for (uint32_t i = 0; i < value_length; ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    text[property_length + i] = char(lower ? LowerAsciiLetter(c) : c);
  }
  text[property_length + value_length] = '\0';
  return text;
}

// The joined text is freed as soon as AddStyleDeclaration returns, so it is good for that call
// only. The lower flag touches the ASCII letters of the value and leaves the property as passed.
void AddDeclaration(html_node* node, const char* property, const char* value, bool lower = false) {
  char* declaration = NewDeclaration(property, value, lower);
  AddStyleDeclaration(node, declaration);
  HtmlFree(declaration);
}

// The integer part of 100 times 0.8 (smaller) or 1.2 (larger) to the n-th
// power, as a percentage, for n of 0 to 6.
constexpr const char* kSmallerSizes[] = {"100%", "80%", "64%", "51%", "40%", "32%", "26%"};
constexpr const char* kLargerSizes[] = {"100%", "120%", "144%", "172%", "207%", "248%", "298%"};

// Guards the index into the seven-entry size tables: '7' and the terminator both fail, so no
// lookup runs past an end.
bool IsSizeDigit(char c) { return c >= '0' && c <= '6'; }

// A p whose font size names a heading size becomes that heading.
bool RetagParagraphBySize(html_node* node, const char* value) {
  // Without the second test, a node with no tag would match a p tag that is not set.
  if (node->tag != g_tags.p || !g_tags.p) return false;
  const char* heading = nullptr;
  if (HtmlStrCmp(value, "6") == 0) heading = "h1";
  else if (HtmlStrCmp(value, "5") == 0) heading = "h2";
  else if (HtmlStrCmp(value, "4") == 0) heading = "h3";
  if (!heading) return false;
  // The old name is freed before its pointer is overwritten, and AssignNodeTag comes last, once
  // the new name is in place.
  HtmlFree(node->element);
  node->element = HtmlStrDup(heading);
  AssignNodeTag(node);
  return true;
}

}  // namespace

void AlignAttributeToStyle(html_node* node) {
  for (html_attribute* record = node->attributes; record; record = record->next) {
    if (!record->name || HtmlStrCmp(record->name, "align") != 0) continue;
    char* value = record->value;
    // The value is taken out of the record first, so it can still be read after the record is
    // deleted.
    record->value = nullptr;
    DeleteNodeAttribute(node, record);
    if (value) AddTextAlignStyle(node, value);
    HtmlFree(value);
    // The record is gone, so the loop cannot step on from it; a second align would stay.
    return;
  }
}

void AddTextAlignStyle(html_node* node, const char* value) { AddDeclaration(node, "text-align: ", value, true); }

void AddFontFaceStyle(html_node* node, const char* value) { AddDeclaration(node, "font-family: ", value); }

void AddFontColorStyle(html_node* node, const char* value) { AddDeclaration(node, "color: ", value); }

// A size that turns a p into a heading adds no declaration: 6 makes a p an h1, but gives another
// element "font-size: 200%".
void AddFontSizeStyle(html_node* node, const char* value) {
  if (!value || RetagParagraphBySize(node, value)) return;
  if (const char* size = FontSizeToCss(value)) AddDeclaration(node, "font-size: ", size);
}

void AddFontAttributeStyles(html_node* node, const html_attribute* attributes) {
  for (const html_attribute* record = attributes; record; record = record->next) {
    if (!record->name || !record->value) continue;
    if (HtmlStrCmp(record->name, "face") == 0) AddFontFaceStyle(node, record->value);
    else if (HtmlStrCmp(record->name, "size") == 0) AddFontSizeStyle(node, record->value);
    else if (HtmlStrCmp(record->name, "color") == 0) AddFontColorStyle(node, record->value);
  }
}

// A first digit of 0 to 6 picks a fixed size, a minus sign a smaller one, whatever else a larger
// one: 2 gives 80%, -2 gives 64%, +2 gives 144%. A 3 gives null, for which AddFontSizeStyle
// declares nothing. The texts are constants, not to be freed.
const char* FontSizeToCss(const char* size) {
  static constexpr const char* kSizes[] = {"60%", "70%", "80%", nullptr, "120%", "150%", "200%"};
  const char first = size ? size[0] : '\0';
  const char second = first ? size[1] : '\0';
  if (IsSizeDigit(first)) return kSizes[first - '0'];
  if (first == '-') return IsSizeDigit(second) ? kSmallerSizes[second - '0'] : "smaller";
  return IsSizeDigit(second) ? kLargerSizes[second - '0'] : "larger";
}

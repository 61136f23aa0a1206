// Declaration texts ("color: red; margin: 0") read into sorted property
// lists and written back, and the conversions of presentational markup
// (align, font face, size and color, class names) into them.
#pragma once
#include <cstdint>

struct html_node;
struct html_attribute;
struct style_property;

// One class rule made by the clean-up passes, kept by the lexer.
struct generated_style_class {
  char* tag_name;      // the element name of the elements using it
  char* class_name;
  char* declarations;
  generated_style_class* next;
};
void FreeStyleClassList(generated_style_class* list);

// Property lists: sorted by name (bytes compared as signed), each name once.
style_property* ParseStyleText(style_property* list, const char* text);
style_property* InsertStyleProperty(style_property* list, const char* name, const char* value);
char* FormatStyleProperties(const style_property* list);
char* MergeStyleTexts(const char* first, const char* second);

// A node's style attribute.
void AddStyleDeclaration(html_node* node, const char* declaration);
void MergeChildStyle(html_node* node, const html_node* child);

// Presentational markup as declarations.
void AlignAttributeToStyle(html_node* node);
void AddTextAlignStyle(html_node* node, const char* value);
void AddFontAttributeStyles(html_node* node, const html_attribute* attributes);
void AddFontFaceStyle(html_node* node, const char* value);
void AddFontColorStyle(html_node* node, const char* value);
void AddFontSizeStyle(html_node* node, const char* value);
// The CSS value of an HTML font size, or null; the text lives until the
// next call.
const char* FontSizeToCss(const char* size);
void AddClassName(html_node* node, const char* name);

// Fuzz entry point of declaration texts: read, written, merged and added
// to a node. The first byte picks a font size text's length, the rest is
// the declaration text (and, after a zero byte, a second one).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "html/parser/parser.h"

namespace {

// Sorted by name as signed bytes, each name once.
bool SortedAndUnique(const style_property* list) {
  for (; list && list->next; list = list->next) {
    const char* a = list->name;
    const char* b = list->next->name;
    while (*a && *a == *b) ++a, ++b;
    if (static_cast<signed char>(*a) >= static_cast<signed char>(*b)) return false;
  }
  return true;
}

void Check(const std::string& first, const std::string& second) {
  style_property* list = ParseStyleText(nullptr, first.c_str());
  list = ParseStyleText(list, second.c_str());
  if (!SortedAndUnique(list)) __builtin_trap();
  char* formatted = FormatStyleProperties(list);
  char* merged = MergeStyleTexts(first.c_str(), second.c_str());
  if (std::strcmp(formatted, merged) != 0) __builtin_trap();
  html_node* node = AllocateNode();
  node->type = StartTag;
  node->element = HtmlStrDup("p");
  AssignNodeTag(node);
  AddStyleDeclaration(node, first.c_str());
  AddStyleDeclaration(node, second.c_str());
  AddFontSizeStyle(node, second.c_str());
  AddTextAlignStyle(node, first.c_str());
  AddClassName(node, second.c_str());
  FontSizeToCss(first.c_str());
  HtmlFree(formatted);
  HtmlFree(merged);
  FreeStyleProperties(list);
  DestroyNodeList(node);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t zero = bytes.find('\0');
  const std::string first = bytes.substr(0, zero);
  const std::string second = zero == std::string::npos ? std::string() : bytes.substr(zero + 1).c_str();
  if (RunHtmlParserOperation([&] { Check(first, second); }) != 0) __builtin_trap();
  return 0;
}

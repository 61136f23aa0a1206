// What the parse set-ups look for in a tree before it is converted: tables
// nested too deep and images fetched from a server; and the text that marks
// an anchor as a document link.
#include <cstring>
#include <vector>

#include "format/statuses.h"
#include "html/import/import_context.h"
#include "html/import/parse_setup.h"
#include "html/parser/parser.h"
#include "platform/environment.h"
#include "session/session.h"

namespace {

constexpr uint16_t kDefaultNestingLimit = 8;
constexpr size_t kDoclinkTextMax = 64;
constexpr size_t kDoclinkSettingMax = 256;

// The null test keeps a tag that is not set from matching nodes that have no tag either; end tags
// and text nodes fail on the type.
bool IsElementWithTag(const html_node* node, const html_tag* tag) {
  return tag && node->tag == tag && (node->type == StartTag || node->type == SelfClosingTag);
}

bool IsRemoteSource(const char* source) {
  return source && (CompareAsciiNoCaseUpTo(source, "http:", 5) == 0 || CompareAsciiNoCaseUpTo(source, "https:", 6) == 0);
}

// The first src decides, even when its value is null; a repeated src after it is not looked at.
const char* SourceOf(const html_node* image) {
  for (const html_attribute* a = image->attributes; a; a = a->next)
    if (a->name && CompareAsciiNoCase(a->name, "src") == 0) return a->value;
  return nullptr;
}

}  // namespace

// A table adds one only to the chain of its children, so a table without content adds no depth.
// With `limit` 9 and `count` 0, the content of a tenth nested table is queued with 10, and 10 > 9
// gives 1.
int TablesNestedTooDeep(const html_node* first, uint16_t limit, uint16_t count) {
  if (limit == 0) limit = kDefaultNestingLimit;
  // Each chain with the number of tables around it; the depth of a tree
  // never deepens the call stack.
  std::vector<std::pair<const html_node*, uint32_t>> chains{{first, count}};
  while (!chains.empty()) {
    auto [node, around] = chains.back();
    chains.pop_back();
    if (around > limit) return 1;
    for (; node; node = node->next)
      if (node->first_child)
        chains.emplace_back(node->first_child, around + (IsElementWithTag(node, g_tags.table) ? 1 : 0));
  }
  return 0;
}

int HasRemoteImages(const html_node* first) {
  std::vector<const html_node*> chains{first};
  while (!chains.empty()) {
    const html_node* node = chains.back();
    chains.pop_back();
    for (; node; node = node->next) {
      // An img without a src yields null here, which counts as not remote.
      if (IsElementWithTag(node, g_tags.img) && IsRemoteSource(SourceOf(node))) return 1;
      if (node->first_child) chains.push_back(node->first_child);
    }
  }
  return 0;
}

[[nodiscard]] plat::STATUS ReadDoclinkText(html_import_context* import, const char* words) {
  char text[kOptionValueMax + 1] = "";
  char setting[kDoclinkSettingMax + 1] = "";
  if (plat::EnvGetString("BrixLinksDocLinkText", setting, sizeof setting)) std::memcpy(text, setting, sizeof setting);
  else if (!words || !GetOptionValue(words, "DoclinkText=", text) || !text[0]) std::strcpy(text, "Link");
  size_t length = std::strlen(text);
  const char* start = text;
  // Two characters at least, or a lone quote would serve as both ends. "Link" in quotes has length
  // 6 and becomes 4, starting at the L.
  if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
    ++start;
    length -= 2;
  }
  // Cut after the quotes are off, so they don't use up the 64.
  if (length > kDoclinkTextMax) length = kDoclinkTextMax;
  // The closing quote may still follow `start`, so `length` marks the end, not the terminator.
  // Case matters: "link" is kept as a text of its own.
  if (!length || (length == 4 && std::strncmp(start, "Link", 4) == 0)) {
    import->doclink_text = nullptr;
    return 0;
  }
  import->doclink_text = KavelAllocateString(import->session, __LINE__, __FILE__, start, uint32_t(length));
  return import->doclink_text ? 0 : kStatusOutOfMemory;
}

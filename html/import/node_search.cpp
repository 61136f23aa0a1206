// Searches of the parsed tree for elements and text nodes, the text of a
// text node in the platform's character set, and the file-image list. The
// walks use no recursion: trees may be nested very deep.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

bool IsTextBlank(char c) { return c == ' ' || c == '\n' || c == '\r'; }

// A text node with at least one character.
bool IsFilledText(const html_node* node) { return node && node->type == TextNode && node->start < node->end; }

// The node's characters in the lexer's buffer; empty when out of its range.
struct TextRange {
  const char* start = nullptr;
  uint32_t length = 0;
};
TextRange RangeOf(const html_lexer* lexer, const html_node* node) {
  if (!lexer || !lexer->text || !IsFilledText(node) || node->end > lexer->buffer_length) return {};
  return {lexer->text + node->start, node->end - node->start};
}

bool HoldsNonBlank(const TextRange& range) {
  for (uint32_t i = 0; i < range.length; ++i)
    if (!IsTextBlank(range.start[i])) return true;
  return false;
}

// The chain of siblings from the node is tested first, then each sibling's
// children the same way, one sibling after the other.
template <typename Test>
html_node* SearchSiblingChains(html_node* node, Test test) {
  std::vector<html_node*> chains{node};
  std::vector<html_node*> children;
  while (!chains.empty()) {
    html_node* chain = chains.back();
    chains.pop_back();
    children.clear();
    for (html_node* n = chain; n; n = n->next) {
      if (test(n)) return n;
      if (n->first_child) children.push_back(n->first_child);
    }
    chains.insert(chains.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

// The next node after `node` in document order within the subtree of `root`.
html_node* NextInSubtree(const html_node* root, html_node* node, bool descend) {
  if (descend && node->first_child) return node->first_child;
  for (; node && node != root; node = node->parent) {
    if (node->next) return node->next;
  }
  return nullptr;
}

template <typename Counts>
html_node* FindTextAfter(html_node* node, const html_node* after, uint32_t position, Counts counts) {
  for (html_node* n = node; n; n = NextInSubtree(node, n, true)) {
    if (n == after) {
      position = std::max(position, n->end);
      continue;
    }
    if (!IsFilledText(n) || !counts(n)) continue;
    if (n == node || n->end > position) return n;
  }
  return nullptr;
}

enum class Verdict { kMatch, kMismatch, kPass };

Verdict JudgeText(const html_lexer* lexer, const html_node* node, const char* text, size_t length, int prefix) {
  const TextRange range = RangeOf(lexer, node);
  if (!range.start) return Verdict::kPass;
  const bool fits = prefix ? range.length >= length : range.length == length;
  if (fits) return std::memcmp(range.start, text, length) == 0 ? Verdict::kMatch : Verdict::kMismatch;
  return HoldsNonBlank(range) ? Verdict::kMismatch : Verdict::kPass;
}

// Tests the elements of a pre-order walk down to `depth` levels below the
// node: each element as it is reached (depth first), or the children of each
// element reached, all of a level before going into any of them.
html_node* WalkByTag(html_node* node, const html_tag* tag, int depth, bool depth_first) {
  struct Frame {
    html_node* at;
    int level;
  };
  std::vector<Frame> stack{{node, 0}};
  while (!stack.empty()) {
    const Frame frame = stack.back();
    stack.pop_back();
    if (frame.at->tag == tag) return frame.at;
    if (frame.level >= depth) continue;
    std::vector<html_node*> children;
    for (html_node* c = frame.at->first_child; c; c = c->next) {
      if (c->type == TextNode) continue;
      if (!depth_first && c->tag == tag) return c;
      children.push_back(c);
    }
    for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back({*c, frame.level + 1});
  }
  return nullptr;
}

}  // namespace

html_node* FindNamedNode(html_node* node, const char* name, const char* second, const html_node* skip,
                         int* found) {
  if (!node || !name || !*name) return nullptr;
  int reached = found ? *found : 0;
  html_node* result = SearchSiblingChains(node, [&](const html_node* n) {
    if (skip && n == skip) {
      reached = 1;
      return false;
    }
    const bool named = NodeNamed(n, name) || (second && *second && NodeNamed(n, second));
    return named && (!skip || reached);
  });
  if (found) *found = reached;
  return result;
}

html_node* FindElementWithAttribute(html_node* node, const char* element, const char* attribute,
                                    const char* value, int substring) {
  if (!node || !element || !attribute || !value) return nullptr;
  return SearchSiblingChains(node, [&](const html_node* n) {
    if (!NodeNamed(n, element)) return false;
    const char* found = GetAttributeValue(n, attribute);
    if (!found) return false;
    if (substring) return !*value || FindNoCase(found, value) != nullptr;
    return CompareAsciiNoCase(found, value) == 0;
  });
}

html_node* FindDescendantByTag(html_node* node, const html_tag* tag, int depth, int depth_first) {
  if (!node || !tag) return nullptr;
  return WalkByTag(node, tag, depth, depth_first != 0);
}

html_node* FindTextNodeAfter(html_node* node, const html_node* after, uint32_t position) {
  if (!node) return nullptr;
  return FindTextAfter(node, after, position, [](const html_node*) { return true; });
}

html_node* FindNonBlankTextNode(const html_lexer* lexer, html_node* node, const html_node* after,
                                uint32_t position) {
  if (!node || !lexer) return nullptr;
  return FindTextAfter(node, after, position,
                       [&](const html_node* n) { return HoldsNonBlank(RangeOf(lexer, n)); });
}

// The node itself first; then its children in order, going into a child with
// children right after reaching it. A non-blank text node that is not the
// text ends the search of its level (that of the node itself ends it all).
html_node* FindTextNodeWithText(const html_lexer* lexer, html_node* node, const html_node* after,
                                const char* text, int prefix) {
  if (!node || !text) return nullptr;
  const size_t length = std::strlen(text);
  if (node->type == TextNode) {
    if (node == after) {
      after = nullptr;
    } else {
      const Verdict verdict = JudgeText(lexer, node, text, length, prefix);
      if (verdict == Verdict::kMatch) return node;
      if (verdict == Verdict::kMismatch) return nullptr;
    }
  }
  html_node* parent = node;
  html_node* child = node->first_child;
  while (true) {
    if (!child) {
      if (parent == node) return nullptr;
      child = parent->next;
      parent = parent->parent;
      continue;
    }
    if (child->type == TextNode) {
      const Verdict verdict = child == after ? Verdict::kPass : JudgeText(lexer, child, text, length, prefix);
      if (verdict == Verdict::kMatch) return child;
      if (verdict == Verdict::kMismatch) {
        child = nullptr;  // this level says no: back to the level above
        continue;
      }
    } else if (child->first_child) {
      parent = child;
      child = child->first_child;
      continue;
    }
    child = child->next;
  }
}

uint16_t GetTextNodeText(const html_import_context* import, const html_node* node, char* buffer, uint16_t size,
                         const char* default_text, int trim, uint16_t skip) {
  if (!buffer || !size) return 0;
  TextRange range = RangeOf(import ? import->lexer : nullptr, node);
  if (range.start && skip && skip < range.length) {
    range.start += skip;
    range.length -= skip;
  }
  while (trim && range.length && IsTextBlank(range.start[0])) {
    ++range.start;
    --range.length;
  }
  while (trim && range.length && IsTextBlank(range.start[range.length - 1])) --range.length;
  if (!range.start || !range.length) {
    const char* fallback = default_text ? default_text : "";
    const size_t n = std::min(std::strlen(fallback), size_t(size - 1));
    std::memcpy(buffer, fallback, n);
    buffer[n] = '\0';
    return uint16_t(n);
  }
  const uint16_t charset = ParsedTextCharset(import);
  // The translation takes at most 65,534 bytes in; more could not fit the buffer.
  const uint16_t in = uint16_t(std::min<uint32_t>(range.length, kWholeText - 1));
  uint16_t n = TranslateToLMBCS(nullptr, range.start, in, buffer, size, charset);
  if (n == 0) {
    n = uint16_t(std::min<uint32_t>(range.length, uint32_t(size - 1)));
    std::memcpy(buffer, range.start, n);
  }
  buffer[n] = '\0';
  return n;
}

namespace {

constexpr uint32_t kTranslatePiece = 16000;
constexpr uint32_t kNotesBytesPerByte = 3;  // a character's bytes never take more in the Notes set
static_assert(kTranslatePiece * kNotesBytesPerByte + 1 <= UINT16_MAX);

}  // namespace

std::string TextInNotesSet(std::string_view text, uint16_t charset) {
  if (charset == plat::CS_LMBCS) return std::string(text);
  std::string out;
  while (!text.empty()) {
    size_t piece = plat::WholeCharacterLength(charset, text, kTranslatePiece);
    if (!piece) piece = std::min<size_t>(text.size(), kTranslatePiece);
    const size_t at = out.size();
    const size_t room = piece * kNotesBytesPerByte + 1;
    out.resize(at + room);
    const uint16_t n = TranslateToLMBCS(nullptr, text.data(), uint16_t(piece), out.data() + at, uint16_t(room), charset);
    if (n) out.resize(at + n);
    else out.replace(at, room, text.data(), piece);
    text.remove_prefix(piece);
  }
  return out;
}

mime_file_image* FindNamedListEntry(mime_file_image* first, const char* name) {
  if (!name || !*name) return nullptr;
  for (mime_file_image* entry = first; entry; entry = entry->next) {
    if (!entry->in_use) continue;
    if (std::strcmp(entry->name, name) == 0 || std::strcmp(entry->second_name, name) == 0) return entry;
  }
  return nullptr;
}

std::vector<html_node*> FindAllElementsNamed(html_node* node, const char* element) {
  std::vector<html_node*> found;
  if (!node || !element) return found;
  (void)SearchSiblingChains(node, [&](const html_node* n) {
    if (NodeNamed(n, element)) found.push_back(const_cast<html_node*>(n));
    return false;  // every node is visited
  });
  return found;
}

html_node* FindElementWhere(html_node* node, bool (*test)(const html_node*)) {
  if (!node || !test) return nullptr;
  return SearchSiblingChains(node, [&](const html_node* n) { return test(n); });
}

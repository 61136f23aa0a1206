// Clean-up of HTML saved as a web page by a word processor: conditional
// sections, style and meta verbiage, spans around runs of text, and
// paragraphs that stand for bullet lists and code listings.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "html/parser/array_bytes.h"
#include "html/parser/attributes.h"
#include "html/parser/doctype.h"
#include "html/parser/frame_stack.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/node.h"
#include "html/parser/pass_walk.h"
#include "html/parser/passes.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"
#include "platform/charset.h"

namespace {

bool HasTag(const html_node* node, const html_tag* tag) { return node && tag && node->tag == tag; }

bool SectionBegins(const html_lexer* lexer, const html_node* node, const char* word) {
  if (!node || node->type != MarkedSection) return false;
  const uint32_t n = uint32_t(std::strlen(word));
  return node->end >= node->start + n && std::memcmp(lexer->text + node->start, word, n) == 0;
}

bool IsIfSection(const html_lexer* lexer, const html_node* node) { return SectionBegins(lexer, node, "if"); }
bool IsEndifSection(const html_lexer* lexer, const html_node* node) { return SectionBegins(lexer, node, "endif"); }

bool AttributeValueIs(const html_node* node, const char* name, const char* value) {
  const html_attribute* record = GetNodeAttribute(node, name);
  return record && record->value && HtmlStrCmp(record->value, value) == 0;
}

bool HasAttributeNamed(const html_node* node, const char* name) {
  for (const html_attribute* record = node->attributes; record; record = record->next)
    if (record->name && HtmlStrCmp(record->name, name) == 0) return true;
  return false;
}

// The "if" sections of the lists below `first` that no "endif" of their
// own list closes, sorted for look-up. One walk: a stack of open sections
// with a marker (null) for each list entered.
class UnmatchedSections {
 public:
  UnmatchedSections(const html_lexer* lexer, html_node* first) {
    HtmlFrameStack<html_node*> open;
    open.Push(nullptr);
    const html_node* top = first ? first->parent : nullptr;
    for (html_node* node = first; node;) {
      if (IsIfSection(lexer, node)) open.Push(node);
      else if (IsEndifSection(lexer, node) && open.Top()) open.Pop();
      if (node->first_child) {
        open.Push(nullptr);
        node = node->first_child;
        continue;
      }
      for (;;) {
        if (node->next) {
          node = node->next;
          break;
        }
        CloseList(open);
        node = node->parent;
        if (!node || node == top) {
          node = nullptr;
          break;
        }
      }
    }
    while (!open.Empty()) CloseList(open);
    std::sort(sections_, sections_ + count_);
  }
  ~UnmatchedSections() { HtmlFree(sections_); }
  UnmatchedSections(const UnmatchedSections&) = delete;
  UnmatchedSections& operator=(const UnmatchedSections&) = delete;

  bool Contains(const html_node* node) const { return std::binary_search(sections_, sections_ + count_, node); }

 private:
  void CloseList(HtmlFrameStack<html_node*>& open) {
    while (!open.Empty()) {
      html_node* node = open.Pop();
      if (!node) return;
      Add(node);
    }
  }
  void Add(html_node* node) {
    if (count_ == capacity_) {
      capacity_ = capacity_ ? capacity_ * 2 : 16;
      sections_ = static_cast<html_node**>(HtmlRealloc(sections_, HtmlArrayBytes(capacity_, sizeof(html_node*))));  // NOLINT(bugprone-sizeof-expression): an array of node pointers
    }
    sections_[count_++] = node;
  }
  html_node** sections_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};

// Removes from `section` up to its matching "endif" (the caller knows there
// is one); returns the node after it.
html_node* PruneMatchedSection(html_lexer* lexer, html_node* section) {
  uint32_t depth = 1;
  html_node* current = RemoveAndFreeNode(section);
  while (current) {
    if (IsIfSection(lexer, current)) {
      ++depth;
    } else if (IsEndifSection(lexer, current) && --depth == 0) {
      return RemoveAndFreeNode(current);
    }
    current = RemoveAndFreeNode(current);
  }
  return nullptr;
}

// One list being cleaned: the list element the last bullet or code
// paragraph went into, and what to do once the element's content is done.
enum class AfterContent : int32_t { kNextSibling, kStripSpan, kStripCode, kNextOfList };

struct CleanFrame {
  html_node* element;       // whose children are being cleaned (null: the top list)
  html_node* list;          // the list variable of the element's parent list
  AfterContent after;
  bool normalized;          // no-break spaces are gone from here to the list's end
};

// Moves the span's (already cleaned) children into its place and frees it;
// returns its former next sibling.
html_node* MoveContentOut(html_node* span) {
  html_node* insertion = span->previous;
  if (!insertion && span->first_child) {
    insertion = span->first_child;
    UnlinkNode(insertion);
    LinkNodeBefore(span, insertion);
  }
  while (html_node* child = span->first_child) {
    UnlinkNode(child);
    LinkNodeAfter(insertion, child);
    insertion = child;
  }
  return RemoveAndFreeNode(span);
}

void PurgeOne(html_node* node, html_attribute* record) {
  html_attribute** link = &node->attributes;
  while (*link != record) link = &(*link)->next;
  *link = record->next;
  record->next = nullptr;
  FreeAttributeRecord(record);
}

// The characters of the lexer's text in the set it holds, and which of
// them is that set's no-break space: U+00A0 in UTF-8, the byte 0xFF in the
// Notes character set, its translation in another named set.
class TextSet {
 public:
  explicit TextSet(uint16_t charset) : utf8_(charset == plat::CS_UTF8) {
    if (utf8_) return;
    if (charset == plat::CS_LMBCS) {
      info_ = plat::NlsProcessInfo();
      no_break_ = "\xFF";
      return;
    }
    if (plat::NlsLoad(charset, &info_) != 0) {
      info_ = nullptr;
      return;
    }
    owned_ = true;
    char out[8];
    uint32_t length = sizeof out;
    if (plat::NlsTranslate("\xFF", 1, out, &length, plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE,
                           info_) == 0 &&
        length && std::string_view(out, length) != "?")
      no_break_.assign(out, length);
  }
  ~TextSet() {
    if (owned_) plat::NlsUnload(info_);
  }
  TextSet(const TextSet&) = delete;
  TextSet& operator=(const TextSet&) = delete;

  // The bytes of the character at `at` (at least one).
  uint32_t CharacterLength(const uint8_t* at, const uint8_t* end) const {
    if (utf8_) {
      uint32_t c = *at;
      return c > 127 ? 1 + DecodeUtf8Char(at, end, &c) : 1;
    }
    if (!info_) return 1;
    const uint32_t length = plat::NlsCharBytes(info_, reinterpret_cast<const char*>(at), uint32_t(end - at));
    return std::clamp<uint32_t>(length, 1, uint32_t(end - at));
  }
  bool IsNoBreakSpace(const uint8_t* at, uint32_t length) const {
    if (utf8_) {
      uint32_t c = *at;
      if (c > 127) DecodeUtf8Char(at, at + length, &c);
      return c == 160;
    }
    return !no_break_.empty() && length == no_break_.size() && std::memcmp(at, no_break_.data(), length) == 0;
  }

 private:
  bool utf8_;
  bool owned_ = false;
  plat::NlsInfo* info_ = nullptr;
  std::string no_break_;
};

}  // namespace

int IsWordHtmlDocument(const html_node* document) {
  const html_node* html = GetHtmlElement(document);
  return html && HasAttributeNamed(html, "xmlns:o") ? 1 : 0;
}

html_node* PruneConditionalSection(html_lexer* lexer, html_node* section) {
  UnmatchedSections unmatched(lexer, section);
  if (unmatched.Contains(section)) return RemoveAndFreeNode(section);
  return PruneMatchedSection(lexer, section);
}

void DropConditionalSections(html_lexer* lexer, html_node* first) {
  if (!first) return;
  const UnmatchedSections unmatched(lexer, first);
  const html_node* top = first->parent;
  for (html_node* node = first; node;) {
    if (node->type == MarkedSection) {
      html_node* parent = node->parent;
      html_node* next;
      if (SectionBegins(lexer, node, "if !vml")) {
        next = node->next;
      } else if (IsIfSection(lexer, node)) {
        next = unmatched.Contains(node) ? RemoveAndFreeNode(node) : PruneMatchedSection(lexer, node);
      } else {
        next = RemoveAndFreeNode(node);
      }
      node = next ? next : NextAfterRemoved(nullptr, parent, top);
      continue;
    }
    node = node->first_child ? node->first_child : NextAfterSubtree(node, top);
  }
}

void PurgeWordAttributes(html_node* node) {
  const bool cell_or_row = HasTag(node, g_tags.td) || HasTag(node, g_tags.tr) || HasTag(node, g_tags.th);
  for (html_attribute* record = node->attributes; record;) {
    html_attribute* next = record->next;
    const char* name = record->name;
    if (name && (HtmlStrCmp(name, "lang") == 0 || std::strncmp(name, "x:", 2) == 0 ||
                 (cell_or_row && (HtmlStrCmp(name, "height") == 0 || HtmlStrCmp(name, "width") == 0))))
      PurgeOne(node, record);
    record = next;
  }
}

void NormalizeNoBreakSpaces(html_lexer* lexer, html_node* first) {
  if (!first) return;
  const TextSet set(LexerTextCharset(lexer));
  const html_node* top = first->parent;
  for (html_node* node = first; node;) {
    if (node->type == TextNode && node->end > node->start) {
      auto* text = reinterpret_cast<uint8_t*>(lexer->text);
      const uint8_t* end = text + node->end;
      uint8_t* out = text + node->start;
      for (const uint8_t* in = text + node->start; in < end;) {
        const uint32_t length = set.CharacterLength(in, end);
        if (set.IsNoBreakSpace(in, length)) *out++ = ' ';
        else if (out != in) std::memmove(out, in, length), out += length;
        else out += length;
        in += length;
      }
      node->end = uint32_t(out - text);
    }
    node = node->first_child ? node->first_child : NextAfterSubtree(node, top);
  }
}

html_node* StripSpanElement(html_lexer* lexer, html_node* span) {
  CleanWordHtml(lexer, span->first_child);
  return MoveContentOut(span);
}

// The walk keeps a stack of the elements whose content it is in; each
// level has its own list variable.
void CleanWordHtml(html_lexer* lexer, html_node* first) {
  HtmlFrameStack<CleanFrame> frames;
  html_node* list = nullptr;       // the list variable of the current level
  bool normalized = false;
  html_node* node = first;
  for (;;) {
    // The end of a level: finish its element and go on in its parent's list.
    while (!node) {
      if (frames.Empty()) return;
      const CleanFrame frame = frames.Pop();
      list = frame.list;
      normalized = frame.normalized;
      html_node* element = frame.element;
      switch (frame.after) {
        case AfterContent::kStripSpan: node = MoveContentOut(element); break;
        case AfterContent::kStripCode: {
          html_node* pre = element->parent;
          MoveContentOut(element);
          AppendChildNode(pre, NewNewlineTextNode(lexer));
          node = pre->next;
          break;
        }
        case AfterContent::kNextOfList: node = element->parent->next; break;
        default: node = element->next; break;
      }
    }
    auto enter = [&](html_node* element, AfterContent after) {
      frames.Push(CleanFrame{element, list, after, normalized});
      list = nullptr;
      node = element->first_child;
    };
    if (HasTag(node, g_tags.style) || HasTag(node, g_tags.meta)) {
      node = RemoveAndFreeNode(node);
      continue;
    }
    if (HasTag(node, g_tags.span)) {
      enter(node, AfterContent::kStripSpan);
      continue;
    }
    if (HasTag(node, g_tags.html)) {
      if (!HasAttributeNamed(node, "xmlns:o")) {
        node = nullptr;  // the rest of this list (and what is below it) stays as it is
        continue;
      }
      FreeNodeAttributes(node);
    }
    if (HasTag(node, g_tags.link) && AttributeValueIs(node, "rel", "File-List")) {
      node = RemoveAndFreeNode(node);
      continue;
    }
    if (HasTag(node, g_tags.p) && !node->first_child) {
      node = RemoveAndFreeNode(node);
      continue;
    }
    if (HasTag(node, g_tags.p) && AttributeValueIs(node, "class", "MsoListBullet")) {
      ReplaceNodeTag(lexer, node, g_tags.li);
      if (!HasTag(list, g_tags.ul)) {
        list = NewImpliedElement(lexer, "ul");
        LinkNodeBefore(node, list);
      }
      PurgeWordAttributes(node);
      UnlinkNode(node);
      AppendChildNode(list, node);
      enter(node, AfterContent::kNextOfList);
      continue;
    }
    if (HasTag(node, g_tags.p) && AttributeValueIs(node, "class", "Code")) {
      if (!normalized) {
        NormalizeNoBreakSpaces(lexer, node);
        normalized = true;
      }
      if (!HasTag(list, g_tags.pre)) {
        list = NewImpliedElement(lexer, "pre");
        LinkNodeBefore(node, list);
      }
      UnlinkNode(node);
      AppendChildNode(list, node);
      enter(node, AfterContent::kStripCode);
      continue;
    }
    list = nullptr;
    if (IsElementNode(node)) {
      PurgeWordAttributes(node);
      enter(node, AfterContent::kNextSibling);
      continue;
    }
    // The set-ups hand the pass the document node: its content is cleaned.
    if (node->type == DocumentNode) {
      enter(node, AfterContent::kNextSibling);
      continue;
    }
    node = node->next;
  }
}

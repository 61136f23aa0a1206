// The inline stack: the inline elements still open, and their replay as
// implied copies at the start of the next block's content.
#include <cassert>

#include "html/parser/array_bytes.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/runtime.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"

namespace {

constexpr uint32_t kFirstStackCapacity = 12;
// Replays may build this many nodes and attribute records for each
// character read, plus a fixed allowance.
constexpr uint64_t kReplayWeightPerCharacter = 4;
constexpr uint64_t kReplayWeightAllowance = 10000;

constexpr uint32_t kFirstCountCapacity = 32;

uint32_t SlotOf(const html_tag* tag, uint32_t capacity) {
  const uint64_t key = reinterpret_cast<uintptr_t>(tag) >> 4;
  return uint32_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
}

html_inline_count* FindCount(const html_lexer* lexer, const html_tag* tag) {
  if (!lexer->inline_counts) return nullptr;
  for (uint32_t slot = SlotOf(tag, lexer->inline_count_capacity);; slot = (slot + 1) & (lexer->inline_count_capacity - 1)) {
    html_inline_count& entry = lexer->inline_counts[slot];
    if (entry.tag == tag) return &entry;
    if (!entry.tag) return nullptr;
  }
}

// The counts keep every tag they met (at most the dictionary's); they
// double before they are half full.
void GrowCounts(html_lexer* lexer) {
  const uint32_t old_capacity = lexer->inline_count_capacity;
  html_inline_count* old = lexer->inline_counts;
  const uint32_t capacity = old_capacity ? old_capacity * 2 : kFirstCountCapacity;
  auto* counts = static_cast<html_inline_count*>(HtmlAlloc(capacity * uint32_t(sizeof(html_inline_count))));
  for (uint32_t i = 0; i < capacity; ++i) counts[i] = html_inline_count{};
  lexer->inline_counts = counts;
  lexer->inline_count_capacity = capacity;
  for (uint32_t i = 0; i < old_capacity; ++i) {
    if (!old[i].tag) continue;
    uint32_t slot = SlotOf(old[i].tag, capacity);
    while (counts[slot].tag) slot = (slot + 1) & (capacity - 1);
    counts[slot] = old[i];
  }
  HtmlFree(old);
}

html_inline_count* AddToCount(html_lexer* lexer, const html_tag* tag, int32_t delta) {
  html_inline_count* entry = FindCount(lexer, tag);
  if (!entry) {
    if (2 * (lexer->inline_count_used + 1) > lexer->inline_count_capacity) GrowCounts(lexer);
    uint32_t slot = SlotOf(tag, lexer->inline_count_capacity);
    while (lexer->inline_counts[slot].tag) slot = (slot + 1) & (lexer->inline_count_capacity - 1);
    entry = &lexer->inline_counts[slot];
    entry->tag = tag;
    ++lexer->inline_count_used;
  }
  entry->count = uint32_t(int64_t(entry->count) + delta);
  return entry;
}

bool CountsOnStack(const html_tag* tag) {
  return tag && (tag->model & kModelInline) && !(tag->model & kModelObject);
}

void FreeEntry(html_inline_entry& entry) {
  HtmlFree(entry.element);
  html_attribute* record = entry.attributes;
  while (record) {
    html_attribute* next = record->next;
    FreeAttributeRecord(record);
    record = next;
  }
  entry = html_inline_entry{};
}

void PopTop(html_lexer* lexer) {
  html_inline_entry& entry = lexer->inline_stack[--lexer->stack_depth];
  AddToCount(lexer, entry.tag, -1)->top = entry.below;
  if (lexer->replayed_entry > lexer->stack_depth) lexer->replayed_entry = 0;
  FreeEntry(entry);
}

// Where a link to an entry (1 + its index; 0: none) points once the entry
// at `index` is taken out: past it, one down; to it, where it pointed.
uint32_t LinkAfterRemoval(uint32_t link, uint32_t index, uint32_t removed_below) {
  if (link <= index) return link;
  return link == index + 1 ? removed_below : link - 1;
}

// Takes the entry at `index` out of the stack, its name and attributes
// with it; those above move down one.
html_inline_entry RemoveEntryAt(html_lexer* lexer, uint32_t index) {
  assert(index < lexer->stack_depth);
  html_inline_entry* stack = lexer->inline_stack;
  const html_inline_entry removed = stack[index];
  AddToCount(lexer, removed.tag, -1);
  for (uint32_t i = index; i + 1 < lexer->stack_depth; ++i) {
    stack[i] = stack[i + 1];
    stack[i].below = LinkAfterRemoval(stack[i].below, index, removed.below);
  }
  stack[--lexer->stack_depth] = html_inline_entry{};
  for (uint32_t slot = 0; slot < lexer->inline_count_capacity; ++slot) {
    html_inline_count& count = lexer->inline_counts[slot];
    if (count.tag) count.top = LinkAfterRemoval(count.top, index, removed.below);
  }
  if (lexer->replay_cursor && lexer->replay_cursor > stack + index) --lexer->replay_cursor;
  if (index < lexer->replay_end) --lexer->replay_end;
  lexer->replayed_entry = LinkAfterRemoval(lexer->replayed_entry, index, 0);
  return removed;
}

// Room for one more entry: the array grows to 12 entries first, then
// doubles; the replay cursor keeps its entry.
void MakeRoomForEntry(html_lexer* lexer) {
  if (lexer->stack_depth < lexer->stack_capacity) return;
  const uint32_t capacity = lexer->stack_capacity ? lexer->stack_capacity * 2 : kFirstStackCapacity;
  const ptrdiff_t cursor = lexer->replay_cursor ? lexer->replay_cursor - lexer->inline_stack : -1;
  lexer->inline_stack = static_cast<html_inline_entry*>(
      HtmlRealloc(lexer->inline_stack, HtmlArrayBytes(capacity, sizeof(html_inline_entry))));
  lexer->stack_capacity = capacity;
  if (cursor >= 0) lexer->replay_cursor = lexer->inline_stack + cursor;
}

// Puts `entry` in the stack at `index` (its name and attributes with it);
// those from there on move up one.
void InsertEntryAt(html_lexer* lexer, uint32_t index, const html_inline_entry& entry) {
  assert(index <= lexer->stack_depth);
  MakeRoomForEntry(lexer);
  html_inline_entry* stack = lexer->inline_stack;
  for (uint32_t i = lexer->stack_depth; i > index; --i) stack[i] = stack[i - 1];
  ++lexer->stack_depth;
  // A link to a place from `index` on points one further up.
  const auto moved = [index](uint32_t link) { return link > index ? link + 1 : link; };
  for (uint32_t i = 0; i < lexer->stack_depth; ++i)
    if (i != index) stack[i].below = moved(stack[i].below);
  for (uint32_t slot = 0; slot < lexer->inline_count_capacity; ++slot) {
    html_inline_count& count = lexer->inline_counts[slot];
    if (count.tag) count.top = moved(count.top);
  }
  lexer->replayed_entry = moved(lexer->replayed_entry);
  stack[index] = entry;
  stack[index].below = 0;
  for (uint32_t i = index; i-- > 0;)
    if (stack[i].tag == entry.tag) {
      stack[index].below = i + 1;
      break;
    }
  html_inline_count* count = AddToCount(lexer, entry.tag, 1);
  bool below_another = false;
  for (uint32_t i = index + 1; i < lexer->stack_depth && !below_another; ++i)
    if (stack[i].tag == entry.tag) {
      stack[i].below = index + 1;
      below_another = true;
    }
  if (!below_another) count->top = index + 1;
  if (lexer->replay_cursor && lexer->replay_cursor >= stack + index) ++lexer->replay_cursor;
  if (index < lexer->replay_end) ++lexer->replay_end;
}

uint32_t AttributeCount(const html_attribute* list) {
  uint32_t count = 0;
  for (; list; list = list->next) ++count;
  return count;
}

// Where the replay ends: at the entries it was scheduled for (an entry
// raised to the top during the replay was reopened already), or at the
// stack's top after pops.
const html_inline_entry* ReplayEnd(const html_lexer* lexer) {
  return lexer->inline_stack + (lexer->replay_end < lexer->stack_depth ? lexer->replay_end : lexer->stack_depth);
}

// 1 + the index of the topmost entry of the tag above the stack's base; 0
// when the tag has none there.
uint32_t TopmostAboveBase(const html_lexer* lexer, const html_tag* tag) {
  const html_inline_count* count = tag ? FindCount(lexer, tag) : nullptr;
  return count && count->count > 0 && count->top > lexer->stack_base ? count->top : 0;
}

// Moves the entry at `index` to the top of the stack; an entry a replay
// still has to reopen is reopened once.
void MoveEntryToTop(html_lexer* lexer, uint32_t index) {
  if (index + 1 >= lexer->stack_depth) return;
  const html_inline_entry entry = RemoveEntryAt(lexer, index);
  InsertEntryAt(lexer, lexer->stack_depth, entry);
}

// The cursor after a pop may point past the entries in use.
bool CursorValid(const html_lexer* lexer) {
  return lexer->replay_cursor && lexer->replay_cursor >= lexer->inline_stack && lexer->replay_cursor < ReplayEnd(lexer);
}

}  // namespace

void PushInlineStack(html_lexer* lexer, const html_node* element) {
  if (element->implied || !CountsOnStack(element->tag)) return;
  if (element->tag != g_tags.font && IsOnInlineStack(lexer, element)) return;
  MakeRoomForEntry(lexer);
  html_inline_entry& entry = lexer->inline_stack[lexer->stack_depth];
  entry.tag = element->tag;
  entry.element = HtmlStrDup(element->element);
  entry.attributes = CopyAttributeList(element->attributes);
  html_inline_count* count = AddToCount(lexer, element->tag, 1);
  entry.below = count->top;
  count->top = ++lexer->stack_depth;
}

// The entries under the base are those of the inline elements open around
// the object, iframe, map or table being built: no end tag inside it
// reaches them, as none ends those elements.
void PopInlineStack(html_lexer* lexer, const html_node* node) {
  if (node && !CountsOnStack(node->tag)) return;
  if (node && node->tag == g_tags.a) {
    while (lexer->stack_depth > lexer->stack_base) {
      const bool was_a = lexer->inline_stack[lexer->stack_depth - 1].tag == g_tags.a;
      PopTop(lexer);
      if (was_a) return;
    }
    return;
  }
  if (lexer->stack_depth > lexer->stack_base) PopTop(lexer);
}

html_node* SetAsideTopmostInlineEntry(html_lexer* lexer, const html_tag* tag, uint32_t* index) {
  const uint32_t top = TopmostAboveBase(lexer, tag);
  if (!top) return nullptr;
  *index = top - 1;
  const html_inline_entry entry = RemoveEntryAt(lexer, *index);
  html_node* node = AllocateNode();
  node->type = StartTag;
  node->implied = 1;
  node->tag = entry.tag;
  node->element = entry.element;
  node->attributes = entry.attributes;
  return node;
}

void RaiseTopmostInlineEntry(html_lexer* lexer, const html_tag* tag) {
  const uint32_t top = TopmostAboveBase(lexer, tag);
  if (top) MoveEntryToTop(lexer, top - 1);
}

void RaiseEntryOfReplayedCopy(html_lexer* lexer, const html_node* copy) {
  if (!copy || copy != lexer->replayed_copy || !lexer->replayed_entry) return;
  const uint32_t index = lexer->replayed_entry - 1;
  if (index < lexer->stack_base || lexer->inline_stack[index].tag != copy->tag) return;
  MoveEntryToTop(lexer, index);
}

bool InlineEntryOnTop(const html_lexer* lexer, const html_node* node) {
  const uint32_t top = TopmostAboveBase(lexer, node->tag);
  return top && top == lexer->stack_depth;
}

void PutBackInlineEntry(html_lexer* lexer, html_node* node, uint32_t index) {
  html_inline_entry entry{};
  entry.tag = node->tag;
  entry.element = node->element;
  entry.attributes = node->attributes;
  node->element = nullptr;
  node->attributes = nullptr;
  DestroyNodeList(node);
  InsertEntryAt(lexer, index < lexer->stack_depth ? index : lexer->stack_depth, entry);
}

int IsOnInlineStack(const html_lexer* lexer, const html_node* node) {
  return TopmostAboveBase(lexer, node->tag) ? 1 : 0;
}

uint32_t ScheduleInlineReplay(html_lexer* lexer, html_node* node) {
  if (lexer->stack_depth <= lexer->stack_base) return 0;
  const uint32_t count = lexer->stack_depth - lexer->stack_base;
  lexer->replay_cursor = lexer->inline_stack + lexer->stack_base;
  lexer->replay_end = lexer->stack_depth;
  lexer->replay_node = node;
  return count;
}

uint64_t InlineReplayBudget(const html_lexer* lexer) {
  return kReplayWeightPerCharacter * lexer->characters_read + kReplayWeightAllowance;
}

html_node* NextReplayedInlineTag(html_lexer* lexer) {
  if (!CursorValid(lexer)) {
    lexer->replay_cursor = nullptr;
    html_node* node = lexer->replay_node;
    lexer->replay_node = nullptr;
    return node;
  }
  const html_inline_entry& entry = *lexer->replay_cursor;
  lexer->replayed_weight += 1 + AttributeCount(entry.attributes);
  // Each block reopens every inline element left open: unclosed inline
  // elements before many blocks would multiply without this bound.
  if (lexer->replayed_weight > InlineReplayBudget(lexer))
    HtmlFatalError(kTooManyReopenedMessage);
  if (!lexer->replay_node) {
    lexer->line = lexer->input->line;
    lexer->column = lexer->input->column;
  }
  html_node* node = AllocateNode();
  node->type = StartTag;
  node->implied = 1;
  node->element = HtmlStrDup(entry.element);
  node->tag = entry.tag;
  node->attributes = CopyAttributeList(entry.attributes);
  node->start = node->end = lexer->token_start;
  lexer->replayed_copy = node;
  lexer->replayed_entry = uint32_t(lexer->replay_cursor - lexer->inline_stack) + 1;
  ++lexer->replay_cursor;
  if (lexer->replay_cursor >= ReplayEnd(lexer)) lexer->replay_cursor = nullptr;
  return node;
}

void CancelInlineReplay(html_lexer* lexer) {
  lexer->replay_cursor = nullptr;
  // A token waiting behind the copies is real content: it still comes.
}

int InlineReplayArmed(const html_lexer* lexer) { return lexer->replay_cursor || lexer->replay_node; }

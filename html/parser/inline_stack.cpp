// The inline stack: the inline elements still open, and their replay as
// implied copies at the start of the next block's content.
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

bool CountsOnStack(const html_tag* tag) {
  return tag && (tag->model & kModelInline) && !(tag->model & kModelObject);
}

void PopTop(html_lexer* lexer) {
  html_inline_entry& entry = lexer->inline_stack[--lexer->stack_depth];
  HtmlFree(entry.element);
  html_attribute* record = entry.attributes;
  while (record) {
    html_attribute* next = record->next;
    FreeAttributeRecord(record);
    record = next;
  }
  entry = html_inline_entry{};
}

uint32_t AttributeCount(const html_attribute* list) {
  uint32_t count = 0;
  for (; list; list = list->next) ++count;
  return count;
}

// The cursor after a pop may point past the entries in use.
bool CursorValid(const html_lexer* lexer) {
  return lexer->replay_cursor && lexer->replay_cursor >= lexer->inline_stack &&
         lexer->replay_cursor < lexer->inline_stack + lexer->stack_depth;
}

}  // namespace

void PushInlineStack(html_lexer* lexer, const html_node* element) {
  if (element->implied || !CountsOnStack(element->tag)) return;
  if (element->tag != g_tags.font && IsOnInlineStack(lexer, element)) return;
  if (lexer->stack_depth == lexer->stack_capacity) {
    const uint32_t capacity = lexer->stack_capacity ? lexer->stack_capacity * 2 : kFirstStackCapacity;
    const ptrdiff_t cursor = lexer->replay_cursor ? lexer->replay_cursor - lexer->inline_stack : -1;
    lexer->inline_stack = static_cast<html_inline_entry*>(
        HtmlRealloc(lexer->inline_stack, capacity * uint32_t(sizeof(html_inline_entry))));
    lexer->stack_capacity = capacity;
    if (cursor >= 0) lexer->replay_cursor = lexer->inline_stack + cursor;
  }
  html_inline_entry& entry = lexer->inline_stack[lexer->stack_depth];
  entry.tag = element->tag;
  entry.element = HtmlStrDup(element->element);
  entry.attributes = CopyAttributeList(element->attributes);
  ++lexer->stack_depth;
}

void PopInlineStack(html_lexer* lexer, const html_node* node) {
  if (node && !CountsOnStack(node->tag)) return;
  if (node && node->tag == g_tags.a) {
    while (lexer->stack_depth > 0) {
      const bool was_a = lexer->inline_stack[lexer->stack_depth - 1].tag == g_tags.a;
      PopTop(lexer);
      if (was_a) return;
    }
    return;
  }
  if (lexer->stack_depth > 0) PopTop(lexer);
}

int IsOnInlineStack(const html_lexer* lexer, const html_node* node) {
  if (!node->tag) return 0;
  for (uint32_t i = lexer->stack_depth; i > 0; --i) {
    if (lexer->inline_stack[i - 1].tag == node->tag) return 1;
  }
  return 0;
}

uint32_t ScheduleInlineReplay(html_lexer* lexer, html_node* node) {
  if (lexer->stack_depth <= lexer->stack_base) return 0;
  const uint32_t count = lexer->stack_depth - lexer->stack_base;
  lexer->replay_cursor = lexer->inline_stack + lexer->stack_base;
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
  ++lexer->replay_cursor;
  if (lexer->replay_cursor == lexer->inline_stack + lexer->stack_depth) lexer->replay_cursor = nullptr;
  return node;
}

void CancelInlineReplay(html_lexer* lexer) {
  lexer->replay_cursor = nullptr;
  // A token waiting behind the copies is real content: it still comes.
}

int InlineReplayArmed(const html_lexer* lexer) { return lexer->replay_cursor || lexer->replay_node; }

// Reading a tag's name and its attributes.
#include <cstring>

#include "html/parser/array_bytes.h"
#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/lexer_reading.h"
#include "html/parser/memory.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"

namespace {

constexpr int32_t kMaxMarkupInQuotedValue = 10;

bool IsWhite(int32_t c) { return c >= 0 && c < 128 && IsBlankChar(c); }
bool IsName(int32_t c) { return c >= 0 && c < 128 && IsNameChar(c); }
bool FoldsCase() { return !g_parser_options.input_xml; }

// The bytes from `start` to the end of the buffer as a new text; the buffer
// ends at `start` again.
char* TakeBufferTail(html_lexer* lexer, uint32_t start) {
  char* text = HtmlStrNDup(lexer->text + start, int32_t(lexer->buffer_length - start));
  lexer->buffer_length = start;
  lexer->text[start] = '\0';
  return text;
}

// The name characters next in a text in memory, put at once (lower-cased
// when `fold`), as a loop over ReadLexChar would put them.
void TakeNameRun(html_lexer* lexer, bool fold) {
  const plain_input ahead = PlainInputAhead(lexer);
  const uint8_t* at = ahead.at;
  while (at < ahead.end && IsNameChar(*at)) ++at;
  const auto count = uint32_t(at - ahead.at);
  if (count == 0) return;
  ReserveBuffer(lexer, count);
  char* out = lexer->text + lexer->buffer_length;
  for (uint32_t i = 0; i < count; ++i) out[i] = char(fold ? LowerAsciiLetter(ahead.at[i]) : ahead.at[i]);
  lexer->buffer_length += count;
  lexer->text[lexer->buffer_length] = '\0';
  TakePlainInput(lexer, count);
}

// A quoted value's characters that need nothing but putting, taken at once
// from a text in memory as the loop of ReadAttributeValueText takes them:
// printable ASCII but the quote, markup, references and backslashes;
// blanks fold into the one before when `munge`.
void TakePlainValueRun(html_lexer* lexer, int32_t delimiter, bool munge, int32_t* last) {
  const plain_input ahead = PlainInputAhead(lexer);
  const uint8_t* at = ahead.at;
  for (; at < ahead.end; ++at) {
    const uint8_t c = *at;
    if (c < ' ' || c > '~' || c == delimiter || c == '<' || c == '>' || c == '&' || c == '\\') break;
    if (c == ' ' && munge && *last == ' ') continue;
    PutBufferByte(lexer, c);
    *last = c;
  }
  TakePlainInput(lexer, uint32_t(at - ahead.at));
}

int32_t SkipWhite(html_lexer* lexer) {
  int32_t c = ReadLexChar(lexer);
  while (IsWhite(c)) c = ReadLexChar(lexer);
  return c;
}

// A server block among the attributes, up to `closer` and ">", as a node
// over its text in the buffer (kept there by KeepAttributeBlocks).
html_node* ReadAttributeServerBlock(html_lexer* lexer, int32_t closer, int32_t type) {
  const uint32_t start = lexer->buffer_length;
  for (;;) {
    const int32_t c = ReadLexChar(lexer);
    if (c == kEndOfInput) break;
    if (c == closer) {
      const int32_t next = ReadLexChar(lexer);
      if (next == '>') break;
      UngetLexChar(lexer, next);
    }
    PutBufferChar(lexer, uint32_t(c));
  }
  if (lexer->buffer_length == start) return nullptr;
  html_node* node = AllocateNode();
  node->type = type;
  node->start = start;
  node->end = lexer->buffer_length;
  node->next = lexer->attribute_blocks;
  lexer->attribute_blocks = node;
  return node;
}

enum class NameEnd { kName, kEndOfTag, kSelfClosing, kServerBlock, kStop };

// A server block met where a name would start: its node (null when it
// holds nothing) and its kind.
struct server_block_read {
  html_node* node = nullptr;
  bool asp = false;
};

// The next attribute's name (a new text in *name), or why there is none.
NameEnd ReadAttributeName(html_lexer* lexer, html_node* tag, char** name, server_block_read* block_read) {
  *name = nullptr;
  int32_t c;
  for (;;) {
    c = ReadLexChar(lexer);
    if (c == '/') {
      const int32_t next = ReadLexChar(lexer);
      if (next == '>') return NameEnd::kSelfClosing;
      UngetLexChar(lexer, next);
      break;
    }
    if (c == '>') return NameEnd::kEndOfTag;
    if (c == '<') {
      const int32_t next = ReadLexChar(lexer);
      if (next == '%' || next == '?') {
        block_read->asp = next == '%';
        block_read->node = ReadAttributeServerBlock(lexer, next, block_read->asp ? AspBlock : PhpBlock);
        return NameEnd::kServerBlock;
      }
      UngetLexChar(lexer, next);
      UngetLexChar(lexer, '<');
      ReportAttributeProblem(lexer, tag, nullptr, kMissingEndOfTag);
      return NameEnd::kStop;
    }
    if (c == '"' || c == '\'') {
      ReportAttributeProblem(lexer, tag, nullptr, kUnexpectedQuote);
      continue;
    }
    if (c == kEndOfInput) {
      ReportAttributeProblem(lexer, tag, nullptr, kEndOfFileInAttributes);
      return NameEnd::kStop;
    }
    if (!IsWhite(c)) break;
  }
  const uint32_t start = lexer->buffer_length;
  for (;;) {
    if (c == '=' || c == '>' || c == '<' || c == kEndOfInput) {
      UngetLexChar(lexer, c);
      break;
    }
    if (IsWhite(c)) break;
    // "/>" right after a name ends the tag, as it does after a value:
    // <input checked/> keeps its checked.
    if (c == '/') {
      const int32_t next = ReadLexChar(lexer);
      UngetLexChar(lexer, next);
      if (next == '>') {
        UngetLexChar(lexer, c);
        break;
      }
    }
    if (FoldsCase()) c = LowerAsciiLetter(c);
    PutBufferChar(lexer, uint32_t(c));
    TakeNameRun(lexer, FoldsCase());
    c = ReadLexChar(lexer);
  }
  // A value without a name (an "=" where a name would start) is read with
  // its name, empty, and dropped as a name that is not well formed.
  *name = TakeBufferTail(lexer, start);
  return NameEnd::kName;
}

// "<" and what follows as an attribute value of server code.
char* ReadServerValue(html_lexer* lexer, int32_t* quote) {
  const uint32_t start = lexer->buffer_length;
  PutBufferByte(lexer, '<');
  *quote = '"';
  int32_t c = ReadLexChar(lexer);
  if (c == kEndOfInput) return TakeBufferTail(lexer, start);
  PutBufferChar(lexer, uint32_t(c));
  const bool server_form = c == '%' || c == '?' || c == '@';
  for (;;) {
    c = ReadLexChar(lexer);
    if (c == kEndOfInput) break;
    if (c == '>') {
      if (server_form) PutBufferByte(lexer, '>');
      else UngetLexChar(lexer, c);
      break;
    }
    if (!server_form && IsWhite(c)) break;
    PutBufferChar(lexer, uint32_t(c));
    if (c != '"' && c != '\'') continue;
    const int32_t run_quote = c;
    do {
      c = ReadLexChar(lexer);
      if (c == kEndOfInput) break;
      PutBufferChar(lexer, uint32_t(c));
    } while (c != run_quote);
    if (run_quote == '"') *quote = '\'';
    if (c == kEndOfInput) break;
  }
  return TakeBufferTail(lexer, start);
}

bool StartsWith(const char* text, uint32_t length, const char* prefix) {
  const uint32_t n = HtmlStrLen(prefix);
  return length >= n && std::memcmp(text, prefix, n) == 0;
}

// What follows a closing quote is what follows a value (white space, "/",
// ">" or the end): the quote closed the value it opened. A quote that was
// missing makes the value run on to the opening quote of a later value,
// after which that value's text follows.
bool EndsLikeAValue(html_lexer* lexer) {
  const int32_t next = ReadLexChar(lexer);
  UngetLexChar(lexer, next);
  return next == kEndOfInput || IsWhite(next) || next == '/' || next == '>';
}

// The value after "=" (and blanks); `c` is its first character.
char* ReadAttributeValueText(html_lexer* lexer, html_node* tag, const char* name, int32_t c,
                             bool* self_closing, int32_t* quote) {
  int32_t delimiter = 0;
  if (c == '"' || c == '\'') delimiter = c;
  else UngetLexChar(lexer, c);
  const bool munge = !g_parser_options.literal_attributes;
  const uint32_t start = lexer->buffer_length;
  int32_t markup_count = 0;
  bool seen_greater_than = false;
  int32_t last = 0;
  for (;;) {
    if (delimiter) TakePlainValueRun(lexer, delimiter, munge, &last);
    c = ReadLexChar(lexer);
    if (c == kEndOfInput) {
      ReportAttributeProblem(lexer, tag, nullptr, kEndOfFileInAttributes);
      break;
    }
    if (!delimiter) {
      if (c == '>') {
        UngetLexChar(lexer, c);
        break;
      }
      if (c == '"' || c == '\'') {
        ReportAttributeProblem(lexer, tag, nullptr, kUnexpectedQuote);
        break;
      }
      if (c == '<') ReportAttributeProblem(lexer, tag, nullptr, kMissingEndOfTag);
      if (c == '/') {
        const int32_t next = ReadLexChar(lexer);
        if (next == '>' && !IsUrlAttribute(name)) {
          *self_closing = true;
          break;
        }
        UngetLexChar(lexer, next);
      }
    } else {
      if (c == delimiter) break;
      if (c == '\r') {
        const int32_t next = ReadLexChar(lexer);
        if (next != '\n') UngetLexChar(lexer, next);
        c = '\n';
      }
      if (c == '<' || c == '>') ++markup_count;
      if (c == '>') seen_greater_than = true;
    }
    if (c == '&') {
      PutBufferByte(lexer, '&');
      ReadEntityReference(lexer, kIgnoreWhitespace);
      last = '&';
      continue;
    }
    if (c == '\\') {
      const int32_t next = ReadLexChar(lexer);
      if (next == '\n') c = '\n';
      else UngetLexChar(lexer, next);
    }
    if (IsWhite(c)) {
      if (!delimiter) break;
      if (c == '\n') continue;
      if (munge) {
        c = ' ';
        if (last == ' ') continue;
      }
    }
    PutBufferChar(lexer, uint32_t(c));
    last = c;
  }
  if (markup_count > kMaxMarkupInQuotedValue && seen_greater_than && munge && !IsScriptAttribute(name) &&
      !(IsUrlAttribute(name) && StartsWith(lexer->text + start, lexer->buffer_length - start, "javascript:")) &&
      !(c == delimiter && EndsLikeAValue(lexer)))
    ReportError(lexer, nullptr, nullptr, kErrorMissingQuoteMark);
  *quote = delimiter ? delimiter : '"';
  if (lexer->buffer_length == start && !delimiter) return nullptr;
  return TakeBufferTail(lexer, start);
}

// The value of an attribute, or null when it has none.
char* ReadAttributeValue(html_lexer* lexer, html_node* tag, const char* name, bool* self_closing, int32_t* quote) {
  *quote = '"';
  int32_t c = SkipWhite(lexer);
  if (c != '=') {
    UngetLexChar(lexer, c);
    return nullptr;
  }
  c = SkipWhite(lexer);
  if (c == kEndOfInput) return nullptr;
  if (c == '<') return ReadServerValue(lexer, quote);
  return ReadAttributeValueText(lexer, tag, name, c, self_closing, quote);
}

void Prepend(html_node* tag, html_attribute* record) {
  record->next = tag->attributes;
  tag->attributes = record;
}

}  // namespace

int32_t ReadTagName(html_lexer* lexer) {
  if (FoldsCase() && lexer->buffer_length > 0)
    ReplaceLastBufferChar(lexer, uint8_t(LowerAsciiLetter(uint8_t(lexer->text[lexer->buffer_length - 1]))));
  int32_t c;
  for (;;) {
    TakeNameRun(lexer, FoldsCase());
    c = ReadLexChar(lexer);
    if (!IsName(c)) break;
    PutBufferByte(lexer, uint8_t(FoldsCase() ? LowerAsciiLetter(c) : c));
  }
  lexer->token_end = lexer->buffer_length;
  return c;
}

void ReadAttributeList(html_lexer* lexer, html_node* tag, bool* self_closing) {
  while (!InputExhausted(lexer)) {
    char* name = nullptr;
    server_block_read block_read;
    const NameEnd end = ReadAttributeName(lexer, tag, &name, &block_read);
    if (end == NameEnd::kServerBlock) {
      if (block_read.node) {
        html_attribute* record = NewAttributeRecord();
        (block_read.asp ? record->asp : record->php) = block_read.node;
        Prepend(tag, record);
      }
      continue;
    }
    if (end != NameEnd::kName) {
      if (end == NameEnd::kSelfClosing) *self_closing = true;
      return;
    }
    html_attribute* record = NewAttributeRecord();
    record->name = name;
    record->value = ReadAttributeValue(lexer, tag, name, self_closing, &record->quote);
    if (!IsWellFormedAttrName(name)) {
      ReportAttributeProblem(lexer, tag, record->value, kBadAttributeValue);
      FreeAttributeRecord(record);
    } else {
      record->definition = LookupAttribute(name);
      Prepend(tag, record);
    }
    if (*self_closing) return;
  }
}

void KeepAttributeBlocks(html_lexer* lexer, uint32_t to, html_node* stop) {
  uint32_t count = 0;
  for (html_node* block = lexer->attribute_blocks; block != stop; block = block->next) ++count;
  if (count == 0) {
    lexer->buffer_length = to;
    lexer->text[to] = '\0';
    return;
  }
  // The newest block stands first; move the oldest first so that no text
  // is written over before it moved.
  auto** blocks = static_cast<html_node**>(HtmlAlloc(HtmlArrayBytes(count, sizeof(html_node*))));  // NOLINT(bugprone-sizeof-expression): an array of node pointers
  uint32_t i = count;
  for (html_node* block = lexer->attribute_blocks; block != stop; block = block->next) blocks[--i] = block;
  for (i = 0; i < count; ++i) {
    html_node* block = blocks[i];
    const uint32_t length = block->end - block->start;
    std::memmove(lexer->text + to, lexer->text + block->start, length);
    block->start = to;
    block->end = to + length;
    to += length;
  }
  HtmlFree(blocks);
  lexer->buffer_length = to;
  lexer->text[to] = '\0';
}

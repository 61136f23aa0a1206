// The lexer's life, its text buffer and the token constructors.
#include "html/parser/lexer.h"

#include <cstring>

#include "html/parser/attributes.h"
#include "html/parser/input.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/runtime.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"
#include "html/parser/style_text.h"
#include "html/parser/tags.h"

namespace {

// Creates and frees the lexer, appends bytes to its one text buffer and builds nodes whose text is
// a range in that buffer. The append functions first call ReserveBuffer, which may move the
// buffer, then write, advance buffer_length and put a zero after the last byte. Nodes therefore
// keep offsets, never pointers, and stay valid as the buffer grows. Most constructors take the
// range from token_start and token_end, so these must be set before the call.
constexpr uint32_t kInitialBufferSize = 8192;
constexpr uint32_t kReplacementCharacter = 0xFFFD;

html_node* NewRangeNode(html_lexer* lexer, int32_t type) {
  html_node* node = AllocateNode();
  node->type = type;
  node->start = lexer->token_start;
  node->end = lexer->token_end;
  return node;
}

// UTF-8 of a code point in one to five bytes; codes beyond the five-byte
// form become the replacement character.
uint32_t EncodeUtf8(uint32_t code, uint8_t* out) {
  if (code > 0x3FFFFFF) code = kReplacementCharacter;
  if (code < 0x80) {
    out[0] = uint8_t(code);
    return 1;
  }
  // The loop below fills the trailing bytes from the last one back, six bits each, and the lead
  // byte takes what is left. 0x20AC needs three: 0xAC, then 0x82, then 0xE0 | 2, giving E2 82 AC.
  uint32_t count = code < 0x800 ? 2 : code < 0x10000 ? 3 : code < 0x200000 ? 4 : 5;
  static constexpr uint8_t kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8};
  for (uint32_t i = count - 1; i > 0; --i) {
    out[i] = uint8_t(0x80 | (code & 0x3F));
    code >>= 6;
  }
  out[0] = uint8_t(kLeads[count] | code);
  return count;
}

}  // namespace

void ReserveBuffer(html_lexer* lexer, uint32_t extra) {
  // The sum is made in 64 bits so that it cannot wrap; the 1 is for the terminating zero.
  const uint64_t needed = uint64_t(lexer->buffer_length) + extra + 1;
  if (needed <= lexer->buffer_size) return;
  // Doubling keeps the number of moves low: with 8000 bytes held in 8192, asking for 500 needs
  // 8501 and gives 16384.
  uint64_t size = lexer->buffer_size ? lexer->buffer_size : kInitialBufferSize;
  while (size < needed) size *= 2;
  if (size > 0xFFFFFFFFull) HtmlFatalError("Out of memory!");
  lexer->text = static_cast<char*>(HtmlRealloc(lexer->text, uint32_t(size)));
  lexer->buffer_size = uint32_t(size);
}

html_lexer* CreateLexer(html_input* input) {
  auto* lexer = static_cast<html_lexer*>(HtmlAlloc(sizeof(html_lexer)));
  // Zeroing leaves the text null with size 0, so the first append allocates it.
  std::memset(lexer, 0, sizeof *lexer);
  lexer->input = input;
  lexer->line = 1;
  lexer->column = 1;
  lexer->state = kLexText;
  lexer->versions = kLexerInitialVersions;
  return lexer;
}

void DestroyLexer(html_lexer* lexer) {
  if (!lexer) return;
  // A token pushed back has no other owner and is freed here; otherwise it belongs to the caller
  // that read it. The replay node is excluded because the next line frees it.
  if (lexer->pushed_back && lexer->token && lexer->token != lexer->replay_node) DestroyNodeList(lexer->token);
  if (lexer->replay_node) DestroyNodeList(lexer->replay_node);
  HtmlFree(lexer->text);
  while (lexer->stack_depth > 0) PopInlineStack(lexer, nullptr);
  // The arrays go only after the loop has popped every entry, since the entries own their names
  // and attributes.
  HtmlFree(lexer->inline_stack);
  HtmlFree(lexer->inline_counts);
  FreeStyleClassList(lexer->generated_styles);
  DestroyNodeList(lexer->attribute_blocks);
  HtmlFree(lexer);
}

void PutBufferWideChar(html_lexer* lexer, uint32_t character) {
  // After the parse the stream is gone: the encoding is the option's.
  const int32_t encoding = lexer->input ? lexer->input->encoding : g_parser_options.char_encoding;
  const bool raw = encoding == kEncodingRaw;
  // In raw encoding only the low byte is kept: 0x20AC is stored as 0xAC.
  if (raw || character < 0x80) {
    PutBufferByte(lexer, uint8_t(character));
    return;
  }
  uint8_t bytes[6];
  const uint32_t count = EncodeUtf8(character, bytes);
  ReserveBuffer(lexer, count);
  std::memcpy(lexer->text + lexer->buffer_length, bytes, count);
  lexer->buffer_length += count;
  lexer->text[lexer->buffer_length] = '\0';
}

// A null text adds nothing. The text must not lie in the lexer's own buffer, which the reservation
// may move before the copy.
void PutBufferString(html_lexer* lexer, const char* text) {
  if (!text) return;
  const uint32_t length = HtmlStrLen(text);
  ReserveBuffer(lexer, length);
  std::memcpy(lexer->text + lexer->buffer_length, text, length);
  lexer->buffer_length += length;
  lexer->text[lexer->buffer_length] = '\0';
}

// Overwrites one byte, not one character, and does nothing on an empty buffer. ReadTagName uses it
// to lower-case a name's first letter.
void ReplaceLastBufferChar(html_lexer* lexer, uint8_t byte) {
  if (lexer->buffer_length > 0) lexer->text[lexer->buffer_length - 1] = char(byte);
}

html_node* NewTextNode(html_lexer* lexer) { return NewRangeNode(lexer, TextNode); }
html_node* NewCommentNode(html_lexer* lexer) { return NewRangeNode(lexer, CommentNode); }
html_node* NewDoctypeNode(html_lexer* lexer) { return NewRangeNode(lexer, DoctypeNode); }
html_node* NewProcInsNode(html_lexer* lexer) { return NewRangeNode(lexer, PiNode); }
html_node* NewCDataNode(html_lexer* lexer) { return NewRangeNode(lexer, CDataNode); }
html_node* NewSectionNode(html_lexer* lexer) { return NewRangeNode(lexer, MarkedSection); }
html_node* NewAspNode(html_lexer* lexer) { return NewRangeNode(lexer, AspBlock); }
html_node* NewJsteNode(html_lexer* lexer) { return NewRangeNode(lexer, JsteBlock); }
html_node* NewPhpNode(html_lexer* lexer) { return NewRangeNode(lexer, PhpBlock); }

html_node* NewTagNode(html_lexer* lexer, int32_t type) {
  html_node* node = AllocateNode();
  node->type = type;
  // The token range holds the tag's name here, and the node gets its own copy; its text range is
  // then left empty.
  node->element = HtmlStrNDup(lexer->text + lexer->token_start, int32_t(lexer->token_end - lexer->token_start));
  node->start = node->end = lexer->token_start;
  AssignNodeTag(node);
  return node;
}

html_node* NewImpliedElement(html_lexer* lexer, const char* name) {
  html_node* node = AllocateNode();
  node->type = StartTag;
  node->implied = 1;
  node->element = HtmlStrDup(name);
  node->start = lexer->token_start;
  node->end = lexer->token_end;
  AssignNodeTag(node);
  return node;
}

html_node* NewNewlineTextNode(html_lexer* lexer) {
  html_node* node = AllocateNode();
  node->type = TextNode;
  // The start is taken before the byte is put: at length 120 the node covers 120 to 121.
  node->start = lexer->buffer_length;
  PutBufferByte(lexer, '\n');
  node->end = lexer->buffer_length;
  return node;
}

// The copy owns its name and attribute list. It carries the parent pointer but is not linked among
// the parent's children, which is left to the caller.
html_node* DuplicateElementNode(html_lexer* lexer, const html_node* element) {
  html_node* node = AllocateNode();
  node->parent = element->parent;
  node->type = element->type;
  node->closed = element->closed;
  node->implied = element->implied;
  node->tag = element->tag;
  node->element = HtmlStrDup(element->element);
  node->attributes = CopyAttributeList(element->attributes);
  node->start = node->end = lexer->buffer_length;
  return node;
}

// An element with no known tag counts as a container; null and other node types do not.
int IsContainerStartTag(const html_node* node) {
  if (!node || node->type != StartTag) return 0;
  return !node->tag || !(node->tag->model & kModelEmpty);
}

// Only a flag is set, so a single token can wait, the one in lexer->token, and a second call in a
// row adds nothing.
void PushBackToken(html_lexer* lexer) { lexer->pushed_back = 1; }

// The lexer's state: it turns one input stream into token nodes, keeps the
// text of every token in one growing buffer that the nodes index, narrows
// the HTML versions the document can still be, and counts the reports.
#pragma once
#include <cstdint>
#include <cstdio>

struct html_input;
struct html_node;
struct html_attribute;
struct html_tag;
struct generated_style_class;

// Markup bits: what the attribute checks and tree builders found.
enum : uint32_t {
  kMarkupImageWithoutAlt = 0x1,
  kMarkupAreaWithoutAlt = 0x2,
  kMarkupTableWithoutSummary = 0x4,
  kMarkupServerSideImageMap = 0x8,
  kMarkupFramesetMet = 0x10,
  kMarkupNoFramesMet = 0x20,
};

// Advice bits: proprietary or presentational markup met.
enum : uint32_t {
  kAdviceSpacer = 0x1,
  kAdviceLayer = 0x2,
  kAdviceNobr = 0x4,
  kAdviceFont = 0x8,
  kAdviceColours = 0x10,
};

// Character bits.
enum : uint32_t {
  kCharactersReplaced = 0x1,  // an illegal character code was replaced
};

enum lexer_state : int32_t {
  kLexText = 0,
  kLexAfterLessThan = 1,
  kLexEndTag = 2,
  kLexStartTag = 3,
  kLexComment = 4,
  kLexDoctype = 5,
  kLexProcessingInstruction = 6,
  kLexCData = 8,
  kLexMarkedSection = 9,
  kLexAsp = 10,
  kLexJste = 11,
  kLexPhp = 12,
};

enum lexer_mode : int32_t {
  kIgnoreWhitespace = 0,
  kMixedContent = 1,
  kPreformatted = 2,
  kRawText = 3,
};

// One open inline element, kept so that it can be opened again after a
// block boundary.
struct html_inline_entry {
  const html_tag* tag;
  char* element;                // owned copy of the name
  html_attribute* attributes;   // owned copy of the attribute list
  uint32_t below;               // 1 + the index of the next entry of its tag down; 0: none
};

struct html_inline_count {
  const html_tag* tag;
  uint32_t count;
  uint32_t top;  // 1 + the index of the topmost entry of the tag; 0: none
};

inline constexpr uint32_t kLexerInitialVersions = 479;  // 0x1DF

struct html_lexer {
  html_input* input;
  std::FILE* error_output;
  uint32_t markup_bits;
  uint32_t advice_bits;
  uint32_t character_bits;
  int32_t bad_form;             // an end tag of form inside a list or table
  int32_t warnings;
  int32_t errors;
  int32_t line;                 // of the token being read, from 1
  int32_t column;
  int32_t after_blank;
  int32_t pushed_back;
  int32_t pending_space;
  int32_t moved_content;
  int32_t outside_table;
  int32_t declares_xhtml;       // the html element carries xmlns
  uint32_t versions;            // versions the content still allows
  uint32_t doctype_version;     // named by the doctype; 0 when none
  int32_t bad_doctype;
  uint32_t token_start;
  uint32_t token_end;
  int32_t state;                // lexer_state
  html_node* token;
  char* text;                   // owned; terminated after its length
  uint32_t buffer_size;
  uint32_t buffer_length;
  html_node* replay_node;
  html_inline_entry* replay_cursor;
  uint32_t replay_end;               // the replay stops before this entry
  // The copy the replay handed out last, and 1 + the index of the entry it
  // was made from (0: that entry is gone); the copy is forgotten when the
  // next token is read.
  const html_node* replayed_copy;
  uint32_t replayed_entry;
  html_inline_entry* inline_stack;   // owned array
  uint32_t stack_capacity;
  uint32_t stack_depth;
  uint32_t stack_base;
  generated_style_class* generated_styles;  // owned
  // The server-code nodes read among attributes (linked through next):
  // attribute records and their copies point to them; freed with the lexer.
  html_node* attribute_blocks;
  // Characters given back beyond the input's one push-back ("<" and the
  // character after it), read again before the input.
  int32_t held_characters[2];
  int32_t held_count;
  uint64_t characters_read;      // from the input, for the parse's bounds
  uint64_t replayed_weight;      // nodes and attributes made by inline replays
  html_node* line_end_skipped;   // the start tag after which a line end was skipped
  uint32_t redeliveries;         // the same token handed out again in a row
  uint32_t build_depth;          // elements being built (the tree builder's own count)
  uint32_t depth_at_delivery;    // build depth when the current token was new
  // How many inline stack entries each tag has (open addressing by the
  // tag's address), so that asking whether a tag is open costs no scan.
  html_inline_count* inline_counts;  // owned
  uint32_t inline_count_capacity;
  uint32_t inline_count_used;
  // The character set the caller or the page (the first meta element read
  // so far that names one) gives the text, as the import reads it (171 for
  // a name it does not know); 0 when none is named. Raw bytes are then in
  // that set, no longer in the Notes character set.
  int32_t charset_declared;
};

// Lexer life.
html_lexer* CreateLexer(html_input* input);

inline constexpr uint32_t kMetaCharsetMax = 32;
// 1 and the charset name (buffer of kMetaCharsetMax characters and a
// terminator) when the node is a meta element whose http-equiv is
// "content-type" and whose content names a charset; else 0 and an empty
// buffer.
int MetaDeclaredCharset(const html_node* node, char* buffer);
// The character set a named one is read in: its Notes ID, 171 (UTF-8)
// for a name the platform does not know; 0 for an empty name.
int32_t DeclaredCharsetOf(const char* name);
// A start tag just read: a meta element that names the page's character
// set marks the lexer's text as declared, unless the caller or an earlier
// meta element named one.
void NoteCharsetDeclaration(html_lexer* lexer, const html_node* node);
void DestroyLexer(html_lexer* lexer);

// Tokens. The caller owns the node a read returns.
html_node* ReadNextToken(html_lexer* lexer, int32_t mode);
void PushBackToken(html_lexer* lexer);
html_node* ReadRawElementText(html_lexer* lexer, html_node* element);
// The text of a textarea or a title: everything up to the element's own end
// tag is text, markup too, with its character references read; white space
// folds unless `mode` is kPreformatted. *closed: the end tag was read.
html_node* ReadEscapableElementText(html_lexer* lexer, html_node* element, int32_t mode, bool* closed);
int InputExhausted(html_lexer* lexer);
int IsContainerStartTag(const html_node* node);

// Token constructors over the current token range.
html_node* NewTextNode(html_lexer* lexer);
html_node* NewCommentNode(html_lexer* lexer);
html_node* NewDoctypeNode(html_lexer* lexer);
html_node* NewProcInsNode(html_lexer* lexer);
html_node* NewCDataNode(html_lexer* lexer);
html_node* NewSectionNode(html_lexer* lexer);
html_node* NewAspNode(html_lexer* lexer);
html_node* NewJsteNode(html_lexer* lexer);
html_node* NewPhpNode(html_lexer* lexer);
html_node* NewTagNode(html_lexer* lexer, int32_t type);
html_node* NewImpliedElement(html_lexer* lexer, const char* name);
html_node* NewNewlineTextNode(html_lexer* lexer);
html_node* DuplicateElementNode(html_lexer* lexer, const html_node* element);

// The text buffer. ReserveBuffer makes room for `extra` bytes and the
// terminating zero.
void ReserveBuffer(html_lexer* lexer, uint32_t extra);
inline void PutBufferByte(html_lexer* lexer, uint8_t byte) {
  if (uint64_t(lexer->buffer_length) + 2 > lexer->buffer_size) ReserveBuffer(lexer, 1);
  lexer->text[lexer->buffer_length++] = char(byte);
  lexer->text[lexer->buffer_length] = '\0';
}
// A code point from 128 up, as UTF-8 (or its low byte in raw encoding).
void PutBufferWideChar(html_lexer* lexer, uint32_t character);
inline void PutBufferChar(html_lexer* lexer, uint32_t character) {
  if (character < 0x80)
    PutBufferByte(lexer, uint8_t(character));
  else
    PutBufferWideChar(lexer, character);
}
void PutBufferString(html_lexer* lexer, const char* text);
void ReplaceLastBufferChar(html_lexer* lexer, uint8_t byte);

// The inline stack: the inline elements still open, reopened as implied
// copies at the start of the next block's content.
void PushInlineStack(html_lexer* lexer, const html_node* element);
void PopInlineStack(html_lexer* lexer, const html_node* node);
// Takes the topmost entry of the tag above the stack's base out of the
// stack, wherever it stands (those above it move down), as a detached
// implied start tag that holds its name and attributes, and where it stood;
// null when the tag has no entry there.
html_node* SetAsideTopmostInlineEntry(html_lexer* lexer, const html_tag* tag, uint32_t* index);
// Moves the topmost entry of the tag above the stack's base to the top of
// the stack (those above it move down); an entry a replay still has to
// reopen is reopened once.
void RaiseTopmostInlineEntry(html_lexer* lexer, const html_tag* tag);
// Moves the entry the copy was made from to the top of the stack (those
// above it move down), when the copy is the one the replay handed out last
// and that entry is still on the stack; nothing otherwise.
void RaiseEntryOfReplayedCopy(html_lexer* lexer, const html_node* copy);
// Whether the topmost entry of the node's tag above the base is the top of
// the stack.
bool InlineEntryOnTop(const html_lexer* lexer, const html_node* node);
// Puts an entry set aside back where it stood (on top when the stack is
// lower now) and frees its node.
void PutBackInlineEntry(html_lexer* lexer, html_node* node, uint32_t index);
// Whether an element of the node's kind is open above the stack's base:
// those under it, open around a table or object being built, end neither
// inside it nor where a reader of the printed content sees them.
int IsOnInlineStack(const html_lexer* lexer, const html_node* node);
uint32_t ScheduleInlineReplay(html_lexer* lexer, html_node* node);
html_node* NextReplayedInlineTag(html_lexer* lexer);
// Drops the copies still to come; a token waiting behind them still comes.
void CancelInlineReplay(html_lexer* lexer);
int InlineReplayArmed(const html_lexer* lexer);

// What a parse may build: inline replays beyond this weight (nodes and
// attribute records) end the parse with 257.
uint64_t InlineReplayBudget(const html_lexer* lexer);

// The fatal errors of the lexer's own bounds.
inline constexpr const char* kTooManyReopenedMessage = "Too many inline elements to reopen!";
// A token handed between the builders without end: a fault of the
// builders, stopped rather than run for ever.
inline constexpr const char* kBuilderCircleMessage = "The tree builder went round in a circle!";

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
  html_inline_entry* inline_stack;   // owned array
  uint32_t stack_capacity;
  uint32_t stack_depth;
  uint32_t stack_base;
  generated_style_class* generated_styles;  // owned
  // The server-code nodes read among attributes (linked through next):
  // attribute records and their copies point to them; freed with the lexer.
  html_node* attribute_blocks;
};

// The lexer's own reading of characters: the input's characters, with up
// to two more given back than the input can hold, and the pieces of the
// scanner that its other files share.
#pragma once
#include <cstdint>

struct html_lexer;
struct html_node;

// The next character (CR and CR LF are not changed here), or -1 at the end.
int32_t ReadLexChar(html_lexer* lexer);
// Gives a character back; the last one given back is read first.
void UngetLexChar(html_lexer* lexer, int32_t character);

// The bytes next in a text in memory, for a reader that takes a run of
// printable ASCII at once rather than one ReadLexChar each: empty when the
// next character must come through ReadLexChar (given back, pending,
// another source or encoding). Only printable ASCII may be taken from it.
struct plain_input {
  const uint8_t* at;
  const uint8_t* end;
};
plain_input PlainInputAhead(const html_lexer* lexer);
// The first `count` bytes of PlainInputAhead, all printable ASCII, are read
// (columns, counts) as ReadLexChar would have read them.
void TakePlainInput(html_lexer* lexer, uint32_t count);

// The tag name whose first letter is the last byte of the buffer; returns
// the first character after it (consumed).
int32_t ReadTagName(html_lexer* lexer);
// The attributes of the start tag being read; sets *self_closing at "/>".
void ReadAttributeList(html_lexer* lexer, html_node* tag, bool* self_closing);
// After "&" was put into the buffer: the reference replaced by its
// character, or left as written with a report.
void ReadEntityReference(html_lexer* lexer, int32_t mode);
// Moves the text of the server blocks read among a tag's attributes down
// to `to` (the tag's start) and makes it the end of the buffer.
void KeepAttributeBlocks(html_lexer* lexer, uint32_t to, html_node* first_new_block);

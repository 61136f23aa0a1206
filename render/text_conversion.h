// Text of rich text items as HTML text in the output character set: the
// renderer's text converter and numeric character references (the exports'
// escaper is declared in render/render.h).
#pragma once
#include <cstdint>
#include <string>

#include "render/render.h"
#include "render/render_context.h"

// Converts LMBCS text (or, with `formula`, the result of the Notes formula
// it holds) into HTML text. Without `streaming` it is written from the start
// of dest (room for dest_size bytes, always NUL-terminated; nothing without
// dest); with `streaming` at the main cursor, flushing blocks on the way and
// finishing a pending automatic link at the end. Switches: drop_line_ends
// leaves CR and LF out (on by itself for CSV and JSON of a collection
// export); all_blanks writes every blank as NbspText; raw writes "&" and
// blanks unchanged; line_break writes a line end as "<br />", or as
// "&#13;&#10;" with entity_line_break.
void ConvertTextToHTML(render_info* context, const char* text, uint16_t length,
                       const _StyleMapping_Info* mapping, char* dest, uint32_t dest_size,
                       int drop_line_ends, int all_blanks, int formula, int raw, int streaming,
                       int line_break, int entity_line_break);
// The text converted as ConvertTextToHTML converts it into a buffer, but
// whole, however long the result grows.
std::string ConvertedTextHTML(render_info* context, const char* text, uint32_t length,
                              const _StyleMapping_Info* mapping, int drop_line_ends, int all_blanks, int formula,
                              int raw, int line_break, int entity_line_break);
// The common form: converted at the main cursor (raw off, streaming on).
void AppendTextAsHTML(render_info* context, const char* text, uint16_t length,
                      const _StyleMapping_Info* mapping, int drop_line_ends, int all_blanks,
                      int formula, int line_break, int entity_line_break);


// One character of `count` LMBCS bytes as the output takes it (the rule the
// text renderers share): its bytes in the output set, a numeric reference,
// "&euro;" or "&trade;", or the replacement character. Writes into out (room
// for 16 bytes) and returns the length.
uint32_t OutputCharacter(render_info* context, const char* bytes, uint32_t count, char* out);
// The UTF-8 set the characters of the run are read through, loaded on first
// use (text of the page head is written before the body loads it); null when
// it cannot be loaded.
plat::NlsInfo* UnicodeSetOf(render_info* context);

// Whether the output is read as XML (the XHTML flavour, or
// "UseXMLEntities="): XML knows no entity names without a DTD, so
// characters go out as themselves or as numeric references.
bool WritesXmlReferences(const render_info* context);
// Whether the markup is XHTML: the XHTML flavour, or a book's page. Its
// readers take only what the XHTML 5 schema allows.
bool WritesXhtml(const render_info* context);
// Whether the run writes a page of a book (its package and entry known).
bool IsBookPage(const render_info* context);
// The text of a non-breaking space in the output: "&#160;" when it is read
// as XML, else "&nbsp;".
const char* NbspTextFor(const render_info* context);

// The entity the text converters write for one character of n LMBCS bytes
// ("&name;", or "&#code;" when the output is read as XML), into out (room for
// kCharacterEntityRoom bytes); its length, 0 when the character has none.
inline constexpr uint32_t kCharacterEntityRoom = 48;
uint32_t CharacterEntity(render_info* context, const char* bytes, uint32_t n, char* out);

// "&#<code>;" of the UTF-8 sequence (count bytes), or "?" for a code point
// below 32 (an incomplete sequence decodes as 0); returns the end written.
char* WriteNumericCharRef(const char* bytes, uint32_t count, char* dest);
// The code point of the UTF-8 sequence at bytes: 0 when it needs more than
// count bytes or its lead byte is 0xF8 or above. Continuation bytes are not
// checked.
uint32_t DecodeUTF8Char(const char* bytes, uint32_t count);

// Bytes of the LMBCS character at p (avail bytes readable), as the text
// converters count them: 1 for the bytes 32 to 125 and for lengths above 5;
// a character beyond 16 bits, stored as two Unicode halves, is one of 6.
uint32_t TextCharBytes(const char* p, uint32_t avail);

// Input streams: the characters of an HTML source, one code point at a
// time with its line and column, from an open file, a text in memory or the
// text records of a rich text item. The stream decodes the source's
// encoding (a rich text item's text, in the Notes character set, is
// translated whatever the encoding but raw), expands tabs, drops control
// characters (an escape only outside ISO-2022 and raw bytes), replaces the
// codes 128 to 159 by their Windows-1252 meaning (with a report), and lets
// the lexer push one character back.
#pragma once
#include <cstdint>
#include <cstdio>

struct cdrecord_info;
struct html_lexer;

// Encodings (the char-encoding option).
enum : int32_t {
  kEncodingRaw = 0,
  kEncodingAscii = 1,
  kEncodingLatin1 = 2,
  kEncodingUtf8 = 3,
  kEncodingIso2022 = 4,
  kEncodingMac = 5,
};

inline constexpr int32_t kEndOfInput = -1;

// The caller's place in a record list: the current record and the read
// position in its text (null: cleared).
struct html_record_cursor {
  cdrecord_info* record;
  const uint8_t* position;
};

struct html_input {
  int32_t shift_state;       // ISO-2022 escape state 0 to 5
  int32_t pushed_back;
  int32_t no_break;          // the last blank stands for a no-break space
  int32_t pushed_character;
  int32_t pending_blanks;    // of a tab
  int32_t previous_column;
  int32_t column;            // of the next character, from 1
  int32_t line;              // of the next character, from 1
  int32_t encoding;
  std::FILE* file;
  const uint8_t* text;
  uint32_t length;
  uint32_t position;
  html_record_cursor* records;
  html_lexer* lexer;         // set by the set-up; character reports go to it
  int32_t pushed_byte;       // a byte read past a broken UTF-8 sequence, plus one; 0: none
  // The rich-text source outside raw: the UTF-8 of the record's last
  // character read, the bytes still to deliver.
  uint8_t translated[8];
  uint8_t translated_length;
  uint8_t translated_next;
};

html_input* CreateFileInputStream(std::FILE* file);
// A length of 0 means the length of the terminated text.
html_input* CreateMemoryInputStream(const char* text, uint32_t length);
html_input* CreateRichTextInputStream(html_record_cursor* cursor);

// The character windows-1252 gives a code from 0x80 to 0x9F; 0 for the
// five codes it leaves without one.
uint32_t Windows1252CodePoint(uint32_t code);

// Whether the next characters, up to a byte that is not printable ASCII,
// can be taken straight from the text in memory: nothing is pushed back or
// pending, and the encoding reads ASCII as itself.
inline bool PlainInputReady(const html_input* input) {
  if (input->pushed_back || input->pending_blanks > 0 || input->pushed_byte || input->file || input->records)
    return false;
  return input->text && input->position < input->length && input->encoding != kEncodingIso2022;
}
// The next character when it is printable ASCII of a text in memory, which
// every encoding but ISO-2022 reads as itself: taken with its column as
// ReadDecodedInputChar would take it. 0 (nothing taken) in every other case.
inline int32_t ReadPlainInputChar(html_input* input) {
  if (!PlainInputReady(input)) return 0;
  const int32_t c = input->text[input->position];
  if (c < 32 || c >= 128) return 0;
  ++input->position;
  input->no_break = 0;
  input->previous_column = input->column++;
  return c;
}
// The next code point as the stream decodes it (pushed-back characters,
// tabs, replacements), or -1 at the end.
int32_t ReadDecodedInputChar(html_input* input);
// The next code point, or -1 at the end: plain ASCII of a text in memory
// without leaving the caller, every other character decoded.
inline int32_t ReadInputChar(html_input* input) {
  const int32_t c = ReadPlainInputChar(input);
  return c ? c : ReadDecodedInputChar(input);
}
void UngetInputChar(int32_t character, html_input* input);
// The next decoded character before tab, column and replacement handling.
int32_t ReadRawInputChar(html_input* input);

// Raw input whose character set neither the caller nor the page (so far)
// names: its bytes are the Notes character set, as a rich text item's are,
// and the walk reads them so. False for every other encoding.
bool ReadsHostCharacters(const html_input* input);
// Raw input whose named character set the walk reads as UTF-8 (UTF-8
// itself, or a name the platform does not know).
bool ReadsDeclaredUtf8(const html_input* input);
// The character set the lexer's text buffer holds: UTF-8, into which the
// parser decodes every encoding but raw; raw, the set the caller or the page
// names (UTF-8 for a name the platform does not know), else the Notes
// character set.
uint16_t LexerTextCharset(const html_lexer* lexer);

// The text of a text record of the rich-text source (0xFF85 and 0xFFE4 of a
// length other than 8, and 96): false for other records.
bool RecordTextSpan(const cdrecord_info* record, const uint8_t** start, const uint8_t** end);

// Character references in text and attribute values.
#include <cstring>
#include <string>

#include "html/parser/char_classes.h"
#include "html/parser/entities.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/lexer_reading.h"
#include "html/parser/memory.h"
#include "html/parser/messages.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"
#include "platform/charset.h"

namespace {

constexpr uint32_t kNoBreakSpace = 160;
constexpr size_t kMaxHostCharacterBytes = 6;

bool IsName(int32_t c) { return c >= 0 && c < 128 && IsNameChar(c); }

// Where the lexer writes a no-break space as a blank of its own: in
// preformatted text, which keeps its blanks anyway, and in raw text whose
// character set the caller or the page names, whose bytes the walk reads in
// that set. Raw text of no named set holds the Notes character set, where
// the no-break space is a character of its own; text of every other
// encoding is held in UTF-8, so a single-byte page keeps U+00A0 as a UTF-8
// one does: a character of the text, which the trimming of blanks at the
// edges of an element leaves alone.
bool NoBreakSpaceIsBlank(const html_input* input, int32_t mode) {
  return mode == kPreformatted || (input->encoding == kEncodingRaw && !ReadsHostCharacters(input));
}

// A blank that stands for a no-break space: always put, and marked so that
// the next white space does not swallow it.
void PutNoBreakBlank(html_lexer* lexer) {
  PutBufferByte(lexer, ' ');
  lexer->input->no_break = 1;
}

uint32_t EncodeUtf8(uint32_t code, char* out) {
  if (code < 0x800) {
    out[0] = char(0xC0 | (code >> 6));
    out[1] = char(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = char(0xE0 | (code >> 12));
    out[1] = char(0x80 | ((code >> 6) & 0x3F));
    out[2] = char(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | ((code >> 18) & 0x07));
  out[1] = char(0x80 | ((code >> 12) & 0x3F));
  out[2] = char(0x80 | ((code >> 6) & 0x3F));
  out[3] = char(0x80 | (code & 0x3F));
  return 4;
}

// A character of Unicode in the host character set (raw input); its low
// byte when the set has no such character.
void PutHostCharacter(html_lexer* lexer, uint32_t code) {
  if (code < 0x80) {
    PutBufferByte(lexer, uint8_t(code));
    return;
  }
  std::string host;
  if (code <= 0x10FFFF) {
    char utf8[4];
    host = plat::Utf8ToLmbcs(std::string_view(utf8, EncodeUtf8(code, utf8)));
  }
  if (host.empty() || host.size() > kMaxHostCharacterBytes || host == "?") {
    PutBufferByte(lexer, uint8_t(code & 0xFF));
    return;
  }
  for (char byte : host) PutBufferByte(lexer, uint8_t(byte));
}

// The resolved character in place of the reference.
void PutReferencedCharacter(html_lexer* lexer, uint32_t code, bool named_no_break, int32_t mode) {
  const html_input* input = lexer->input;
  if (named_no_break) {
    // "&nbsp;" (a no-break-flagged blank in the entity table) is the
    // no-break space: a blank of its own where the lexer writes that one
    // as a blank, else the character, as "&#160;" is.
    if (NoBreakSpaceIsBlank(input, mode)) {
      PutNoBreakBlank(lexer);
      return;
    }
    code = kNoBreakSpace;
  } else if (code == ' ') {
    PutNoBreakBlank(lexer);
    return;
  } else if (code == kNoBreakSpace && NoBreakSpaceIsBlank(input, mode)) {
    if (mode == kPreformatted || !lexer->after_blank) PutBufferByte(lexer, ' ');
    return;
  }
  // Raw text is read in the set the caller or the page names, else in the
  // Notes character set: the character goes in as that text holds it.
  if (ReadsDeclaredUtf8(input) && code >= 0x80) {
    char utf8[4];
    const uint32_t length = EncodeUtf8(code, utf8);
    for (uint32_t i = 0; i < length; ++i) PutBufferByte(lexer, uint8_t(utf8[i]));
    return;
  }
  if (input->encoding == kEncodingRaw) {
    PutHostCharacter(lexer, code);
    return;
  }
  PutBufferChar(lexer, code);
}

// A numeric reference to U+0080..U+009F names the character of that
// byte in windows-1252, as pages mean it and browsers read it (U+FFFD
// where that has none); one to a code point no text can carry names
// U+FFFD. Either way a printed page reads back the same.
uint32_t NumericReferenceCode(uint32_t code) {
  if (code >= 0x80 && code <= 0x9F) {
    const uint32_t mapped = Windows1252CodePoint(code);
    return mapped ? mapped : 0xFFFD;
  }
  return CarriableCodePoint(code);
}

// Where the reading of a reference stands. A numeric reference takes
// digits only (hexadecimal ones after "#x"), so the letters after one
// written without ";" stay text: "it&#8217s" reads "it’s".
enum class ReferenceReading { kFirst, kName, kNumberStart, kDecimal, kHexStart, kHex, kEnded };

ReferenceReading NextReading(ReferenceReading reading, int32_t c) {
  const bool digit = c >= '0' && c <= '9';
  const bool hex_digit = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  switch (reading) {
    case ReferenceReading::kFirst:
      if (c == '#') return ReferenceReading::kNumberStart;
      return IsName(c) ? ReferenceReading::kName : ReferenceReading::kEnded;
    case ReferenceReading::kName:
      return IsName(c) ? ReferenceReading::kName : ReferenceReading::kEnded;
    case ReferenceReading::kNumberStart:
      if (c == 'x') return ReferenceReading::kHexStart;
      return digit ? ReferenceReading::kDecimal : ReferenceReading::kEnded;
    case ReferenceReading::kDecimal:
      return digit ? ReferenceReading::kDecimal : ReferenceReading::kEnded;
    case ReferenceReading::kHexStart:
    case ReferenceReading::kHex:
      return hex_digit ? ReferenceReading::kHex : ReferenceReading::kEnded;
    case ReferenceReading::kEnded:
      break;
  }
  return ReferenceReading::kEnded;
}

}  // namespace

void ReadEntityReference(html_lexer* lexer, int32_t mode) {
  const uint32_t start = lexer->buffer_length - 1;  // at "&"
  bool semicolon = false;
  ReferenceReading reading = ReferenceReading::kFirst;
  for (;;) {
    const int32_t c = ReadLexChar(lexer);
    if (c == kEndOfInput) break;
    if (c == ';') {
      semicolon = true;
      break;
    }
    const ReferenceReading next = NextReading(reading, c);
    if (next == ReferenceReading::kEnded) {
      UngetLexChar(lexer, c);
      break;
    }
    reading = next;
    PutBufferByte(lexer, uint8_t(c));
  }
  const char* reference = lexer->text + start;
  uint32_t code = EntityCodeFromText(reference);
  if (reference[1] == '#' && code) code = NumericReferenceCode(code);
  if (code == 0) {
    // The text stays as written, with the ";" that ended it.
    ReportEntityProblem(lexer, lexer->buffer_length > start + 1 ? kUnknownEntity : kUnescapedAmpersand, reference);
    if (semicolon) PutBufferByte(lexer, ';');
    return;
  }
  if (!semicolon) ReportEntityProblem(lexer, kEntityWithoutSemicolon, reference);
  const bool named_no_break = code == ' ' && reference[1] != '#';
  lexer->buffer_length = start;
  lexer->text[start] = '\0';
  PutReferencedCharacter(lexer, code, named_no_break, mode);
  if (code == '&' && !g_parser_options.quote_ampersand) PutBufferString(lexer, "amp;");
}

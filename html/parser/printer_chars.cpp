// Characters on their way into the printer's line: references where the
// mode and the output encoding ask for them.
#include <cstdio>
#include <cstring>

#include "html/parser/char_classes.h"
#include "html/parser/entities.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/options.h"
#include "html/parser/output.h"
#include "html/parser/passes.h"
#include "html/parser/printer.h"

namespace {

void AddReference(const char* format, uint32_t c) {
  char text[24];
  std::snprintf(text, sizeof text, format, c);
  AddLineText(text);
}

// "&name;" unless numeric references are asked for or the character has
// no name; then "&#n;".
void AddNamedOrNumericReference(uint32_t c) {
  const char* name = g_parser_options.numeric_entities ? nullptr : EntityNameFromCode(c);
  if (name) {
    AddLineChar('&');
    AddLineText(name);
    AddLineChar(';');
    return;
  }
  AddReference("&#%u;", c);
}

// A tab or line end of a text that a reader would not give back as it
// stands: outside preformatted content white space folds into one blank;
// inside it a tab is expanded into blanks. Only a reference (or the
// builder) puts such a character into a text, so a reference gives it back.
bool NeedsWhiteSpaceReference(uint32_t c, int32_t mode) {
  if (!(mode & kPrintText) || (mode & (kPrintUnescaped | kPrintComment))) return false;
  if (c == '\t') return true;
  return c == '\n' && !(mode & kPrintPreformatted);
}

// A blank right after a blank printed as it stands: outside preformatted
// content a reader folds the two into one, so it goes out as a reference,
// which a reader keeps.
bool FoldsIntoBlankBefore(uint32_t c, bool after_blank, int32_t mode) {
  if (c != ' ' || !after_blank) return false;
  return (mode & kPrintText) && !(mode & (kPrintPreformatted | kPrintUnescaped | kPrintComment));
}

bool KeepsNoBreakSpace(int32_t mode, int32_t encoding) {
  return (mode & kPrintText) && (mode & kPrintPreformatted) && encoding == kEncodingUtf8;
}

// Whether the output encoding carries the character as itself: the bytes
// of a seven- or eight-bit output hold no more, and a character written
// there would lose its upper bits.
bool OutputCarries(int32_t encoding, uint32_t c) {
  if (encoding == kEncodingUtf8 || encoding == kEncodingRaw || encoding == kEncodingIso2022) return true;
  return c < (encoding == kEncodingLatin1 ? 256u : 128u);
}

int32_t InputEncoding(const html_lexer* lexer) {
  return lexer && lexer->input ? lexer->input->encoding : g_parser_options.char_encoding;
}

}  // namespace

void PrintChar(html_lexer* lexer, uint32_t c, int32_t mode) {
  const parser_options& o = g_parser_options;
  const int32_t encoding = o.char_encoding;
  const bool bytes_as_they_are = encoding == kEncodingRaw || encoding == kEncodingIso2022;
  if (!bytes_as_they_are) c = CarriableCodePoint(c);
  if (NeedsWhiteSpaceReference(c, mode)) return AddReference("&#%u;", c);
  if (c == ' ' && !(mode & (kPrintPreformatted | kPrintComment | kPrintAttributeValue))) {
    if (mode & kPrintNoWrap) {
      AddLineText(o.numeric_entities || o.input_xml ? "&#160;" : "&nbsp;");
      return;
    }
    g_printer.wrap_point = g_printer.length;
  }
  if (mode & kPrintComment) {
    // A comment holds no references, but its text keeps the character
    // better as a reference's text than as a byte of another encoding.
    if (!OutputCarries(encoding, c)) return AddReference("&#%u;", c);
    AddLineChar(c);
    return;
  }
  if (!(mode & kPrintUnescaped)) {
    if (c == '<') return AddLineText("&lt;");
    if (c == '>') return AddLineText("&gt;");
    if (c == '&' && o.quote_ampersand) return AddLineText("&amp;");
    if (c == '"' && o.quote_marks) return AddLineText("&quot;");
    if (c == '\'' && o.quote_marks) return AddLineText("&#39;");
    if (c == 160 && encoding != kEncodingRaw) {
      // A reader takes a no-break space referenced in preformatted text as
      // a blank: one that the output can carry goes out as it is.
      if (KeepsNoBreakSpace(mode, encoding)) return AddLineChar(c);
      if (o.numeric_entities) return AddLineText("&#160;");
      if (o.quote_nbsp) return AddLineText("&nbsp;");
      return AddLineChar(c);
    }
  }
  if (bytes_as_they_are) return AddLineChar(c);
  if (c == 160 && InputEncoding(lexer) < kEncodingUtf8) return AddLineChar(' ');
  if (o.clean) {
    if (c == 0x2013 || c == 0x2014) c = '-';
    else if (c >= 0x2018 && c <= 0x201A) c = '\'';
    else if (c >= 0x201C && c <= 0x201E) c = '"';
  }
  if (encoding == kEncodingLatin1) {
    if (c > 255) return AddNamedOrNumericReference(c);
    if (c >= 127 && c <= 159) return AddReference("&#%u;", c);
    return AddLineChar(c);
  }
  if (encoding == kEncodingUtf8) return AddLineChar(c);
  if (o.input_xml) {
    if (c > 127 && encoding == kEncodingAscii) return AddReference("&#%u;", c);
    return AddLineChar(c);
  }
  if (c > 126 || (c < 32 && c != '\t')) return AddNamedOrNumericReference(c);
  AddLineChar(c);
}

bool PrintValueChar(html_lexer* lexer, uint32_t c, int32_t mode, bool after_blank) {
  if (c < 128 && IsBlankChar(int(c)) && (c != ' ' || after_blank)) {
    AddReference("&#%u;", c);
    return false;
  }
  PrintChar(lexer, c, mode);
  return c == ' ';
}

void PrintTextRange(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, uint32_t start, uint32_t end) {
  if (!lexer || !lexer->text || end > lexer->buffer_length) return;
  const auto* text = reinterpret_cast<const uint8_t*>(lexer->text);
  bool after_blank = false;
  for (uint32_t at = start; at < end;) {
    BreakLineIfPastWrap(out, indent);
    uint32_t c = text[at];
    uint32_t length = 1;
    if (c > 127) length += DecodeUtf8Char(text + at, text + end, &c);
    at += length;
    if (FoldsIntoBlankBefore(c, after_blank, mode)) {
      AddReference("&#%u;", c);
      after_blank = false;
      continue;
    }
    after_blank = c == ' ';
    if (c == '\n' && !NeedsWhiteSpaceReference(c, mode)) {
      EndOutputLine(out, indent);
      // Indentation there would be content: of preformatted text, or of
      // a comment, CDATA section or marked section.
      if (mode & (kPrintPreformatted | kPrintComment)) g_printer.unindented = true;
    } else {
      PrintChar(lexer, c, mode);
    }
  }
}

void PrintInsertText(html_output* out, html_lexer* lexer) {
  const auto* text = reinterpret_cast<const uint8_t*>(out->insert_text);
  if (!text) return;
  const uint8_t* end = text + std::strlen(out->insert_text);
  for (const uint8_t* at = text; at < end;) {
    uint32_t c = *at;
    uint32_t length = 1;
    if (c > 127) length += DecodeUtf8Char(at, end, &c);
    at += length;
    if (c == '\r') continue;  // a line end is the output's own
    if (c == '\n') EndOutputLine(out, 0);
    else PrintChar(lexer, c, kPrintUnescaped);
  }
}

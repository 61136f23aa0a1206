// The content of script, style and server elements: text up to the
// element's own end tag, wherever it stands: a "<!--" in the text does not
// hide it, since a page whose script opened a comment would otherwise lose
// everything after it. And the text of textareas and titles, where markup
// is text too but character references are read.
#include <cstring>

#include <initializer_list>

#include "html/parser/attributes.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/lexer_reading.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/strings.h"

namespace {

// No attributes, or a language or type that names JavaScript.
bool HasJavaScriptLanguage(const html_node* element) {
  if (!element->attributes) return true;
  for (const char* name : {"language", "type"}) {
    const html_attribute* attribute = GetNodeAttribute(element, name);
    if (attribute && attribute->value && HtmlStrCaseContains(attribute->value, "javascript")) return true;
  }
  return false;
}

bool EndsTagName(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '/'; }

bool BufferEndsWith(const html_lexer* lexer, const char* tail) {
  const uint32_t n = uint32_t(std::strlen(tail));
  return lexer->buffer_length >= lexer->token_start + n &&
         std::memcmp(lexer->text + lexer->buffer_length - n, tail, n) == 0;
}

// The end tag read since `name_start` names the element: its name ends at
// white space or "/", so "</script >" ends a script as "</script>" does.
bool NamesElement(const html_lexer* lexer, uint32_t name_start, const html_node* element) {
  uint32_t length = 0;
  while (name_start + length < lexer->buffer_length && !EndsTagName(lexer->text[name_start + length])) ++length;
  return element->element && length == HtmlStrLen(element->element) &&
         HtmlStrNCaseCmp(lexer->text + name_start, element->element, int32_t(length)) == 0;
}

// Puts a backslash before the "/" at `slash`.
void EscapeSlash(html_lexer* lexer, uint32_t slash) {
  PutBufferByte(lexer, 0);
  std::memmove(lexer->text + slash + 1, lexer->text + slash, lexer->buffer_length - 1 - slash);
  lexer->text[slash] = '\\';
}

}  // namespace

html_node* ReadRawElementText(html_lexer* lexer, html_node* element) {
  lexer->line = lexer->input->line;
  lexer->column = lexer->input->column;
  lexer->after_blank = 0;
  lexer->token_start = lexer->token_end = lexer->buffer_length;
  bool in_comment = false;
  bool end_tag_seen = false;
  int64_t name_start = -1;  // after "</" outside comments
  const bool javascript = HasJavaScriptLanguage(element);
  int32_t c;
  while ((c = ReadLexChar(lexer)) != kEndOfInput) {
    if (c == '\r') {
      const int32_t next = ReadLexChar(lexer);
      if (next != '\n') UngetLexChar(lexer, next);
      c = '\n';
    }
    if (c == '>' && name_start >= 0) {
      if (NamesElement(lexer, uint32_t(name_start), element)) {
        lexer->buffer_length = uint32_t(name_start) - 2;
        lexer->text[lexer->buffer_length] = '\0';
        lexer->token_end = lexer->buffer_length;
        return lexer->token_end > lexer->token_start ? NewTextNode(lexer) : nullptr;
      }
      if (!in_comment) {
        ReportElementProblem(lexer, nullptr, nullptr, kBadCDataContent);
        if (javascript) EscapeSlash(lexer, uint32_t(name_start) - 1);
      }
      name_start = -1;
    }
    PutBufferChar(lexer, uint32_t(c));
    lexer->token_end = lexer->buffer_length;
    if (in_comment) {
      // The element's own end tag ends it even inside a comment; other end
      // tags there are left alone.
      if (c == '>' && BufferEndsWith(lexer, "-->")) in_comment = false;
      else if (c == '/' && BufferEndsWith(lexer, "</")) name_start = lexer->buffer_length;
      continue;
    }
    if (c == '/' && BufferEndsWith(lexer, "</")) {
      if (end_tag_seen) ReportElementProblem(lexer, nullptr, nullptr, kBadCDataContent);
      end_tag_seen = true;
      name_start = lexer->buffer_length;
    } else if (c == '<') {
      // No end tag holds a "<": the "</" before it began none, and a
      // ">" after it ends no end tag of it.
      name_start = -1;
    } else if (c == '-' && BufferEndsWith(lexer, "<!--")) {
      in_comment = true;
      name_start = -1;
    }
  }
  ReportElementProblem(lexer, element, nullptr, kMissingEndTag);
  return lexer->token_end > lexer->token_start ? NewTextNode(lexer) : nullptr;
}

namespace {

// White space in text whose runs fold to one blank, as the lexer's mixed
// content has it: a line end is a blank, a blank after a blank goes.
void FoldLastWhite(html_lexer* lexer) {
  if (lexer->after_blank) {
    --lexer->buffer_length;
    lexer->text[lexer->buffer_length] = '\0';
    return;
  }
  lexer->text[lexer->buffer_length - 1] = ' ';
  lexer->after_blank = 1;
}

}  // namespace

html_node* ReadEscapableElementText(html_lexer* lexer, html_node* element, int32_t mode, bool* closed) {
  lexer->line = lexer->input->line;
  lexer->column = lexer->input->column;
  lexer->after_blank = 0;
  lexer->token_start = lexer->token_end = lexer->buffer_length;
  *closed = false;
  int64_t name_start = -1;  // after "</"
  int32_t c;
  while ((c = ReadLexChar(lexer)) != kEndOfInput) {
    if (c == '\r') {
      const int32_t next = ReadLexChar(lexer);
      if (next != '\n') UngetLexChar(lexer, next);
      c = '\n';
    }
    if (c == '>' && name_start >= 0) {
      if (NamesElement(lexer, uint32_t(name_start), element)) {
        lexer->buffer_length = uint32_t(name_start) - 2;
        lexer->text[lexer->buffer_length] = '\0';
        lexer->token_end = lexer->buffer_length;
        *closed = true;
        return lexer->token_end > lexer->token_start ? NewTextNode(lexer) : nullptr;
      }
      name_start = -1;
    }
    PutBufferChar(lexer, uint32_t(c));
    if (c == '/' && BufferEndsWith(lexer, "</")) {
      name_start = lexer->buffer_length;
    } else if (c == '&') {
      ReadEntityReference(lexer, mode);
      lexer->after_blank = 0;
    } else if ((c == ' ' || c == '\n') && mode != kPreformatted) {
      FoldLastWhite(lexer);
    } else {
      lexer->after_blank = 0;
    }
    lexer->token_end = lexer->buffer_length;
  }
  ReportElementProblem(lexer, element, nullptr, kMissingEndTag);
  return lexer->token_end > lexer->token_start ? NewTextNode(lexer) : nullptr;
}

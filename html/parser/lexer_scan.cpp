// Reading tokens: the states of the scanner from text to markup and back.
#include <cassert>
#include <cstring>

#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/doctype.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/lexer_reading.h"
#include "html/parser/memory.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/runtime.h"
#include "html/parser/tags.h"

namespace {

constexpr uint32_t kRedeliveryAllowance = 64;

// One call of the scanner: the mode it reads in and what it noted.
struct scan {
  html_lexer* lexer;
  int32_t mode;
  int32_t call_mode;        // the mode the token was asked for
  bool first_white = true;  // no white space put yet in this call
  uint32_t less_than_at = 0;  // where the "<" of state 1 stands in the buffer
};

bool IsLetter(int32_t c) { return c >= 0 && c < 128 && IsLetterChar(c); }
bool IsWhite(int32_t c) { return c >= 0 && c < 128 && IsBlankChar(c); }

// The input's character with CR and CR LF made LF.
int32_t ReadNormalised(html_lexer* lexer) {
  int32_t c = ReadLexChar(lexer);
  if (c != '\r') return c;
  const int32_t next = ReadLexChar(lexer);
  if (next != '\n') UngetLexChar(lexer, next);
  return '\n';
}

bool HasPendingText(const html_lexer* lexer) { return lexer->token_end > lexer->token_start; }

html_node* PendingText(html_lexer* lexer) { return NewTextNode(lexer); }

// Text before markup: its range ends where the markup began.
void EndTextAt(html_lexer* lexer, uint32_t at) {
  lexer->buffer_length = at;
  lexer->text[at] = '\0';
  lexer->token_end = at;
}

// White space of text in modes 1 to 3, before the state machine: answers
// true when the character was dealt with here.
bool TakeTextWhiteSpace(scan& s, int32_t c) {
  html_lexer* lexer = s.lexer;
  html_input* input = lexer->input;
  if ((s.mode == kMixedContent || s.mode == kRawText) && lexer->pending_space) {
    PutBufferByte(lexer, ' ');
    lexer->after_blank = 1;
    lexer->pending_space = 0;
    input->no_break = 0;
    s.first_white = false;
    return c == '\n';  // a line end is never text outside preformatted content
  }
  if (c != ' ' && !(c == '\n' && s.mode != kPreformatted)) return false;
  const bool put = (s.first_white && s.mode != kPreformatted) || input->no_break ||
                   (s.mode == kMixedContent && !lexer->after_blank);
  if (put) {
    PutBufferByte(lexer, ' ');
    lexer->after_blank = 1;
    lexer->pending_space = 0;
    input->no_break = 0;
    s.first_white = false;
    return true;
  }
  if (s.mode == kPreformatted && s.first_white) {
    lexer->pending_space = 0;
    input->no_break = 0;
    s.first_white = false;
  }
  // A line end that put no blank is not text either (mixed content would
  // fold it away; raw text keeps its blanks, but not line ends).
  return c == '\n' && s.mode != kPreformatted;
}

// State 0: the character is in the buffer. Answers true when "<" began markup.
void ScanText(scan& s, int32_t c) {
  html_lexer* lexer = s.lexer;
  const bool white = IsWhite(c);
  if (s.mode == kIgnoreWhitespace && white && lexer->buffer_length == lexer->token_start + 1) {
    --lexer->buffer_length;
    lexer->text[lexer->buffer_length] = '\0';
    lexer->after_blank = 0;
    lexer->line = lexer->input->line;
    lexer->column = lexer->input->column;
    return;
  }
  if (c == '<') {
    s.less_than_at = lexer->buffer_length - 1;
    lexer->state = kLexAfterLessThan;
    return;
  }
  if (!white) {
    if (c == '&' && s.mode != kRawText) ReadEntityReference(lexer, s.mode);
    if (s.mode == kIgnoreWhitespace) {
      // Text where white space is skipped: so is a blank carried out of an
      // inline element before it, which would otherwise go after this
      // character, inside the text.
      s.mode = kMixedContent;
      lexer->pending_space = 0;
    }
    lexer->after_blank = 0;
    return;
  }
  const bool keeps_runs = s.mode == kPreformatted || s.mode == kRawText;
  if (!lexer->after_blank) {
    lexer->after_blank = 1;
    if (!keeps_runs && c != ' ') ReplaceLastBufferChar(lexer, ' ');
  } else if (!keeps_runs) {
    --lexer->buffer_length;
    lexer->text[lexer->buffer_length] = '\0';
  }
}

// A character of text that stands for itself in every mode: printable
// ASCII but the blank, "<" and "&".
bool IsPlainTextChar(uint8_t c) { return c > ' ' && c < 127 && c != '<' && c != '&'; }

// A blank or line end of mixed content: put unless it follows one.
void FoldTextBlank(scan& s) {
  html_lexer* lexer = s.lexer;
  if (!s.first_white && lexer->after_blank) return;
  PutBufferByte(lexer, ' ');
  lexer->after_blank = 1;
  s.first_white = false;
}

// A run of text taken at once from a text in memory, as the loop of
// ScanToken takes it one character at a time: plain characters, and in
// mixed content blanks and line ends. Stops at the first character that
// needs more (markup, a reference, a tab, a carriage return, non-ASCII).
void TakePlainTextRun(scan& s) {
  html_lexer* lexer = s.lexer;
  if (lexer->pending_space && s.mode != kPreformatted) return;  // the loop puts that blank first
  for (;;) {
    const plain_input ahead = PlainInputAhead(lexer);
    const uint8_t* at = ahead.at;
    for (; at < ahead.end; ++at) {
      const uint8_t c = *at;
      if (IsPlainTextChar(c)) {
        PutBufferByte(lexer, c);
        lexer->after_blank = 0;
        if (s.mode == kIgnoreWhitespace) s.mode = kMixedContent;
      } else if (c == ' ' && s.mode == kMixedContent) {
        FoldTextBlank(s);
      } else {
        break;
      }
    }
    TakePlainInput(lexer, uint32_t(at - ahead.at));
    if (at == ahead.end || *at != '\n' || s.mode != kMixedContent) return;
    ReadLexChar(lexer);  // the line end, through the reader that counts lines
    FoldTextBlank(s);
  }
}

// Skips what follows "<!" up to and with the next ">" (`c` is the first
// character of it).
void SkipToGreaterThan(html_lexer* lexer, int32_t c) {
  while (c != '>') {
    if (c == kEndOfInput) return;
    c = ReadLexChar(lexer);
  }
}

// After "<!D": skips the rest of the word and the blanks after it.
void SkipDoctypeKeyword(html_lexer* lexer) {
  int32_t c = ReadLexChar(lexer);
  while (c != kEndOfInput && c != '>' && !IsWhite(c)) c = ReadLexChar(lexer);
  while (c != kEndOfInput && c != '>' && IsWhite(c)) c = ReadLexChar(lexer);
  UngetLexChar(lexer, c);
}

// Markup begins: "<" and what followed it are taken out of the buffer (the
// `cut` bytes at its end); text read before is returned first.
html_node* BeginMarkup(html_lexer* lexer, uint32_t cut, int32_t state) {
  lexer->buffer_length -= cut;
  lexer->text[lexer->buffer_length] = '\0';
  lexer->token_end = lexer->buffer_length;
  lexer->state = state;
  if (HasPendingText(lexer)) return PendingText(lexer);
  lexer->token_start = lexer->buffer_length;
  return nullptr;
}

// State 1; `c` (after "<") is in the buffer. Sets *token when one is
// complete.
void ScanAfterLessThan(scan& s, int32_t c, html_node** token) {
  html_lexer* lexer = s.lexer;
  if (c == '/') {
    const int32_t next = ReadLexChar(lexer);
    if (next == kEndOfInput) return;
    PutBufferChar(lexer, uint32_t(next));
    if (IsLetter(next)) {
      lexer->buffer_length -= 3;
      lexer->text[lexer->buffer_length] = '\0';
      lexer->token_end = lexer->buffer_length;
      UngetLexChar(lexer, next);
      lexer->state = kLexEndTag;
      if (!HasPendingText(lexer)) return;
      if (s.call_mode == kIgnoreWhitespace && lexer->text[lexer->buffer_length - 1] == ' ')
        EndTextAt(lexer, lexer->buffer_length - 1);
      // A text that was only that blank is no text.
      if (HasPendingText(lexer)) *token = PendingText(lexer);
      return;
    }
    lexer->state = kLexText;
    lexer->after_blank = 0;
    if (IsWhite(next)) {  // folded as any white space in text
      ScanText(s, next);
      s.first_white = false;
    }
    return;
  }
  if (s.mode == kRawText) {
    lexer->state = kLexText;
    lexer->after_blank = 0;
    return;
  }
  if (c == '!') {
    int32_t next = ReadLexChar(lexer);
    if (next == '-') {
      next = ReadLexChar(lexer);
      if (next == '-') {
        *token = BeginMarkup(lexer, 2, kLexComment);
        return;
      }
      ReportElementProblem(lexer, nullptr, nullptr, kMalformedComment);
    } else if (next == 'd' || next == 'D') {
      s.mode = kIgnoreWhitespace;
      SkipDoctypeKeyword(lexer);
      *token = BeginMarkup(lexer, 2, kLexDoctype);
      return;
    } else if (next == '[') {
      *token = BeginMarkup(lexer, 2, kLexMarkedSection);
      return;
    }
    SkipToGreaterThan(lexer, next);
    lexer->buffer_length -= 2;
    lexer->text[lexer->buffer_length] = '\0';
    lexer->state = kLexText;
    return;
  }
  if (c == '?' || c == '%' || c == '#') {
    *token = BeginMarkup(lexer, 2, c == '?' ? kLexProcessingInstruction : c == '%' ? kLexAsp : kLexJste);
    return;
  }
  if (IsLetter(c)) {
    UngetLexChar(lexer, c);
    *token = BeginMarkup(lexer, 2, kLexStartTag);
    return;
  }
  // Text after all: white space after the "<" folds as any in text does.
  lexer->state = kLexText;
  lexer->after_blank = 0;
  if (IsWhite(c)) {
    ScanText(s, c);
    s.first_white = false;
  }
}

// The token ends: its last `cut` bytes (its closing characters) leave the
// buffer, and the scanner is back in text.
html_node* EndMarkupToken(html_lexer* lexer, uint32_t cut, html_node* (*make)(html_lexer*)) {
  lexer->buffer_length -= cut;
  lexer->text[lexer->buffer_length] = '\0';
  lexer->token_end = lexer->buffer_length;
  lexer->state = kLexText;
  lexer->after_blank = 0;
  return make(lexer);
}

html_node* ScanEndTag(html_lexer* lexer) {
  lexer->token_start = lexer->buffer_length - 1;
  int32_t c = ReadTagName(lexer);
  html_node* node = NewTagNode(lexer, CloseTag);
  lexer->buffer_length = lexer->token_end = lexer->token_start;
  lexer->text[lexer->buffer_length] = '\0';
  while (c != '>' && c != kEndOfInput) c = ReadLexChar(lexer);
  if (c == kEndOfInput) {
    DestroyNodeList(node);
    return nullptr;
  }
  lexer->state = kLexText;
  lexer->after_blank = 0;
  return node;
}

// After a container start tag or br: one line end is not content.
void SkipLineEndAfterTag(html_lexer* lexer, html_node* node) {
  const int32_t c = ReadLexChar(lexer);
  if (c == '\n' || c == '\f') {
    lexer->line_end_skipped = node;
    return;
  }
  if (c == '\r') {
    const int32_t next = ReadLexChar(lexer);
    if (next != '\n' && next != ' ') UngetLexChar(lexer, next);
    lexer->line_end_skipped = node;
    return;
  }
  UngetLexChar(lexer, c);
}

void CheckStartTag(html_lexer* lexer, html_node* node) {
  if (!node->tag) {
    ReportElementProblem(lexer, nullptr, node, kUnknownElement);
    return;
  }
  if (g_parser_options.input_xml) return;
  lexer->versions &= node->tag->versions;
  if ((node->tag == g_tags.nobr || node->tag == g_tags.wbr) && !g_parser_options.clean)
    ReportElementProblem(lexer, nullptr, node, kProprietaryElement);
  CheckElementAttributes(lexer, node);
}

html_node* ScanStartTag(html_lexer* lexer) {
  lexer->token_start = lexer->buffer_length - 1;
  const int32_t c = ReadTagName(lexer);
  html_node* node = NewTagNode(lexer, StartTag);
  html_node* blocks_before = lexer->attribute_blocks;
  if (c != '>') {
    if (c == '/') UngetLexChar(lexer, c);
    bool self_closing = false;
    ReadAttributeList(lexer, node, &self_closing);
    if (self_closing) node->type = SelfClosingTag;
  }
  KeepAttributeBlocks(lexer, lexer->token_start, blocks_before);
  lexer->token_end = lexer->token_start = lexer->buffer_length;
  if (IsContainerStartTag(node) || node->tag == g_tags.br) SkipLineEndAfterTag(lexer, node);
  lexer->state = kLexText;
  lexer->after_blank = 0;
  CheckStartTag(lexer, node);
  NoteCharsetDeclaration(lexer, node);
  return node;
}

// After "--", a "!" read: "--!>" ends the comment as browsers end it (a
// malformed end, reported), rather than taking the rest of the page into it.
bool BangEndsComment(html_lexer* lexer) {
  const int32_t next = ReadLexChar(lexer);
  if (next == '>') return true;
  UngetLexChar(lexer, next);
  return false;
}

// The ">" that ends a comment is read: the comment's text is complete. A
// line end right after it belongs to the comment.
html_node* EndComment(html_lexer* lexer, int32_t bad) {
  if (bad) ReportElementProblem(lexer, nullptr, nullptr, kMalformedComment);
  lexer->token_end = lexer->buffer_length;
  lexer->state = kLexText;
  lexer->after_blank = 0;
  html_node* node = NewCommentNode(lexer);
  int32_t next = ReadLexChar(lexer);
  if (next == '\r') {
    node->line_break = 1;
    next = ReadLexChar(lexer);
    if (next != '\n') UngetLexChar(lexer, next);
  } else if (next == '\n') {
    node->line_break = 1;
  } else {
    UngetLexChar(lexer, next);
  }
  return node;
}

// "<!-->" and "<!--->": the hyphens of the opening mark end the comment at
// once, as an HTML reader ends it (a malformed end). `c`, the first
// character after the mark, is in the buffer; the comment's text becomes
// the pair of hyphens that closes it.
bool EndsAtOpeningMark(html_lexer* lexer, int32_t c) {
  if (lexer->buffer_length != lexer->token_start + 1) return false;
  if (c == '-') {
    const int32_t next = ReadLexChar(lexer);
    if (next != '>') {
      UngetLexChar(lexer, next);
      return false;
    }
  } else if (c != '>') {
    return false;
  }
  lexer->text[lexer->token_start] = '-';
  PutBufferByte(lexer, '-');
  return true;
}

// State 4: the character is in the buffer.
html_node* ScanComment(html_lexer* lexer, int32_t c, int32_t* bad) {
  if (EndsAtOpeningMark(lexer, c)) return EndComment(lexer, ++*bad);
  if (c != '-') return nullptr;
  c = ReadLexChar(lexer);
  if (c == kEndOfInput) return nullptr;
  PutBufferChar(lexer, uint32_t(c));
  if (c != '-') return nullptr;
  for (;;) {
    c = ReadLexChar(lexer);
    if (c == '!' && BangEndsComment(lexer)) {
      ++*bad;
      c = '>';
    }
    if (c == '>') return EndComment(lexer, *bad);
    if (c == kEndOfInput) return nullptr;
    if (!*bad) {
      lexer->line = lexer->input->line;
      lexer->column = lexer->input->column > 3 ? lexer->input->column - 3 : 1;
    }
    ++*bad;
    if (g_parser_options.fix_bad_comments) lexer->text[lexer->buffer_length - 2] = '=';
    // The pair's second hyphen: the character may take several bytes.
    const uint32_t second_hyphen = lexer->buffer_length - 1;
    PutBufferChar(lexer, uint32_t(c));
    if (c == '-') continue;
    lexer->text[second_hyphen] = '=';
    return nullptr;
  }
}

html_node* ScanDoctype(html_lexer* lexer, int32_t c) {
  if (c == '\n') {
    c = ' ';
    ReplaceLastBufferChar(lexer, ' ');
  }
  if (IsWhite(c)) {
    if (lexer->after_blank) {
      --lexer->buffer_length;
      lexer->text[lexer->buffer_length] = '\0';
    }
    lexer->after_blank = 1;
    return nullptr;
  }
  lexer->after_blank = 0;
  if (c != '>') return nullptr;
  html_node* node = EndMarkupToken(lexer, 1, NewDoctypeNode);
  lexer->doctype_version = VersionFromDoctype(lexer, node);
  return node;
}

html_node* ScanProcessingInstruction(html_lexer* lexer, int32_t c) {
  if (lexer->buffer_length - lexer->token_start == 3 && std::memcmp(lexer->text + lexer->token_start, "php", 3) == 0) {
    lexer->state = kLexPhp;
    return nullptr;
  }
  if (g_parser_options.assume_xml_procins) {
    if (c != '?') return nullptr;
    c = ReadLexChar(lexer);
    if (c == kEndOfInput) {
      ReportElementProblem(lexer, nullptr, nullptr, kUnexpectedEndOfFile);
      return nullptr;
    }
    if (c != '>') {
      // Read again: a "?" may be the one before the ">".
      UngetLexChar(lexer, c);
      return nullptr;
    }
    PutBufferChar(lexer, uint32_t(c));
  }
  if (c != '>') return nullptr;
  return EndMarkupToken(lexer, 1, NewProcInsNode);
}

html_node* ScanSection(html_lexer* lexer, int32_t c) {
  if (c == '[' && lexer->buffer_length == lexer->token_start + 6 &&
      std::memcmp(lexer->text + lexer->token_start, "CDATA[", 6) == 0) {
    lexer->state = kLexCData;
    lexer->buffer_length -= 6;
    lexer->text[lexer->buffer_length] = '\0';
    return nullptr;
  }
  if (c != ']') return nullptr;
  c = ReadLexChar(lexer);
  if (c != '>') {
    UngetLexChar(lexer, c);
    return nullptr;
  }
  return EndMarkupToken(lexer, 1, NewSectionNode);
}

// State 8: "]]>" ends the section; in a longer run of brackets only the
// last two belong to the end.
html_node* ScanCData(html_lexer* lexer, int32_t c) {
  if (c != ']') return nullptr;
  c = ReadLexChar(lexer);
  if (c != ']') {
    UngetLexChar(lexer, c);
    return nullptr;
  }
  for (;;) {
    c = ReadLexChar(lexer);
    if (c == '>') return EndMarkupToken(lexer, 1, NewCDataNode);
    PutBufferByte(lexer, ']');
    if (c != ']') {
      UngetLexChar(lexer, c);
      return nullptr;
    }
  }
}

// States 10 to 12: the block ends at `closer` followed by ">".
html_node* ScanServerBlock(html_lexer* lexer, int32_t c, int32_t closer) {
  if (c != closer) return nullptr;
  c = ReadLexChar(lexer);
  if (c != '>') {
    UngetLexChar(lexer, c);
    return nullptr;
  }
  if (lexer->state == kLexAsp) return EndMarkupToken(lexer, 1, NewAspNode);
  if (lexer->state == kLexJste) return EndMarkupToken(lexer, 1, NewJsteNode);
  return EndMarkupToken(lexer, 1, NewPhpNode);
}

// The input ended in the middle of a token.
html_node* ScanEndOfInput(scan& s) {
  html_lexer* lexer = s.lexer;
  if (lexer->state == kLexAfterLessThan) {
    // The unfinished markup goes; the text read before its "<" stays.
    EndTextAt(lexer, s.less_than_at);
    lexer->state = kLexText;
  }
  if (lexer->state == kLexText) {
    lexer->token_end = lexer->buffer_length;
    if (!HasPendingText(lexer)) return nullptr;
    // Preformatted text keeps its last blanks: the printed end tag gives
    // them back as they are.
    if (s.mode != kPreformatted && lexer->text[lexer->buffer_length - 1] == ' ')
      EndTextAt(lexer, lexer->buffer_length - 1);
    return HasPendingText(lexer) ? PendingText(lexer) : nullptr;
  }
  if (lexer->state == kLexComment) {
    ReportElementProblem(lexer, nullptr, nullptr, kMalformedComment);
    lexer->token_end = lexer->buffer_length;
    lexer->state = kLexText;
    return NewCommentNode(lexer);
  }
  return nullptr;
}

html_node* ScanToken(html_lexer* lexer, int32_t mode) {
  scan s{lexer, mode, mode};
  lexer->line = lexer->input->line;
  lexer->column = lexer->input->column;
  lexer->after_blank = 0;
  lexer->token_start = lexer->token_end = lexer->buffer_length;
  lexer->line_end_skipped = nullptr;
  int32_t bad_comment = 0;
  for (;;) {
    if (lexer->state == kLexText) TakePlainTextRun(s);
    const int32_t c = ReadNormalised(lexer);
    if (c == kEndOfInput) return ScanEndOfInput(s);
    if (lexer->state == kLexText && s.mode != kIgnoreWhitespace && TakeTextWhiteSpace(s, c)) continue;
    PutBufferChar(lexer, uint32_t(c));
    html_node* token = nullptr;
    switch (lexer->state) {
      case kLexText: ScanText(s, c); break;
      case kLexAfterLessThan: ScanAfterLessThan(s, c, &token); break;
      case kLexEndTag: return ScanEndTag(lexer);
      case kLexStartTag: return ScanStartTag(lexer);
      case kLexComment: token = ScanComment(lexer, c, &bad_comment); break;
      case kLexDoctype: token = ScanDoctype(lexer, c); break;
      case kLexProcessingInstruction: token = ScanProcessingInstruction(lexer, c); break;
      case kLexCData: token = ScanCData(lexer, c); break;
      case kLexMarkedSection: token = ScanSection(lexer, c); break;
      case kLexAsp: token = ScanServerBlock(lexer, c, '%'); break;
      case kLexJste: token = ScanServerBlock(lexer, c, '#'); break;
      case kLexPhp: token = ScanServerBlock(lexer, c, '?'); break;
      default: lexer->state = kLexText; break;
    }
    if (token) return token;
  }
}

}  // namespace

int32_t ReadLexChar(html_lexer* lexer) {
  if (lexer->held_count > 0) return lexer->held_characters[--lexer->held_count];
  const int32_t c = ReadInputChar(lexer->input);
  if (c != kEndOfInput) ++lexer->characters_read;
  return c;
}

void UngetLexChar(html_lexer* lexer, int32_t character) {
  if (character == kEndOfInput) return;
  if (lexer->held_count == 0 && !lexer->input->pushed_back) {
    UngetInputChar(character, lexer->input);
    --lexer->characters_read;
    return;
  }
  if (lexer->held_count < 2) lexer->held_characters[lexer->held_count++] = character;
}

plain_input PlainInputAhead(const html_lexer* lexer) {
  const html_input* input = lexer->input;
  if (lexer->held_count || !PlainInputReady(input)) return {nullptr, nullptr};
  return {input->text + input->position, input->text + input->length};
}

void TakePlainInput(html_lexer* lexer, uint32_t count) {
  if (count == 0) return;
  html_input* input = lexer->input;
  assert(!lexer->held_count && PlainInputReady(input) && count <= input->length - input->position);
  input->position += count;
  input->no_break = 0;
  input->previous_column = input->column + int32_t(count) - 1;
  input->column += int32_t(count);
  lexer->characters_read += count;
}

int InputExhausted(html_lexer* lexer) {
  if (lexer->held_count > 0) return 0;
  const plain_input ahead = PlainInputAhead(lexer);
  if (ahead.at < ahead.end && *ahead.at >= ' ' && *ahead.at < 127) return 0;  // read as itself
  const int32_t c = ReadLexChar(lexer);
  if (c == kEndOfInput) return 1;
  UngetLexChar(lexer, c);
  return 0;
}

html_node* ReadNextToken(html_lexer* lexer, int32_t mode) {
  if (lexer->pushed_back) {
    lexer->pushed_back = 0;
    // Closing many elements hands one token up through each of them (and
    // into a few implied ones); more than that means the builders hand it
    // round in a circle.
    if (++lexer->redeliveries > 2 * uint64_t(lexer->depth_at_delivery) + kRedeliveryAllowance)
      HtmlFatalError(kBuilderCircleMessage);
    html_node* token = lexer->token;
    if (!token || token->type != TextNode || !InlineReplayArmed(lexer)) return token;
    if (!lexer->replay_node) lexer->replay_node = token;
    else if (lexer->replay_node != token) return token;
  }
  lexer->redeliveries = 0;
  lexer->depth_at_delivery = lexer->build_depth;
  lexer->replayed_copy = nullptr;
  if (InlineReplayArmed(lexer)) {
    if (html_node* node = NextReplayedInlineTag(lexer)) return lexer->token = node;
  }
  return lexer->token = ScanToken(lexer, mode);
}

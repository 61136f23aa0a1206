// Start and end tags, attributes, and the nodes that are not elements.
#include <algorithm>
#include <cstring>

#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/frame_stack.h"
#include "html/parser/lexer.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/output.h"
#include "html/parser/passes.h"
#include "html/parser/printer.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"

namespace {

void AddName(const char* name, bool upper) {
  for (const char* p = name ? name : ""; *p; ++p) AddLineChar(uint32_t(ConvertLetterCase(static_cast<uint8_t>(*p), upper)));
}

bool IsXmlOutput() { return g_parser_options.output_xml != 0; }

bool EndsWithQuestionMark(const html_lexer* lexer, const html_node* node) {
  return node->end > node->start && lexer && lexer->text[node->end - 1] == '?';
}

// Runs `print` with the wrap option set so that nothing breaks, neither
// while it prints nor later at a blank it printed.
template <typename Print>
void WithoutWrapping(bool never, Print&& print) {
  const int32_t wrap = g_parser_options.wrap;
  const uint32_t start = g_printer.length;
  if (never) g_parser_options.wrap = kWrapNever;
  print();
  g_parser_options.wrap = wrap;
  if (never && g_printer.wrap_point > start) g_printer.wrap_point = 0;
}

// A server block's text: unescaped when its wrap option is set, else as
// in a comment. It is read back as it stands: a line broken at one of its
// blanks, or indented after one of its line ends, would change the code at
// every print, so it is neither.
void PrintServerBlock(html_output* out, int32_t indent, html_lexer* lexer, html_node* node, const char* open,
                      const char* close, bool option) {
  WithoutWrapping(true, [&] {
    AddLineText(open);
    PrintTextRange(out, option ? kPrintUnescaped | kPrintPreformatted : kPrintComment, indent, lexer, node->start,
                   node->end);
    AddLineText(close);
  });
}

int CompareNames(const char* a, const char* b) {
  if (g_parser_options.input_xml) return std::strcmp(a, b);
  return CompareNoCase(a, b);
}

// Marks, for XML output, the records whose name an earlier record of the
// list (the one look-ups find) has already: they are not printed.
void MarkRepeatedNames(html_attribute** records, uint32_t count, bool* repeated) {
  HtmlFrameStack<uint32_t> order;
  for (uint32_t i = 0; i < count; ++i) {
    repeated[i] = false;
    if (records[i]->name) order.Push(i);
  }
  if (order.Size() < 2) return;
  uint32_t* first = &order[0];
  std::sort(first, first + order.Size(), [records](uint32_t a, uint32_t b) {
    const int by_name = CompareNames(records[a]->name, records[b]->name);
    return by_name ? by_name < 0 : a < b;
  });
  for (uint32_t k = 1; k < order.Size(); ++k)
    if (CompareNames(records[order[k - 1]]->name, records[order[k]]->name) == 0) repeated[order[k]] = true;
}

bool PrintedAsRead(int32_t mode) { return mode & (kPrintPreformatted | kPrintUnescaped | kPrintComment); }

bool BeginsWithBlank(const html_lexer* lexer, const html_node* text) { return TextBeginsWith(lexer, text, ' '); }

// Where a reader takes a text in: right after the text `text_before` (a
// stray tag between the two was dropped), which it reads on into; else
// after the element `before`, or at the start of `parent`'s content. The
// content of an element printed without its tags is read where that element
// stood.
struct TextReadPlace {
  const html_node* text_before = nullptr;
  const html_node* before = nullptr;
  const html_node* parent = nullptr;
};

TextReadPlace PlaceWhereTextIsRead(const html_node* text) {
  TextReadPlace place;
  const html_node* before = text->previous;
  const html_node* parent = text->parent;
  for (;;) {
    while (before && before->type != StartTag && before->type != SelfClosingTag) {
      if (before->type == TextNode && before->end > before->start) {
        place.text_before = before;
        return place;
      }
      before = before->previous;
    }
    if (before || !parent || !PrintsWithoutTags(parent)) break;
    before = parent->previous;
    parent = parent->parent;
  }
  place.before = before;
  place.parent = parent;
  return place;
}

// Whether a reader skips white space before text where no text stands
// before it: after a block, after a break or at the start of an element's
// content.
bool BlanksSkippedAfter(const TextReadPlace& place) {
  const html_node* before = place.before;
  const html_node* parent = place.parent;
  const html_node* element = before ? before : parent;
  if (before && g_tags.br && before->tag == g_tags.br) return true;
  // An inline element built as a block (noscript, map, iframe) begins its
  // content as a block does.
  if (!before && element && element->tag && element->tag->build == BuildBlockContent) return true;
  // The body reads on after an element that may hold blocks (ins, del,
  // script) as it does after a block.
  if (before && before->tag && (before->tag->model & kModelMixed) && parent && g_tags.body && parent->tag == g_tags.body)
    return true;
  return element && element->type != DocumentNode && !(element->tag && (element->tag->model & kModelInline));
}

// Whether the text's print ends in a blank written as it stands, into which
// a reader folds a blank right after it. Of a run of blanks every other one
// goes out as a reference (PrintTextRange), the first one too where a
// reader skips blanks: counted from there, an odd run ends bare. A text of
// blanks alone carries on the run of the text a reader reads on from. Each
// text of a row of such texts asks this of the one before it: while the
// tree is walked (a KeptDivChains lives) the last answer is kept, so that
// the row is walked once, not once per text.
bool EndsInBareBlank(const html_lexer* lexer, const html_node* text) {
  const bool kept = g_printer.div_chains != nullptr;
  uint64_t run = 0;
  bool bare = false;
  for (const html_node* node = text;;) {
    if (kept && node == g_printer.bare_blank_text) {
      bare = (run % 2 == 1) != g_printer.bare_blank_end;
      break;
    }
    uint32_t at = node->end;
    while (at > node->start && lexer->text[at - 1] == ' ') --at;
    run += node->end - at;
    if (at > node->start) {
      bare = run % 2 == 1;
      break;
    }
    const TextReadPlace place = PlaceWhereTextIsRead(node);
    if (!place.text_before) {
      bare = (run + (BlanksSkippedAfter(place) ? 1 : 0)) % 2 == 1;
      break;
    }
    node = place.text_before;
  }
  if (kept) {
    g_printer.bare_blank_text = text;
    g_printer.bare_blank_end = bare;
  }
  return bare;
}

// Whether a reader takes the text in where it skips white space before
// text. Right after a text it reads on: the blank stays unless it follows
// a blank written as it stands.
bool ReadWhereBlanksAreSkipped(const html_lexer* lexer, const html_node* text) {
  const TextReadPlace place = PlaceWhereTextIsRead(text);
  if (place.text_before) return EndsInBareBlank(lexer, place.text_before);
  return BlanksSkippedAfter(place);
}

bool IsEmptyText(const html_node* node) { return node->type == TextNode && node->end <= node->start; }

// Whether text stands right before the text node (a stray end tag dropped
// between the two split them): a reader takes the two as one text.
bool FollowsText(const html_node* text) {
  for (const html_node* before = text->previous; before && before->type == TextNode; before = before->previous)
    if (before->end > before->start) return true;
  return false;
}

// A lone blank in the body after a block: a reader drops it, even as a
// reference. When an element follows that moves a blank beginning its
// content in front of itself, the blank is printed there and read back
// where it stood. Not into a script or a style: their text is read as it
// stands, a reference in it as its own characters. Nor after a text that
// ends in a blank: the blank the reader moves out would meet that one and
// go, where written as a reference it stays.
bool MovesBlankIntoNext(const html_lexer* lexer, const html_node* text) {
  if (!text || text->type != TextNode || text->end != text->start + 1 || !BeginsWithBlank(lexer, text)) return false;
  if (FollowsText(text)) return false;
  if (!text->parent || !text->parent->tag || text->parent->tag != g_tags.body || !ReadWhereBlanksAreSkipped(lexer, text))
    return false;
  const html_node* next = text->next;
  while (next && IsEmptyText(next)) next = next->next;  // empty texts print as nothing
  return next && next->type == StartTag && next->first_child && HoistsLeadingBlank(next) && !HoldsRawText(next);
}

// The node before the element, past empty texts: a blank MovesBlankIntoNext
// moves into the element stands there.
const html_node* NodeBeforePastEmptyTexts(const html_node* element) {
  const html_node* before = element->previous;
  while (before && IsEmptyText(before)) before = before->previous;
  return before;
}

}  // namespace

bool TextBeginsWith(const html_lexer* lexer, const html_node* node, char c) {
  return node && node->type == TextNode && lexer && lexer->text && node->start < node->end &&
         lexer->text[node->start] == c;
}

int FollowsSpace(html_lexer* lexer, const html_node* node) {
  for (;;) {
    if (!node || !node->tag || !(node->tag->model & kModelInline)) return 1;
    const html_node* previous = node->previous;
    if (!previous) {
      node = node->parent;
      continue;
    }
    if (previous->type != TextNode || previous->end <= previous->start || !lexer) return 0;
    const uint8_t last = static_cast<uint8_t>(lexer->text[previous->end - 1]);
    return last == '\n' || last == ' ' || last == 160;
  }
}

bool HoldsRawText(const html_node* node) {
  return node->tag && ((g_tags.script && node->tag == g_tags.script) || (g_tags.style && node->tag == g_tags.style));
}

// An empty anchor that loses every attribute in XML is self-closed too: a
// reader keeps a self-closed anchor where it stands, and with it a blank
// before it at the end of a block, where it drops a bare one.
bool PrintsSelfClosed(const html_node* node) {
  if (node->first_child) return false;
  return node->type == SelfClosingTag || (g_tags.a && node->tag == g_tags.a && LosesEveryAttributeInXml(node));
}

bool PrintsAsEmpty(const html_node* node) {
  return PrintsSelfClosed(node) || (node->tag && (node->tag->model & kModelEmpty));
}

void PrintStartTag(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node) {
  AddLineChar('<');
  if (node->type == CloseTag) AddLineChar('/');
  AddName(node->element, g_parser_options.uppercase_tags);
  PrintAttributeList(out, indent, lexer, node);
  if ((IsXmlOutput() || (lexer && lexer->declares_xhtml)) && PrintsAsEmpty(node)) AddLineText(" /");
  AddLineChar('>');
  PrintBlankMovedIn(mode, lexer, node);
  // Inside inline content a line end between tags would be a blank.
  if (PrintsSelfClosed(node) || (mode & (kPrintPreformatted | kPrintInline))) return;
  if (LineReachesWrap(indent)) {
    BreakLineAtWrapPoint(out, indent);
    if (LineReachesWrap(indent)) {
      EndOutputLineIfAny(out, indent);
      return;
    }
  }
  if (FollowsSpace(lexer, node) && !(mode & kPrintNoWrap)) {
    const html_tag* tag = node->tag;
    const bool in_link = tag && (tag->model & kModelEmpty) && !node->next && node->parent &&
                         node->parent->tag == g_tags.a && g_tags.a;
    if (!tag || !(tag->model & kModelInline) || tag == g_tags.br || in_link) g_printer.wrap_point = g_printer.length;
  }
}

void PrintBlankMovedIn(int32_t mode, html_lexer* lexer, const html_node* element) {
  if (!PrintedAsRead(mode) && MovesBlankIntoNext(lexer, NodeBeforePastEmptyTexts(element))) AddLineText("&#32;");
}

void PrintEndTag(html_output*, int32_t, int32_t, html_node* node) {
  AddLineText("</");
  AddName(node->element, g_parser_options.uppercase_tags);
  AddLineChar('>');
}

void PrintAttributeList(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  HtmlFrameStack<html_attribute*> records;
  for (html_attribute* record = node->attributes; record; record = record->next) records.Push(record);
  const uint32_t count = records.Size();
  HtmlFrameStack<bool> repeated;
  for (uint32_t i = 0; i < count; ++i) repeated.Push(false);
  if (IsXmlOutput() && count > 1) MarkRepeatedNames(&records[0], count, &repeated[0]);
  bool has_xml_space = false;
  // The list holds them in the reverse of their source order.
  for (uint32_t k = count; k-- > 0;) {
    html_attribute* record = records[k];
    if (record->name) {
      if (HtmlStrCmp(record->name, "xml:space") == 0) has_xml_space = true;
      if (!repeated[k]) PrintAttribute(out, indent, lexer, node, record);
    } else if (IsXmlOutput()) {
      // Server code among the attributes is no XML; an HTML reader takes
      // it for attributes of no use.
      continue;
    } else if (record->asp) {
      AddLineChar(' ');
      PrintAspBlock(out, indent, lexer, record->asp);
    } else if (record->php) {
      AddLineChar(' ');
      PrintPhpBlock(out, indent, lexer, record->php);
    }
  }
  if (IsXmlOutput() && g_parser_options.add_xml_space && !has_xml_space && KeepsXmlWhiteSpace(node))
    PutLineString(out, indent, " xml:space=\"preserve\"");
}

bool LosesEveryAttributeInXml(const html_node* node) {
  return IsXmlOutput() && node->attributes && !HasNamedAttribute(node);
}

bool PrintsWithoutAttributes(const html_node* node) { return !node->attributes || LosesEveryAttributeInXml(node); }

void PrintAttribute(html_output* out, int32_t indent, html_lexer* lexer, html_node* node, html_attribute* record) {
  const parser_options& o = g_parser_options;
  if (o.indent_attributes) {
    EndOutputLine(out, indent);
    indent += o.indent_spaces;
  }
  if (LineReachesWrap(indent)) BreakLineAtWrapPoint(out, indent);
  bool wrappable = false;
  const html_attribute_def* definition = record->definition;
  if (!o.input_xml && !o.output_xml && definition) {
    if (IsScriptAttribute(record->name)) wrappable = o.wrap_script_literals != 0;
    else wrappable = !definition->no_wrap && o.wrap_attributes;
  }
  if (!LineReachesWrap(indent)) g_printer.wrap_point = g_printer.length;
  else EndOutputLineIfAny(out, indent);
  AddLineChar(' ');
  AddName(record->name, o.uppercase_attributes);
  if (LineReachesWrap(indent)) BreakLineAtWrapPoint(out, indent);
  if (record->value) {
    PrintAttributeValue(out, indent, lexer, record->value, record->quote, wrappable);
  } else if (o.input_xml || o.output_xml) {
    // The name stands as the value, and is printed as a value of XML is
    // (not wrappable): a print of the page read back gives the same lines.
    PrintAttributeValue(out, indent, lexer, record->name, record->quote, wrappable);
  } else if (IsBoolAttribute(record) || IsUserDeclaredTag(node)) {
    SetWrapPointIfFits(indent);
  } else {
    PrintAttributeValue(out, indent, lexer, "", record->quote, true);
  }
}

void PrintAttributeValue(html_output* out, int32_t indent, html_lexer* lexer, const char* value, int32_t quote,
                         bool wrappable) {
  const parser_options& o = g_parser_options;
  int32_t mode = kPrintAttributeValue | (wrappable ? 0 : kPrintPreformatted);
  // A value that begins with server code goes out as it stands, for the
  // server to find; XML has no such value, and there it is text.
  if (!IsXmlOutput() && value[0] == '<' &&
      (value[1] == '%' || value[1] == '@' || std::strncmp(value, "<?php", 5) == 0))
    mode |= kPrintUnescaped;
  if (quote == 0) quote = '"';
  AddLineChar('=');
  if (!o.output_xml) {
    SetWrapPointIfFits(indent);
    if (LineReachesWrap(indent)) BreakLineAtWrapPoint(out, indent);
    if (!LineReachesWrap(indent)) g_printer.wrap_point = g_printer.length;
    else EndOutputLineIfAny(out, indent);
  }
  AddLineChar(uint32_t(quote));
  g_printer.in_string = 0;
  int32_t remembered = 0;
  bool after_blank = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(value);
  const uint8_t* end = bytes + std::strlen(value);
  for (const uint8_t* at = bytes; at < end;) {
    uint32_t c = *at;
    if (wrappable && c == ' ' && !LineReachesWrap(indent)) {
      g_printer.wrap_point = g_printer.length;
      remembered = g_printer.in_string;
    }
    if (wrappable && g_printer.wrap_point && LineReachesWrap(indent)) BreakAttributeLine(out, indent, remembered);
    const bool blank_before = after_blank;
    after_blank = false;
    if (c == uint32_t(quote)) {
      AddLineText(quote == '"' ? "&quot;" : "&#39;");
      ++at;
    } else if (c == '"') {
      if (o.quote_marks) AddLineText("&quot;");
      else AddLineChar('"');
      if (quote == '\'') g_printer.in_string = !g_printer.in_string;
      ++at;
    } else if (c == '\'') {
      if (o.quote_marks) AddLineText("&#39;");
      else AddLineChar('\'');
      if (quote == '"') g_printer.in_string = !g_printer.in_string;
      ++at;
    } else {
      uint32_t length = 1;
      if (c > 127) length += DecodeUtf8Char(at, end, &c);
      at += length;
      after_blank = PrintValueChar(lexer, c, mode, blank_before);
    }
  }
  g_printer.in_string = 0;
  AddLineChar(uint32_t(quote));
}

namespace {

// Whether the instruction's text begins with a name, as an XML reader
// needs it to: a name, then a blank or the text's end (its own "?" before
// the ">" aside). Names are taken in ASCII only: a character beyond may go
// out as a reference, which is no name.
bool BeginsWithName(const html_lexer* lexer, const html_node* node) {
  const char* text = lexer ? lexer->text : nullptr;
  if (!text || node->end <= node->start) return false;
  const uint32_t end = EndsWithQuestionMark(lexer, node) ? node->end - 1 : node->end;
  uint32_t at = node->start;
  const int first = static_cast<uint8_t>(text[at]);
  if (at == end || !(IsLetterChar(first) || first == '_' || first == ':')) return false;
  while (++at < end && IsNameChar(static_cast<uint8_t>(text[at]))) {
  }
  return at == end || IsBlankChar(static_cast<uint8_t>(text[at]));
}

}  // namespace

bool PrintsAsXmlComment(const html_lexer* lexer, const html_node* node) {
  switch (node->type) {
    case CommentNode: return true;
    case MarkedSection: case AspBlock: case JsteBlock: return IsXmlOutput();
    case PiNode: return !BeginsWithName(lexer, node);
    case PhpBlock: return IsXmlOutput() && !BeginsWithName(lexer, node);
    default: return false;
  }
}

namespace {

// Markup that an XML reader cannot take, written as the comment an HTML
// reader keeps it in: the comment holds `mark` (the "?" of an instruction,
// the "%" or "#" of a server block), the text, and `closing_mark`. A
// hyphen after a hyphen, or one that would stand right before the
// comment's end, would end the comment early or stand before its end: it
// is written "=", as in a mended comment.
void PrintTextAsComment(html_output* out, int32_t indent, html_lexer* lexer, html_node* node, char mark,
                        char closing_mark) {
  AddLineText("<!--");
  AddLineChar(uint32_t(mark));
  uint32_t from = node->start;
  bool after_hyphen = false;
  for (uint32_t at = node->start; at < node->end; ++at) {
    const bool hyphen = lexer->text[at] == '-';
    if (hyphen && (after_hyphen || (at + 1 == node->end && !closing_mark))) {
      PrintTextRange(out, kPrintComment, indent, lexer, from, at);
      AddLineChar('=');
      from = at + 1;
      after_hyphen = false;
      continue;
    }
    after_hyphen = hyphen;
  }
  PrintTextRange(out, kPrintComment, indent, lexer, from, node->end);
  if (closing_mark) AddLineChar(uint32_t(closing_mark));
  AddLineText("-->");
  // As after the comment it is read back as (PrintInlineComment).
  BreakLineIfPastWrap(out, indent);
}

// An instruction without a name, as an HTML reader takes it: a comment
// holding its text after the "?".
void PrintProcInsAsComment(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  PrintTextAsComment(out, indent, lexer, node, '?', '\0');
}

// Where the comment that markup is read back as is printed outside inline
// content: on a line of its own, at indent 0.
template <typename Print>
void PrintOnLineOfItsOwn(html_output* out, int32_t indent, Print&& print) {
  EndOutputLineIfAny(out, indent);
  SetWrapPointIfFits(0);
  print();
  EndOutputLineIfAny(out, 0);
}

// Markup that XML has no form for, as the comment an HTML reader keeps it
// in: inline where it stands in inline content, else on a line of its own.
void PrintAsXmlComment(html_output* out, bool inline_content, int32_t indent, html_lexer* lexer, html_node* node,
                       char mark, char closing_mark) {
  if (inline_content) return PrintTextAsComment(out, indent, lexer, node, mark, closing_mark);
  PrintOnLineOfItsOwn(out, indent, [&] { PrintTextAsComment(out, 0, lexer, node, mark, closing_mark); });
}

// A server block in XML output. A PHP block is an instruction there; ASP
// and JSTE code is none, and goes out as a comment.
void PrintServerBlockAsXml(html_output* out, bool inline_content, int32_t indent, html_lexer* lexer,
                           html_node* node) {
  if (node->type == PhpBlock) {
    if (inline_content) PrintProcInsText(out, indent, lexer, node);
    else PrintProcIns(out, indent, lexer, node);
    return;
  }
  const char mark = node->type == AspBlock ? '%' : '#';
  PrintAsXmlComment(out, inline_content, indent, lexer, node, mark, mark);
}

// A marked section in XML output: XML has none but the CDATA section, and
// an HTML reader takes one for a comment of what stands between "<!" and
// ">". So it goes out, brackets and all.
void PrintMarkedSectionAsXml(html_output* out, bool inline_content, int32_t indent, html_lexer* lexer,
                             html_node* node) {
  PrintAsXmlComment(out, inline_content, indent, lexer, node, '[', ']');
}

}  // namespace

void PrintComment(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  SetWrapPointIfFits(indent);
  PrintInlineComment(out, indent, lexer, node);
  if (node->line_break) EndOutputLine(out, indent);
}

void PrintInlineComment(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  AddLineText("<!--");
  // A comment the input left open (it ran to the end of the page) gets
  // the hyphens that close it: without them it would swallow the rest of
  // the printed page. A hyphen its text ends with then stands before them,
  // where a reader that mends bad comments takes the three for a bad pair
  // and writes "=" for the first: it is written so here already.
  const bool closed = node->end >= node->start + 2 && lexer->text[node->end - 1] == '-' &&
                      lexer->text[node->end - 2] == '-';
  const bool mended_hyphen = !closed && g_parser_options.fix_bad_comments && node->end > node->start &&
                             lexer->text[node->end - 1] == '-';
  PrintTextRange(out, kPrintComment, indent, lexer, node->start, mended_hyphen ? node->end - 1 : node->end);
  if (mended_hyphen) AddLineChar('=');
  if (!closed) AddLineText("--");
  AddLineChar('>');
  // Where the line passed the margin within the comment is no matter: the
  // markup printed as this comment (PrintTextAsComment) breaks it at the
  // same wrap point, once past its end at the latest.
  BreakLineIfPastWrap(out, indent);
}

void PrintDoctype(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  const int32_t quote_marks = g_parser_options.quote_marks;
  g_parser_options.quote_marks = 0;
  EndOutputLineIfAny(out, indent);
  AddLineText("<!DOCTYPE ");
  SetWrapPointIfFits(indent);
  PrintTextRange(out, 0, indent, lexer, node->start, node->end);
  SetWrapPointIfFits(indent);
  AddLineChar('>');
  g_parser_options.quote_marks = quote_marks;
  EndOutputLineIfAny(out, indent);
}

void PrintProcIns(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  if (!BeginsWithName(lexer, node))
    return PrintOnLineOfItsOwn(out, indent, [&] { PrintProcInsAsComment(out, 0, lexer, node); });
  SetWrapPointIfFits(indent);
  PrintProcInsText(out, indent, lexer, node);
  EndOutputLineIfAny(out, indent);
}

void PrintCDataNode(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  EndOutputLineIfAny(out, indent);
  PrintCDataText(out, indent, lexer, node);
  EndOutputLineIfAny(out, indent);
}

// The instruction's text is read back as it stands: it is neither broken
// at its blanks nor indented after its own line ends.
void PrintProcInsText(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  if (!BeginsWithName(lexer, node)) return PrintProcInsAsComment(out, indent, lexer, node);
  AddLineText("<?");
  PrintTextRange(out, kPrintUnescaped | kPrintPreformatted, indent, lexer, node->start, node->end);
  if (!EndsWithQuestionMark(lexer, node)) AddLineChar('?');
  AddLineChar('>');
}

void PrintCDataText(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  WithoutWrapping(true, [&] {
    AddLineText("<![CDATA[");
    PrintTextRange(out, kPrintComment, indent, lexer, node->start, node->end);
    AddLineText("]]>");
  });
}

// The section's text is read back as it stands: a line broken at one of
// its blanks would change it at every print, so wrap-sections decides
// only whether it is escaped.
void PrintMarkedSection(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  const bool unescaped = g_parser_options.wrap_sections != 0;
  AddLineText("<![");
  WithoutWrapping(true, [&] {
    PrintTextRange(out, unescaped ? kPrintUnescaped | kPrintPreformatted : kPrintComment, indent, lexer, node->start,
                   node->end);
  });
  AddLineText("]>");
}

void PrintAspBlock(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  const parser_options& o = g_parser_options;
  PrintServerBlock(out, indent, lexer, node, "<%", "%>", o.wrap_asp);
}

void PrintJsteBlock(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  const parser_options& o = g_parser_options;
  PrintServerBlock(out, indent, lexer, node, "<#", "#>", o.wrap_jste);
}

void PrintPhpBlock(html_output* out, int32_t indent, html_lexer* lexer, html_node* node) {
  const parser_options& o = g_parser_options;
  PrintServerBlock(out, indent, lexer, node, "<?", "?>", o.wrap_php);
}

namespace {

// A text's leading blank that a reader would skip goes out as a reference,
// which a reader keeps; a lone blank the body would drop goes into the
// element after it (see MovesBlankIntoNext).
// How many blanks a reader takes from the start of a block's content,
// though written as references: one, and one more in a block built as
// inline content (p, the headings); an inline element moves one out in
// front of itself instead, and takes none.
int BlanksTakenFromStart(const html_node* text) {
  const html_node* parent = text->parent;
  if (text->previous || !parent || !parent->tag) return 0;
  const html_tag* tag = parent->tag;
  if ((tag->model & kModelInline) && !(tag->model & kModelField)) return 0;
  return tag->build == BuildInlineContent ? 2 : 1;
}

// The bytes of the blank or no-break space (as UTF-8) that ends the text:
// 0 when it ends in neither.
uint32_t BlankLength(const html_lexer* lexer, const html_node* text) {
  if (text->end <= text->start) return 0;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(lexer->text);
  if (bytes[text->end - 1] == ' ') return 1;
  return text->end - text->start >= 2 && bytes[text->end - 2] == 0xC2 && bytes[text->end - 1] == 0xA0 ? 2 : 0;
}

bool EndsWithBlank(const html_lexer* lexer, const html_node* text) { return BlankLength(lexer, text) > 0; }

// How many blanks, though written as references, a reader takes from the
// end of a block's content: one where the text follows a break or, outside
// a block built as inline content (p, the headings), an inline element or
// another text; two otherwise. None inside an inline element or before
// anything else, and none where the printer writes a break after the text
// instead (EndsInBlankBeforeTakenBreak).
int BlanksTakenFromEnd(const html_lexer* lexer, const html_node* text) {
  const html_node* parent = text->parent;
  if (text->next || !parent || !parent->tag || !EndsWithBlank(lexer, text)) return 0;
  const html_tag* tag = parent->tag;
  if (EndsInBlankBeforeTakenBreak(lexer, parent)) return 0;
  if ((tag->model & kModelInline) && !(tag->model & kModelField)) return 0;
  const html_node* before = text->previous;
  if (before && g_tags.br && before->tag == g_tags.br) return 1;
  if (!before || tag->build == BuildInlineContent) return 2;
  return before->tag && !(before->tag->model & kModelInline) ? 2 : 1;
}

// Whether text stands right after the text node (a stray tag dropped
// between the two split them): a reader takes the two as one text.
bool PrecedesText(const html_node* text) {
  for (const html_node* after = text->next; after && after->type == TextNode; after = after->next)
    if (after->end > after->start) return true;
  return false;
}

// A lone blank right after a break in an inline element: a reader drops it
// there, in content that keeps its white space too. Written as a reference
// it is text, and stays. One that a text follows is no lone blank to a
// reader.
bool DroppedAfterBreakOnRead(const html_lexer* lexer, const html_node* text) {
  if (text->end != text->start + 1 || !BeginsWithBlank(lexer, text) || PrecedesText(text)) return false;
  const html_node* before = NodeBeforePastEmptyTexts(text);
  const html_node* parent = text->parent;
  return before && g_tags.br && before->tag == g_tags.br && parent && parent->tag &&
         parent->tag->build == BuildInlineContent;
}

void PrintTextNode(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node) {
  if (!PrintedAsRead(mode) && MovesBlankIntoNext(lexer, node)) return;
  if ((mode & kPrintPreformatted) && !(mode & (kPrintUnescaped | kPrintComment)) &&
      DroppedAfterBreakOnRead(lexer, node)) {
    AddLineText("&#32;");
    return;
  }
  uint32_t start = node->start;
  if (!PrintedAsRead(mode) && BeginsWithBlank(lexer, node) && ReadWhereBlanksAreSkipped(lexer, node)) {
    for (int blank = BlanksTakenFromStart(node); blank >= 0; --blank) AddLineText("&#32;");
    ++start;
  } else if (!PrintedAsRead(mode) && BeginsWithBlank(lexer, node) && node->previous &&
             PrintsAsXmlComment(lexer, node->previous)) {
    // No line is broken there: a reader takes a line end right after a
    // comment into the comment. A blank right after this one would fold
    // into it: as a reference it stays.
    AddLineChar(' ');
    ++start;
    if (start < node->end && lexer->text[start] == ' ') {
      AddLineText("&#32;");
      ++start;
    }
  }
  PrintTextRange(out, mode | kPrintText, indent, lexer, start, node->end);
  if (PrintedAsRead(mode)) return;
  for (int blank = BlanksTakenFromEnd(lexer, node); blank > 0; --blank) AddLineText("&#32;");
}

}  // namespace

bool EndsInBlankBeforeTakenBreak(const html_lexer* lexer, const html_node* element) {
  const html_tag* tag = element->tag;
  const bool cell = tag && (tag->model & kModelRow);
  if (!tag || (!cell && tag != g_tags.body && tag != g_tags.li)) return false;
  const html_node* last = element->last_child;
  while (last && last->type == TextNode && last->end <= last->start) last = last->previous;
  if (!last || last->type != TextNode || !EndsWithBlank(lexer, last)) return false;
  // A cell keeps a blank that is all its text holds.
  return !cell || last->end - last->start > BlankLength(lexer, last) || FollowsText(last);
}

bool PrintNonElement(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node) {
  // Inside inline content a line end would be a blank and a line broken
  // where the text has none would gain one.
  const bool inline_content = mode & (kPrintInline | kPrintPreformatted);
  switch (node->type) {
    case TextNode: PrintTextNode(out, mode, indent, lexer, node); return true;
    case DoctypeNode: PrintDoctype(out, indent, lexer, node); return true;
    case PiNode:
      if (inline_content) PrintProcInsText(out, indent, lexer, node);
      else PrintProcIns(out, indent, lexer, node);
      return true;
    case CDataNode:
      if (inline_content) PrintCDataText(out, indent, lexer, node);
      else PrintCDataNode(out, indent, lexer, node);
      return true;
    case MarkedSection:
      if (IsXmlOutput()) PrintMarkedSectionAsXml(out, inline_content, indent, lexer, node);
      else PrintMarkedSection(out, indent, lexer, node);
      return true;
    case AspBlock: case JsteBlock: case PhpBlock:
      if (IsXmlOutput()) PrintServerBlockAsXml(out, inline_content, indent, lexer, node);
      else if (node->type == AspBlock) PrintAspBlock(out, indent, lexer, node);
      else if (node->type == JsteBlock) PrintJsteBlock(out, indent, lexer, node);
      else PrintPhpBlock(out, indent, lexer, node);
      return true;
    default: return false;
  }
}

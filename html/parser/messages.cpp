// The report functions and their counting rules.
#include "html/parser/messages.h"

#include <atomic>

#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/runtime.h"
#include "html/parser/tags.h"

// Reports problems found in a parse: each of the five public report functions tells the observer,
// counts a warning in the lexer, and only then decides whether a line is written. A written line
// is built from pieces: the position, a text chosen by the code, a newline. The lexer's counters
// are both the tally and the gate for later reports, so the order of reports affects what gets
// printed. Since this routine returns at once on a null stream, the report functions need no test
// of their own, and their counts and bits change even when nothing is printed.
void WriteErrorOutput(std::FILE* output, const char* format, ...) {
  if (!output) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(output, format, arguments);
  va_end(arguments);
}

namespace {

// A checking harness's observer, set before it parses; every parse on every
// thread reads it, so it is one atomic word.
std::atomic<HtmlReportObserver> g_report_observer{nullptr};

void Observe(int32_t kind, int32_t code) {
  // One load into a local makes the null test and the call use the same pointer, even if another
  // thread swaps the observer in between.
  if (const HtmlReportObserver observer = g_report_observer.load(std::memory_order_acquire)) observer(kind, code);
}

// A missing node or name becomes an empty string, because handing a null pointer to %s is
// undefined.
const char* NameOf(const html_node* node) { return node && node->element ? node->element : ""; }

void ReportPosition(const html_lexer* lexer) {
  std::FILE* out = lexer->error_output;
  if (g_parser_options.gnu_emacs) {
    const char* name = g_parser_runtime.input_name ? g_parser_runtime.input_name : "";
    WriteErrorOutput(out, "%s", name);
    WriteErrorOutput(out, ":%d:", lexer->line);
    WriteErrorOutput(out, "%d: ", lexer->column);
    return;
  }
  WriteErrorOutput(out, "line %d", lexer->line);
  WriteErrorOutput(out, " column %d - ", lexer->column);
}

// Writes a node the way its kind looks in markup, and nothing for a null node, so callers can pass
// an optional node unchecked.
void ReportNodeName(const html_lexer* lexer, const html_node* node) {
  if (!node) return;
  std::FILE* out = lexer->error_output;
  switch (node->type) {
    case StartTag: WriteErrorOutput(out, "<%s>", NameOf(node)); break;
    case CloseTag: WriteErrorOutput(out, "</%s>", NameOf(node)); break;
    case DoctypeNode: WriteErrorOutput(out, "<!DOCTYPE>"); break;
    case TextNode: WriteErrorOutput(out, "plain text"); break;
    // Other node types get their bare name without brackets, or nothing when they have none.
    default: WriteErrorOutput(out, "%s", NameOf(node)); break;
  }
}

// "Warning: ", the node, then the rest.
void WarnAboutNode(const html_lexer* lexer, const html_node* node, const char* rest) {
  WriteErrorOutput(lexer->error_output, "Warning: ");
  ReportNodeName(lexer, node);
  WriteErrorOutput(lexer->error_output, "%s", rest);
}

// Moves the lexer's recorded position to where the input stands now, for end-of-file reports. The
// new values stay in the lexer after the report; without an input the old position is kept.
void PositionFromInput(html_lexer* lexer) {
  if (!lexer->input) return;
  lexer->line = lexer->input->line;
  lexer->column = lexer->input->column;
}

// Writes the middle of an attribute report; the caller supplies the position before it and the
// newline after it. A code without a case adds no text, leaving a line with only the position.
void WriteAttributeProblem(html_lexer* lexer, html_node* node, const char* text, int32_t code) {
  std::FILE* out = lexer->error_output;
  const char* value = text ? text : "";
  switch (code) {
    case kUnknownAttribute: WriteErrorOutput(out, "Warning: unknown attribute \"%s\"", value); break;
    case kMissingAttribute:
      WarnAboutNode(lexer, node, " lacks \"");
      WriteErrorOutput(out, "%s\" attribute", value);
      break;
    case kMissingAttributeValue:
      WarnAboutNode(lexer, node, " attribute \"");
      WriteErrorOutput(out, "%s\" lacks value", value);
      break;
    case kBadAttributeValue:
      WarnAboutNode(lexer, node, " unknown attribute value \"");
      WriteErrorOutput(out, "%s\"", value);
      break;
    case kProprietaryAttributeValue:
      WarnAboutNode(lexer, node, " proprietary attribute value \"");
      WriteErrorOutput(out, "%s\"", value);
      break;
    case kRepeatedAttribute:
      WarnAboutNode(lexer, node, " repeated attribute \"");
      WriteErrorOutput(out, "%s\"", value);
      break;
    case kServerSideImageMap:
      WarnAboutNode(lexer, node, " should use client-side image map");
      // Besides the text, this case leaves a mark in the lexer. It is reached only when the
      // caller's gates let the report through, though a null output does not prevent it.
      lexer->markup_bits |= kMarkupServerSideImageMap;
      break;
    case kXmlAttribute:
      WarnAboutNode(lexer, node, " has XML attribute \"");
      WriteErrorOutput(out, "%s\"", value);
      break;
    case kUnexpectedQuote: WarnAboutNode(lexer, node, " unexpected or duplicate quote mark"); break;
    case kIdNameMismatch: WarnAboutNode(lexer, node, " id and name attribute value mismatch"); break;
    case kEndOfFileInAttributes: WriteErrorOutput(out, "Warning: end of file while parsing attributes"); break;
    default: break;
  }
}

// Writes a whole line, position and newline included, so the caller must return without adding its
// own. It also raises the error count, which brings the lexer closer to the limit that silences
// further attribute and error reports.
void WriteMissingEndOfTag(html_lexer* lexer, html_node* node) {
  ReportPosition(lexer);
  WriteErrorOutput(lexer->error_output, "Error: ");
  ReportNodeName(lexer, node);
  WriteErrorOutput(lexer->error_output, " missing '>' for end of tag\n");
  ++lexer->errors;
}

// Tags are matched by address against the entries in g_tags, not by name. The bits accumulate over
// the parse; this function never clears one.
void NoteProprietaryElement(html_lexer* lexer, const html_node* node) {
  if (!node || !node->tag) return;
  if (node->tag == g_tags.layer) lexer->advice_bits |= kAdviceLayer;
  if (node->tag == g_tags.spacer) lexer->advice_bits |= kAdviceSpacer;
  if (node->tag == g_tags.nobr) lexer->advice_bits |= kAdviceNobr;
}

// " in <%s>" with the element's name when there is an element.
void WriteInElement(const html_lexer* lexer, const html_node* element) {
  if (element) WriteErrorOutput(lexer->error_output, " in <%s>", NameOf(element));
}

// Tells the caller whether a line is worth starting, so that no position is written without a
// text. Codes 1 to 33 pass except 11, 13 and 17; the element enum has no 11 or 13, which are
// numbers used by ReportError. This must be kept in step with the switch in WriteElementProblem: a
// new code 34 would stay silent until the range is widened.
bool ElementProblemHasText(int32_t code) {
  if (code < kMissingEndTag || code > kTooManyElements) return false;
  return code != 11 && code != 13 && code != kUnknownElement;
}

// The texts of the element reports.
void WriteElementProblem(html_lexer* lexer, html_node* element, html_node* node, int32_t code) {
  // In most cases node is the offender and element the one around it or expected, but a few texts
  // name element as the offender, such as the trimming and obsolete ones.
  std::FILE* out = lexer->error_output;
  switch (code) {
    case kMissingEndTag: WriteErrorOutput(out, "Warning: missing </%s>", NameOf(element)); return;
    case kMissingEndTagBefore:
      WriteErrorOutput(out, "Warning: missing </%s> before ", NameOf(element));
      ReportNodeName(lexer, node);
      return;
    case kDiscardingUnexpected: 
      WriteErrorOutput(out, "Warning: discarding unexpected ");
      ReportNodeName(lexer, node);
      return;
    case kNestedEmphasis: 
      WriteErrorOutput(out, "Warning: nested emphasis ");
      ReportNodeName(lexer, node);
      return;
    case kCoerceToEndTag:
      WriteErrorOutput(out, "Warning: replacing unexpected ");
      ReportNodeName(lexer, node);
      WriteErrorOutput(out, " by </%s>", NameOf(element));
      return;
    case kNotAllowedIn:
      WarnAboutNode(lexer, node, " isn't allowed in <");
      WriteErrorOutput(out, "%s> elements", NameOf(element));
      return;
    case kMissingStartTag: WriteErrorOutput(out, "Warning: missing <%s>", NameOf(node)); return;
    case kUnexpectedEndTag:
      WriteErrorOutput(out, "Warning: unexpected </%s>", NameOf(node));
      WriteInElement(lexer, element);
      return;
    case kUsingBreakInstead: 
      WriteErrorOutput(out, "Warning: using <br> in place of ");
      ReportNodeName(lexer, node);
      return;
    case kInsertingImplicit: WriteErrorOutput(out, "Warning: inserting implicit <%s>", NameOf(node)); return;
    case kMissingTitle: WriteErrorOutput(out, "Warning: inserting missing 'title' element"); return;
    case kCantBeNested: WarnAboutNode(lexer, node, " can't be nested"); return;
    case kObsoleteElement:
      // The obsolete wording needs an element whose tag has the model bit; a null element or tag
      // falls back to the plain one.
      WriteErrorOutput(out, element && element->tag && (element->tag->model & kModelObsolete)
                                ? "Warning: replacing obsolete element "
                                : "Warning: replacing element ");
      ReportNodeName(lexer, element);
      WriteErrorOutput(out, " by ");
      ReportNodeName(lexer, node);
      return;
    case kProprietaryElement:
      WarnAboutNode(lexer, node, " is not approved by W3C");
      NoteProprietaryElement(lexer, node);
      return;
    case kTrimEmptyElement: 
      WriteErrorOutput(out, "Warning: trimming empty ");
      ReportNodeName(lexer, element);
      return;
    case kMissingSlashInEndTag:
      WriteErrorOutput(out, "Warning: <%s> is probably intended as </%s>", NameOf(node), NameOf(node));
      return;
    case kShouldNotBeNested: WarnAboutNode(lexer, element, " shouldn't be nested"); return;
    case kNotInsideNoFrames: WarnAboutNode(lexer, node, " not inside 'noframes' element"); return;
    case kContentAfterBody: WriteErrorOutput(out, "Warning: content occurs after end of body"); return;
    case kInconsistentVersion: WriteErrorOutput(out, "Warning: html doctype doesn't match content"); return;
    case kMalformedComment: WriteErrorOutput(out, "Warning: adjacent hyphens within comment"); return;
    case kBadCommentChars: WriteErrorOutput(out, "Warning: expecting -- or >"); return;
    case kBadXmlComment: WriteErrorOutput(out, "Warning: XML comments can't contain --"); return;
    case kBadCDataContent: WriteErrorOutput(out, "Warning: '<' + '/' + letter not allowed here"); return;
    case kInconsistentNamespace: WriteErrorOutput(out, "Warning: html namespace doesn't match content"); return;
    case kDoctypeAfterTags: WriteErrorOutput(out, "Warning: <!DOCTYPE> isn't allowed after elements"); return;
    case kMalformedDoctype: WriteErrorOutput(out, "Warning: expected \"html PUBLIC\" or \"html SYSTEM\""); return;
    case kUnexpectedEndOfFile:
      WriteErrorOutput(out, "Warning: unexpected end of file");
      ReportNodeName(lexer, element);
      return;
    case kDtdNotUpperCase: WriteErrorOutput(out, "Warning: SYSTEM, PUBLIC, W3C, DTD, EN must be upper case"); return;
    case kTooManyElements:
      WriteErrorOutput(out, "Warning: too many %s elements", NameOf(node));
      WriteInElement(lexer, element);
      return;
    default: return;
  }
}

}  // namespace

// The release store pairs with the acquire load in Observe, so whatever the caller prepared before
// this call is visible to a thread that sees the new observer. Null ends the observing.
void SetHtmlReportObserver(HtmlReportObserver observer) {
  g_report_observer.store(observer, std::memory_order_release);
}

void ReportAttributeProblem(html_lexer* lexer, html_node* node, const char* text, int32_t code) {
  // Told before any gate, so the observer also hears of reports that are never printed.
  Observe(kReportAttribute, code);
  ++lexer->warnings;
  if (lexer->errors >= kMaxReportedErrors) return;
  // A missing '>' is an error, so it is written and counted even with warnings switched off; the
  // other codes end here with just their warning counted.
  if (!g_parser_options.show_warnings) {
    if (code == kMissingEndOfTag) WriteMissingEndOfTag(lexer, node);
    return;
  }
  if (code == kMissingEndOfTag) {
    WriteMissingEndOfTag(lexer, node);
    return;
  }
  // Must come before ReportPosition, which prints the lexer's fields.
  if (code == kEndOfFileInAttributes) PositionFromInput(lexer);
  ReportPosition(lexer);
  WriteAttributeProblem(lexer, node, text, code);
  WriteErrorOutput(lexer->error_output, "\n");
}

// Has no error limit, unlike the attribute reports: only the show_warnings option can silence it.
void ReportCharacterProblem(html_lexer* lexer, int32_t code, int32_t character) {
  Observe(kReportCharacter, code);
  ++lexer->warnings;
  if (!g_parser_options.show_warnings) return;
  ReportPosition(lexer);
  if (code == kIllegalCharacterCode) {
    // The largest int32_t, 2147483647, has ten digits, so 16 bytes leave room for a terminator.
    char digits[16];
    FormatDecimal(character, digits);
    lexer->character_bits |= kCharactersReplaced;
    WriteErrorOutput(lexer->error_output, "Warning: replacing illegal character code %s", digits);
  }
  WriteErrorOutput(lexer->error_output, "\n");
}

void ReportEntityProblem(html_lexer* lexer, int32_t code, const char* text) {
  Observe(kReportEntity, code);
  ++lexer->warnings;
  if (!g_parser_options.show_warnings) return;
  std::FILE* out = lexer->error_output;
  const char* value = text ? text : "";
  ReportPosition(lexer);
  // Code 1 means something else in ReportCharacterProblem; the two enumerators share the value,
  // and the function called tells them apart.
  if (code == kEntityWithoutSemicolon)
    WriteErrorOutput(out, "Warning: entity \"%s\" doesn't end in ';'", value);
  else if (code == kUnknownEntity)
    WriteErrorOutput(out, "Warning: unescaped & or unknown entity \"%s\"", value);
  else if (code == kUnescapedAmpersand)
    WriteErrorOutput(out, "Warning: unescaped & which should be written as &amp;");
  WriteErrorOutput(out, "\n");
}

// Does not consult show_warnings, so errors are written even when warnings are off. Each call
// counts as a warning too, including those past the limit.
void ReportError(html_lexer* lexer, html_node* element, html_node* node, int32_t code) {
  Observe(kReportError, code);
  ++lexer->warnings;
  // Tested before the increment: with 6 errors counted the seventh is still written, and from then
  // on errors stays at 7 here.
  if (lexer->errors >= kMaxReportedErrors) return;
  ++lexer->errors;
  std::FILE* out = lexer->error_output;
  ReportPosition(lexer);
  if (code == kErrorMissingQuoteMark) {
    WriteErrorOutput(out, "Error: missing quotemark for attribute value");
  } else if (code == kErrorRepeatedFrameset) {
    WriteErrorOutput(out, "Error: repeated FRAMESET element");
  } else if (code == kErrorUnexpectedEndTag) {
    WriteErrorOutput(out, "Warning: unexpected </%s>", NameOf(node));
    WriteInElement(lexer, element);
  }
  WriteErrorOutput(out, "\n");
}

// Writes only if it is the first report of the parse; later ones are merely counted and observed.
// The lexer's counters are shared by all report kinds, so an earlier attribute warning is enough
// to silence it.
void ReportElementProblem(html_lexer* lexer, html_node* element, html_node* node, int32_t code) {
  Observe(kReportElement, code);
  ++lexer->warnings;
  // The count already includes this report, hence 1 and not 0. After one entity warning it would
  // be 2, and nothing is written.
  const bool first_report = lexer->warnings == 1 && lexer->errors == 0;
  if (!first_report || !g_parser_options.show_warnings) return;
  if (code == kUnexpectedEndOfFile) PositionFromInput(lexer);
  // Codes without a text of their own (an unknown element among them) write nothing.
  if (!ElementProblemHasText(code)) return;
  ReportPosition(lexer);
  WriteElementProblem(lexer, element, node, code);
  WriteErrorOutput(lexer->error_output, "\n");
}

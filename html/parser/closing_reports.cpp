// The reports at the start and end of a parse, the parser's advice, and the
// messages that no operation of the system calls.
#include <cstring>

#include "html/parser/doctype.h"
#include "html/parser/lexer.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/runtime.h"
#include "platform/environment.h"

namespace {

// Writes the messages that frame a parse: an opening line with the version and input name, then
// the doctype found and the version the content looks like, and at a high enough debug level the
// advice paragraphs whose bits the lexer has gathered. The output goes to the stream passed in, to
// the lexer's error_output or to the runtime's, depending on what the caller has at hand. The
// doctype's own text is the one part written straight from the lexer's buffer.
constexpr long kSummaryDebugLevel = 3;

// Pairs a bit of the lexer's advice_bits with the paragraph written when that bit is set.
struct AdviceParagraph {
  uint32_t bit;
  // Shorter paragraphs leave null slots, while the font paragraph fills all four and has no
  // terminator. A reader must therefore go by the array's size and test for null.
  const char* lines[4];
};

// In the order they are written.
constexpr AdviceParagraph kAdvice[] = {
    {kAdviceLayer,
     {"The Cascading Style Sheets (CSS) Positioning mechanism\n",
      "is recommended in preference to the proprietary <LAYER>\n",
      "element due to limited vendor support for LAYER.\n\n", nullptr}},
    {kAdviceSpacer,
     {"You are recommended to use CSS for controlling white\n",
      "space (e.g. for indentation, margins and line spacing).\n",
      "The proprietary <SPACER> element has limited vendor support.\n\n", nullptr}},
    {kAdviceFont,
     {"You are recommended to use CSS to specify the font and\n",
      "properties such as its size and color. This will reduce\n",
      "the size of HTML files and make them easier maintain\n",
      "compared with using <FONT> elements.\n\n"}},
    {kAdviceNobr,
     {"You are recommended to use CSS to control line wrapping.\n",
      "Use \"white-space: nowrap\" to inhibit wrapping in place\n",
      "of inserting <NOBR>...</NOBR> into the markup.\n\n", nullptr}},
    {kAdviceColours, {"You are recommended to use CSS to specify page and link colors\n", nullptr}},
};

// The doctype's text as it stands in the lexer's buffer.
void WriteDoctypeText(std::FILE* output, const html_lexer* lexer, const html_node* doctype) {
  // Offsets that are empty, reversed or past the filled part of the buffer write nothing, so the
  // unsigned length below cannot wrap.
  if (!lexer->text || doctype->end <= doctype->start || doctype->end > lexer->buffer_length) return;
  std::fwrite(lexer->text + doctype->start, 1, doctype->end - doctype->start, output);
}

}  // namespace

void ReportParseStart(std::FILE* output, const char* version, const char* input_name) {
  g_parser_runtime.input_name = input_name;
  WriteErrorOutput(output, "\nHTMLGlean (vers %s) Parsing \"%s\"\n", version ? version : "",
                   input_name ? input_name : "");
}

void ReportDoctypeAndVersion(std::FILE* output, html_lexer* lexer, const char* input_name,
                             html_node* doctype) {
  // The doctype's text goes through fwrite, which needs a real stream, so a null one has to stop
  // here.
  if (!output) return;
  const char* name = input_name ? input_name : "";
  if (doctype) {
    WriteErrorOutput(output, "\n%s: Doctype given is \"", name);
    WriteDoctypeText(output, lexer, doctype);
    WriteErrorOutput(output, "\"");
  }
  // Fetched before its line is begun, because working out the version may itself report an
  // inconsistent doctype.
  const char* version = HtmlVersionLabel(lexer);
  WriteErrorOutput(output, "\n%s: Document content looks like %s\n", name,
                   version ? version : "HTML proprietary");
}

void ReportWarningCount(std::FILE*) {}

void ReportDocumentErrors(std::FILE* output) {
  WriteErrorOutput(output, "This document has errors that must be fixed before loading.\n");
}

void ReportGeneralInfo() {}

void ReportParseSummary(html_lexer* lexer) {
  // Below level 3 the advice is dropped without a message, even when bits are set.
  if (plat::EnvGetLong("TarnoDebug") < kSummaryDebugLevel) return;
  for (const AdviceParagraph& paragraph : kAdvice) {
    if (!(lexer->advice_bits & paragraph.bit)) continue;
    for (const char* line : paragraph.lines) {
      if (line) WriteErrorOutput(lexer->error_output, "%s", line);
    }
  }
}

void ReportCannotOpen(const char* name) {
  WriteErrorOutput(g_parser_runtime.error_output, "Can't open \"%s\"\n", name ? name : "");
}

void ReportCannotOpenFile(const char* program, const char* file) {
  WriteErrorOutput(g_parser_runtime.error_output, "%s: can't open file \"%s\"\n", program ? program : "",
                   file ? file : "");
}

void ReportNoBodyForSlides() {
  WriteErrorOutput(g_parser_runtime.error_output,
                   "Can't create slides - document is missing a body element.\n");
}

void ReportSlideCount(int32_t count) {
  WriteErrorOutput(g_parser_runtime.error_output, "%d Slides found\n", count);
}

void ReportUnknownOption(int32_t letter) {
  WriteErrorOutput(g_parser_runtime.error_output, "unrecognized option -%c use -help to list options\n",
                   letter);
}

void CountBadOptionValue() { ++g_parser_runtime.bad_option_values; }

// Writes the digits lowest first and then turns them round: 305 is gathered as 5, 0, 3, stored as
// "305", and 3 is returned. Negative numbers are written as 0. The caller's buffer needs up to 11
// bytes, ten digits for 2147483647 and the terminator.
int32_t FormatDecimal(int32_t number, char* buffer) {
  char reversed[12];
  int32_t count = 0;
  uint32_t value = number < 0 ? 0 : uint32_t(number);
  // The test comes last so that zero still yields one digit.
  do {
    reversed[count++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  for (int32_t i = 0; i < count; ++i) buffer[i] = reversed[count - 1 - i];
  buffer[count] = '\0';
  return count;
}

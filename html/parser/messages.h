// The parser's reports. A problem in the markup never stops a parse: each
// report counts a warning (a few also an error) in the lexer and may write a
// line to the lexer's error output, which the import leaves unset.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct html_lexer;
struct html_node;

// Codes of ReportAttributeProblem.
enum : int32_t {
  kUnknownAttribute = 1,
  kMissingAttribute = 2,
  kMissingAttributeValue = 3,
  kBadAttributeValue = 4,
  kMissingEndOfTag = 5,          // counts an error
  kProprietaryAttributeValue = 6,
  kRepeatedAttribute = 7,
  kServerSideImageMap = 8,
  kXmlAttribute = 9,
  kUnexpectedQuote = 10,
  kIdNameMismatch = 11,
  kEndOfFileInAttributes = 31,
};

// Codes of ReportCharacterProblem and ReportEntityProblem.
enum : int32_t {
  kIllegalCharacterCode = 1,
  kEntityWithoutSemicolon = 1,
  kUnknownEntity = 2,
  kUnescapedAmpersand = 3,
};

// Codes of ReportError.
enum : int32_t {
  kErrorUnexpectedEndTag = 8,
  kErrorMissingQuoteMark = 11,
  kErrorRepeatedFrameset = 13,
};

// Codes of ReportElementProblem.
enum : int32_t {
  kMissingEndTag = 1,
  kMissingEndTagBefore = 2,
  kDiscardingUnexpected = 3,
  kNestedEmphasis = 4,
  kCoerceToEndTag = 5,
  kNotAllowedIn = 6,
  kMissingStartTag = 7,
  kUnexpectedEndTag = 8,
  kUsingBreakInstead = 9,
  kInsertingImplicit = 10,
  kMissingTitle = 12,
  kCantBeNested = 14,
  kObsoleteElement = 15,
  kProprietaryElement = 16,
  kUnknownElement = 17,
  kTrimEmptyElement = 18,
  kMissingSlashInEndTag = 19,
  kShouldNotBeNested = 20,
  kNotInsideNoFrames = 21,
  kContentAfterBody = 22,
  kInconsistentVersion = 23,
  kMalformedComment = 24,
  kBadCommentChars = 25,
  kBadXmlComment = 26,
  kBadCDataContent = 27,
  kInconsistentNamespace = 28,
  kDoctypeAfterTags = 29,
  kMalformedDoctype = 30,
  kUnexpectedEndOfFile = 31,
  kDtdNotUpperCase = 32,
  kTooManyElements = 33,
};

inline constexpr int32_t kMaxReportedErrors = 7;

// Who is told of every report (kind and code) as it is counted: nobody
// unless a test listens.
enum html_report_kind : int32_t {
  kReportAttribute = 1,
  kReportCharacter,
  kReportEntity,
  kReportError,
  kReportElement,
};
using HtmlReportObserver = void (*)(int32_t kind, int32_t code);
void SetHtmlReportObserver(HtmlReportObserver observer);

// Formatted write to the error output; nothing when it is null.
void WriteErrorOutput(std::FILE* output, const char* format, ...) __attribute__((format(printf, 2, 3)));

void ReportAttributeProblem(html_lexer* lexer, html_node* node, const char* text, int32_t code);
void ReportCharacterProblem(html_lexer* lexer, int32_t code, int32_t character);
void ReportEntityProblem(html_lexer* lexer, int32_t code, const char* text);
void ReportError(html_lexer* lexer, html_node* element, html_node* node, int32_t code);
void ReportElementProblem(html_lexer* lexer, html_node* element, html_node* node, int32_t code);

// Closing reports of a parse.
void ReportParseStart(std::FILE* output, const char* version, const char* input_name);
void ReportDoctypeAndVersion(std::FILE* output, html_lexer* lexer, const char* input_name,
                             html_node* doctype);
void ReportWarningCount(std::FILE* output);
void ReportDocumentErrors(std::FILE* output);
void ReportGeneralInfo();
void ReportParseSummary(html_lexer* lexer);

// Messages of the parser that no operation of the system calls; they write
// to the parser's error output.
void ReportCannotOpen(const char* name);
void ReportCannotOpenFile(const char* program, const char* file);
void ReportNoBodyForSlides();
void ReportSlideCount(int32_t count);
void ReportUnknownOption(int32_t letter);

void CountBadOptionValue();
// Writes a non-negative number as decimal digits; the number of digits.
int32_t FormatDecimal(int32_t number, char* buffer);

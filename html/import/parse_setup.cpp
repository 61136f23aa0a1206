// The parse set-ups of the three sources of an import: the parser's
// switches from the caller's words, the source's input stream, the tree and
// its checks, the clean-up passes of the source and the doctype repair.
#include "html/import/parse_setup.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "format/statuses.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "platform/files.h"
#include "platform/item.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr char kParserRelease[] = "1 September 2005";
constexpr char kDeepTables[] = "%s: HTML import aborted due to unsupported deeply nested tables";
constexpr char kLostIntegrity[] = "Panic - HTML tree has lost its integrity";
constexpr uint16_t kEncodingNameMax = 63;

enum class Source { kMemory, kFile, kRichText };

bool HasWord(const char* words, const char* word) { return words && FindWholeWord(words, word); }

// The words read before the character encoding.
void ApplyLeadingWords(const char* words) {
  parser_options& o = g_parser_options;
  if (HasWord(words, "indent")) o.indent = o.smart_indent = 1;
  if (HasWord(words, "xml")) o.input_xml = 1;
  if (HasWord(words, "asxml") || HasWord(words, "asxhtml")) o.output_xhtml = 1;
  if (HasWord(words, "omit")) o.hide_endtags = 1;
  if (HasWord(words, "upper")) o.uppercase_tags = 1;
  if (HasWord(words, "clean")) o.clean = 1;
}

// The words read after it.
void ApplyTrailingWords(const char* words) {
  parser_options& o = g_parser_options;
  if (HasWord(words, "numeric")) o.numeric_entities = 1;
  if (HasWord(words, "change")) o.write_back = 1;
  if (HasWord(words, "errors")) o.no_markup = 1;
  if (HasWord(words, "quiet")) o.quiet = 1;
  if (HasWord(words, "slides")) o.split = 1;
  if (HasWord(words, "raw")) o.raw = 1;
  char wrap[kOptionValueMax + 1];
  if (words && GetOptionValue(words, "Wrap=", wrap) && wrap[0]) o.wrap = int32_t(std::strtol(wrap, nullptr, 10));
}

// An encoding name compared by its beginning; -1 when unknown.
int32_t EncodingOfName(const char* name) {
  struct Name {
    const char* prefix;
    int32_t encoding;
  };
  static const Name kNames[] = {{"raw", kEncodingRaw},          {"ascii", kEncodingAscii},
                                {"us-ascii", kEncodingAscii},   {"iso-8859-1", kEncodingLatin1},
                                {"iso88591", kEncodingLatin1},  {"latin1", kEncodingLatin1},
                                {"windows-1252", kEncodingLatin1}, {"utf8", kEncodingUtf8},
                                {"utf-8", kEncodingUtf8},       {"iso2022", kEncodingIso2022},
                                {"mac", kEncodingMac}};
  for (const Name& n : kNames)
    if (CompareAsciiNoCaseUpTo(name, n.prefix, std::strlen(n.prefix)) == 0) return n.encoding;
  return -1;
}

// "CharEncoding=" of the words; the memory source starts from utf8 and,
// without it, reads "Charset=" (an unknown name gives utf8).
void ReadCharacterEncoding(const char* words, Source source) {
  if (source == Source::kMemory) g_parser_options.char_encoding = kEncodingUtf8;
  char name[kOptionValueMax + 1] = "";
  if (words && GetOptionValueN(words, "CharEncoding=", name, kEncodingNameMax) && name[0]) {
    const int32_t encoding = EncodingOfName(name);
    if (encoding >= 0) g_parser_options.char_encoding = encoding;
    return;
  }
  if (source != Source::kMemory || !words || !GetOptionValueN(words, "Charset=", name, kEncodingNameMax) || !name[0])
    return;
  const int32_t encoding = EncodingOfName(name);
  g_parser_options.char_encoding = encoding >= 0 ? encoding : kEncodingUtf8;
}

void ReportToLogAndHost(plat::STATUS status, const char* text) {
  LogText(status, "%s", text);
  (void)ShowStatusMessage(text);  // advice only: the status is in the log
}

// "$DelayedImages" of the note whose page shows remote images: deleted when
// the note allows them ("$DelayedImagesOK"), else 17.
void MarkRemoteImages(rtaction_info* context, const html_node* body) {
  KavelRTItem* item = context ? ActionWriter(context)->item : nullptr;
  if (!item && context && ActionChunk(context)) item = ActionWriter(context)->item = ActionChunk(context)->Item;
  if (!item || !item->Handle || !HasRemoteImages(body)) return;
  char allowed[5] = "";
  const uint16_t length = plat::ItemGetText(item->Handle, "$DelayedImagesOK", allowed, sizeof allowed);
  constexpr char kDelayed[] = "$DelayedImages";
  if (length) (void)plat::ItemDelete(item->Handle, kDelayed, uint16_t(sizeof kDelayed - 1));  // advice for the reader: the import goes on without it
  else (void)plat::ItemSetNumber(item->Handle, kDelayed, 17);  // likewise
}

html_input* OpenInput(Source source, const char* text, uint32_t length, std::FILE* file, void* cursor) {
  switch (source) {
    case Source::kFile: return CreateFileInputStream(file);
    case Source::kRichText: return CreateRichTextInputStream(static_cast<html_record_cursor*>(cursor));
    default: return CreateMemoryInputStream(text, length);
  }
}

const char* InputName(Source source, const char* path) {
  if (source == Source::kMemory) return "inline text";
  if (source == Source::kRichText) return "from rich text field";
  return path;
}

int32_t PassKind(Source source) {
  if (source == Source::kFile) return kImportFile;
  return source == Source::kRichText ? kImportRichText : kImportMemoryText;
}

void RepairDoctype(html_lexer* lexer, html_node* root) {
  if (!root->first_child) return;
  if (g_parser_options.output_xhtml) (void)AdjustXhtmlDoctype(lexer, root);  // a repair in place: its answer is not a status
  else (void)AdjustHtmlDoctype(lexer, root);  // a repair in place: its answer is not a status
  if (g_parser_options.output_xml && g_parser_options.add_xml_decl) (void)EnsureXmlDeclaration(lexer, root);  // a repair in place: its answer is not a status
}

struct ParseRun {
  Source source;
  const char* text = nullptr;
  uint32_t length = 0;
  std::FILE* file = nullptr;
  void* cursor = nullptr;
  const char* path = nullptr;
  int checks = 0;
  html_import_context* import = nullptr;
  rtaction_info* context = nullptr;
  plat::STATUS status = 0;
};

// Steps from the input to the repaired doctype, inside one parser
// operation (a fatal error abandons it with 257).
void BuildAndCheck(ParseRun& run) {
  html_import_context* import = run.import;
  html_input* input = OpenInput(run.source, run.text, run.length, run.file, run.cursor);
  html_lexer* lexer = CreateLexer(input);
  lexer->error_output = g_parser_runtime.error_output;
  input->lexer = lexer;
  char named[kMetaCharsetMax + 1];
  lexer->charset_declared = CallerNamedCharset(import->options, named) ? DeclaredCharsetOf(named) : 0;
  import->lexer = lexer;
  if (g_parser_options.input_xml) {
    import->root = BuildXmlDocumentTree(lexer);
  } else {
    lexer->warnings = 0;
    if (!g_parser_options.quiet) ReportParseStart(g_parser_runtime.error_output, kParserRelease,
                                                  InputName(run.source, run.path));
    html_node* root = import->root = BuildDocumentTree(lexer);
    if (!VerifyTreeLinks(root)) {
      ReportToLogAndHost(kStatusBadInput, kLostIntegrity);
      run.status = kStatusBadInput;
    } else {
      html_node* body = GetBodyElement(root);
      if (!body) body = root;
      if (run.source == Source::kMemory && run.checks) MarkRemoteImages(run.context, body);
      if ((run.source != Source::kMemory || run.checks) &&
          TablesNestedTooDeep(body, kImportTableNestingLimit, 0)) {
        char message[128];
        std::snprintf(message, sizeof message, kDeepTables, import->session->ProductName);
        ReportToLogAndHost(kStatusTablesTooDeep, message);
        run.status = kStatusTablesTooDeep;
      }
    }
    if (!run.status) {
      const int word_html = RunCleanupPasses(lexer, root, PassKind(run.source));
      if (run.source == Source::kMemory) import->word_html = word_html;
      if (!VerifyTreeLinks(root)) {
        ReportToLogAndHost(kStatusBadInput, kLostIntegrity);
        run.status = kStatusBadInput;
      } else {
        RepairDoctype(lexer, root);
        g_parser_runtime.total_warnings += lexer->warnings;
        g_parser_runtime.total_errors += lexer->errors;
        if (!g_parser_options.quiet && root->first_child) {
          ReportDoctypeAndVersion(g_parser_runtime.error_output, lexer, InputName(run.source, run.path),
                                  GetDoctypeNode(root));
          ReportWarningCount(g_parser_runtime.error_output);
        }
      }
    }
  }
  HtmlFree(input);
  lexer->input = nullptr;
  if (lexer->errors) ReportDocumentErrors(g_parser_runtime.error_output);
}

// The course that the three set-ups share, after their words are applied
// and their input is at hand.
[[nodiscard]] plat::STATUS RunParse(ParseRun& run) {
  const plat::STATUS abandoned = RunHtmlParserOperation([&run] { BuildAndCheck(run); });
  // An abandoned parse has closed the file already.
  if (run.file && g_parser_runtime.input_file == run.file) {
    std::fclose(run.file);
    g_parser_runtime.input_file = nullptr;
  }
  if (abandoned) {
    // The operation took back every block it made: nothing of it is kept.
    run.import->root = nullptr;
    run.import->lexer = nullptr;
    return abandoned;
  }
  return run.status;
}

// Start-up, reset and the words before the encoding; 257 when the parser
// could not start.
[[nodiscard]] plat::STATUS PrepareParser(const char* words, Source source) {
  if (const plat::STATUS status = SetUpHtmlParser(1)) return status;
  (void)SetUpHtmlParser(0);  // a reset takes no memory
  g_parser_options.write_back = 1;
  ApplyLeadingWords(words);
  ReadCharacterEncoding(words, source);
  return 0;
}

// Copies the delimiters of "MarkPassthruHTML=Yes" for the marking of the
// source records, marks them and frees the copies again.
[[nodiscard]] plat::STATUS MarkPassthruSections(html_import_context* import, void* cursor) {
  char scratch[16];
  if (!import->options || !GetOptionYesNo(import->options, "MarkPassthruHTML=", scratch, 0)) return 0;
  RAZAviZiredod* session = import->session;
  import->passthru_start = KavelAllocateOptionValue(session, __LINE__, __FILE__, import->options, "PassthruHTMLStart=");
  import->passthru_end = KavelAllocateOptionValue(session, __LINE__, __FILE__, import->options, "PassthruHTMLEnd=");
  plat::STATUS status = 0;
  if (import->passthru_start && import->passthru_end && cursor) status = MarkDelimitedPassthruHTML(import, cursor);
  if (import->passthru_start) TARNO_FREE(session, import->passthru_start);
  if (import->passthru_end) TARNO_FREE(session, import->passthru_end);
  import->passthru_start = import->passthru_end = nullptr;
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS SetUpHtmlParser(int initialise) {
  if (!initialise) {
    ResetHtmlParser();
    return 0;
  }
  if (g_parser_runtime.initialised) return 0;
  // Short of memory the start-up is abandoned whole; the next one starts again.
  return RunHtmlParserOperation([] { InitHtmlParser(); });
}

[[nodiscard]] plat::STATUS ParseHTMLString(const char* text, uint32_t length, const char* words, int checks,
                                           html_import_context* import, rtaction_info* context) {
  assert(import);
  if (const plat::STATUS status = PrepareParser(words, Source::kMemory)) return status;
  ApplyTrailingWords(words);
  if (plat::STATUS status = ReadDoclinkText(import, words)) return status;
  if (!text) return kStatusNoNote;
  ParseRun run{Source::kMemory};
  run.text = text;
  run.length = length;
  run.checks = checks;
  run.import = import;
  run.context = context;
  return RunParse(run);
}

[[nodiscard]] plat::STATUS ParseHTMLFile(const char* path, const char* words, html_import_context* import) {
  assert(import);
  if (const plat::STATUS status = PrepareParser(words, Source::kFile)) return status;
  ApplyTrailingWords(words);
  ReconcileParserOptions();
  // A folder opens for reading on some systems but holds no text.
  std::FILE* file = path && *path && !plat::IsDirectory(path) ? std::fopen(path, "r") : nullptr;
  if (!file) return kStatusNoNote;
  g_parser_runtime.input_file = file;
  ParseRun run{Source::kFile};
  run.file = file;
  run.path = path;
  run.import = import;
  return RunParse(run);
}

[[nodiscard]] plat::STATUS ParseHTMLRichText(void* cursor, char* second, const char* words,
                                             html_import_context* import) {
  assert(import);
  (void)second;  // the image converter reads it from the context
  if (const plat::STATUS status = PrepareParser(words, Source::kRichText)) return status;
  if (plat::STATUS status = MarkPassthruSections(import, cursor)) return status;
  ApplyTrailingWords(words);
  ReconcileParserOptions();
  if (!cursor) return kStatusNoNote;
  ParseRun run{Source::kRichText};
  run.cursor = cursor;
  run.import = import;
  return RunParse(run);
}

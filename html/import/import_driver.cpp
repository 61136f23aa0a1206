// The driver of an HTML import: settles the unit factors, the options of the
// conversion and the document's character set, converts the head and the
// body, writes the collected records out and releases the parse.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "html/import/css_rules.h"
#include "html/import/image_attributes.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr uint32_t kWordOptionCopy = 2048;
constexpr uint16_t kUtf8 = 171;
constexpr uint16_t kParseErrors = 2;
constexpr uint16_t kParseWarnings = 1;
constexpr uint16_t kSummaryDebugLevel = 3;

// Without a copy of its own the context reads the word text as its options
// when it holds a key.
void BorrowWordOptions(html_import_context* import, const char* words) {
  if (import->options) return;
  const bool keyed = words && std::strchr(words, '=');
  const size_t length = keyed ? std::strlen(words) : 0;
  // The words whole, with at least the room a copy of options has.
  char* copy = static_cast<char*>(std::calloc(std::max<size_t>(kWordOptionCopy, length + 1), 1));
  if (!copy) return;  // the options read as absent
  if (keyed) std::memcpy(copy, words, length);
  import->options = copy;
  import->owns_options = 2;
}

void ReturnWordOptions(html_import_context* import) {
  if (import->owns_options != 2) return;
  std::free(import->options);
  import->options = nullptr;
  import->owns_options = 0;
}

void ReadConversionOptions(html_import_context* import, const char* words) {
  SetImportUnitFactors(import, words);
  char scratch[16];
  import->suppress_black_background = GetOptionYesNo(import->options, "SuppressBlackBackground=", scratch, 0);
  import->retrieve_url_images = GetOptionYesNo(import->options, "RetrieveURLImages=", scratch, 0);
}

// The set the caller or the page names; 0 when neither names one. The
// page's is the one the lexer met while reading it: the clean-up of a word
// processor's page drops its meta elements from the tree.
void SettleCharset(html_import_context* import) {
  char name[kMetaCharsetMax + 1] = "";
  if (!CallerNamedCharset(import->options, name) && import->lexer && import->lexer->charset_declared) {
    import->charset = uint16_t(import->lexer->charset_declared);
    return;
  }
  if (!name[0]) (void)GetMetaCharset(import->root, name);  // none: name stays empty
  import->charset = name[0] ? CharsetNameToID(name, kUtf8) : 0;
}

[[nodiscard]] plat::STATUS Convert(rtaction_info* context, html_import_context* import) {
  import->status = 0;
  import->walk_shortage = 0;
  html_node* head = LocateHeadElement(import->root);
  ConvertHTMLHead(context, import, head ? head : import->root, 1);
  html_node* body = GetBodyElement(import->root);
  ConvertHTMLNode(context, import, body ? body : import->root, 1);
  if (ActionChunk(context) && ActionChunk(context)->Item) ActionChunk(context)->Item->AutoSave = 0;
  const plat::STATUS written = WriteImportedRecords(context, import);
  DeleteCssStyleSheet(import->style_sheet);
  DeleteCssStyleSheet(import->second_sheet);
  import->style_sheet = import->second_sheet = nullptr;
  if (written) return written;
  return import->walk_shortage ? import->walk_shortage : import->status;
}

// The conversion is one parser operation: when the parser's memory runs
// out in it, the operation is abandoned with 257, and the parse, the style
// sheets and the records collected so far are given back unwritten.
[[nodiscard]] plat::STATUS ConvertAsParserOperation(rtaction_info* context, html_import_context* import) {
  plat::STATUS converted = 0;
  const plat::STATUS abandoned = RunReleasingHtmlParserOperation(
      [&] { converted = Convert(context, import); }, [&] { ReleaseImportContext(context, import, false); });
  return abandoned ? abandoned : converted;
}

void ReleaseParse(rtaction_info* context, html_import_context* import) {
  if (import->lexer && GetDebugLevel(import->session) >= kSummaryDebugLevel) ReportParseSummary(import->lexer);
  ReleaseImageMapIndex(import);  // its nodes go with the tree
  DestroyNodeList(import->root);
  import->root = nullptr;
  DestroyLexer(import->lexer);
  import->lexer = nullptr;
  ReturnWordOptions(import);
  EndRecordWriterDiversion(context, import);
  if (g_parser_runtime.total_warnings || g_parser_runtime.total_errors) ReportGeneralInfo();
  ShutdownHtmlParser();
}

}  // namespace

[[nodiscard]] uint16_t ConvertHTMLToRichText(const char* words, rtaction_info* context, html_import_context* import) {
  assert(context && import);
  BorrowWordOptions(import, words);
  ReadConversionOptions(import, words);
  SettleCharset(import);
  plat::STATUS converted = 0;
  const bool errors = g_parser_runtime.total_errors || (import->lexer && import->lexer->errors);
  // The parse word "errors" asks for the parser's reports alone.
  if (!errors && !g_parser_options.no_markup && import->root) converted = ConvertAsParserOperation(context, import);
  ReleaseParse(context, import);
  if (errors) return kParseErrors;
  // A failure of the walk or of the write-out is never hidden by warnings.
  if (converted) return converted;
  return g_parser_runtime.total_warnings ? kParseWarnings : 0;
}

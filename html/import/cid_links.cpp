// Attachment links of a parsed MIME body, rewritten in place.
#include "html/import/cid_links.h"

#include <cstdio>

#include "html/import/attachment_links.h"
#include "html/import/css_rules.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

// Points the attachment links of a parsed MIME body at attachments inside its own tree and answers
// with one status word. RewriteCIDLinks prepares the import and changes the tree; FinishCIDLinks
// weighs that status against the error and warning counts in the global parser runtime. The second
// half shuts the parser down, so work that needs it running belongs between the two.
constexpr uint16_t kParseErrors = 2;
constexpr uint16_t kParseWarnings = 1;

// The "charset=" option, else the document's meta charset.
void SetDocumentCharset(html_import_context* import) {
  char name[kOptionValueMax + 1] = {};
  // An absent, failing or empty option falls through to the meta tag. If the name is still empty
  // after that, the character set is UTF-8.
  if (!import->options || !GetOptionValue(import->options, "charset=", name) || !*name)
    GetMetaCharset(import->root, name);
  import->charset = *name ? CharsetNameToID(name, plat::CS_UTF8) : uint16_t(plat::CS_UTF8);
}

void ReleaseStyleSheets(html_import_context* import) {
  DeleteCssStyleSheet(import->style_sheet);
  DeleteCssStyleSheet(import->second_sheet);
  import->style_sheet = nullptr;
  import->second_sheet = nullptr;
}

}  // namespace

uint16_t RewriteCIDLinks(const char* pixel_options, rtaction_info* context, html_import_context* import) {
  if (!import) return kStatusBadInput;
  SetImportUnitFactors(import, pixel_options);
  char scratch[11];
  import->suppress_black_background =
      import->options && GetOptionYesNo(import->options, "SuppressBlackBackground=", scratch, 0) ? 1 : 0;
  SetDocumentCharset(import);
  // With markup switched off or a parse error counted, the tree stays as parsed and the answer is
  // the status the import already had.
  if (!g_parser_options.no_markup && import->lexer && import->lexer->errors == 0) {
    import->status = 0;
    // A new reference takes parser memory: when it runs out, the tree is
    // given back half rewritten and never written.
    const plat::STATUS abandoned = RunReleasingHtmlParserOperation(
        [&] { RewriteAttachmentLinks(context, import, import->root, 1); },
        [&] { ReleaseImportContext(context, import, false); });
    ReleaseStyleSheets(import);
    if (abandoned) return static_cast<uint16_t>(abandoned);
  }
  return static_cast<uint16_t>(import->status);
}

uint16_t FinishCIDLinks(uint16_t rewrite_status) {
  if (g_parser_runtime.total_warnings || g_parser_runtime.total_errors) ReportGeneralInfo();
  if (g_parser_runtime.error_output) {
    std::fclose(g_parser_runtime.error_output);
    g_parser_runtime.error_output = nullptr;
  }
  // Both counts are copied before the shutdown because the answer below is chosen after it.
  const bool errors = g_parser_runtime.total_errors > 0, warnings = g_parser_runtime.total_warnings > 0;
  ShutdownHtmlParser();
  if (rewrite_status == kStatusBadInput) return rewrite_status;  // never hidden by what the parse counted
  // Errors outrank warnings: one error and four warnings answer 2, not 1.
  if (errors) return kParseErrors;
  if (warnings) return kParseWarnings;
  return rewrite_status;
}

uint16_t ConvertCIDLinks(const char* pixel_options, rtaction_info* context, html_import_context* import) {
  if (!import) return kStatusBadInput;
  return FinishCIDLinks(RewriteCIDLinks(pixel_options, context, import));
}

// The import's entry points registered with the engine's inserting actions.
#include "html/import/html_import.h"
#include "richtext/engine/html_import_hook.h"

namespace {

[[nodiscard]] plat::STATUS FromMemory(const char* text, uint32_t length, const char* options,
                                      rtaction_info* context) {
  return ImportHTMLFromMemory(text, length, options, context, nullptr, 0);
}

constexpr HtmlImportHook kHtmlImportHook{ImportHTMLFromFile, FromMemory, ImportHTMLFromRichText};

}  // namespace

void RegisterHTMLImport() { RegisterHtmlImportHook(&kHtmlImportHook); }

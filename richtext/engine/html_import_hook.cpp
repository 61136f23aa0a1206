// The HTML import, through the hook that is registered with every chunk.
#include "richtext/engine/html_import_hook.h"

#include "format/statuses.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

// constinit sets the slot up before any dynamic initialiser runs, so a registration made from
// another file's static initialiser cannot be overwritten by this one's set-up.
constinit HookSlot<HtmlImportHook> g_html_import;

const HtmlImportHook* Import() { return g_html_import.Get(); }

}  // namespace

void RegisterHtmlImportHook(const HtmlImportHook* hook) { g_html_import.Register(hook); }

plat::STATUS ImportHTMLFileThroughHook(const char* path, const char* options, rtaction_info* context) {
  const HtmlImportHook* hook = Import();
  if (!hook) return kStatusDependencyFailed;
  return hook->from_file(path, options, context);
}

plat::STATUS ImportHTMLTextThroughHook(const char* text, uint32_t length, const char* options,
                                       rtaction_info* context) {
  const HtmlImportHook* hook = Import();
  if (!hook) return kStatusDependencyFailed;
  // The length goes on unchanged, and 0 makes the import read up to a terminating zero, so a
  // counted text that is empty must not arrive here as 0.
  return hook->from_memory(text, length, options, context);
}

plat::STATUS ImportHTMLRichTextThroughHook(char* text, char* second, const char* options, rtaction_info* context) {
  const HtmlImportHook* hook = Import();
  if (!hook) return kStatusDependencyFailed;
  // Both texts go on as writable pointers, so callers should not pass literals.
  return hook->from_rich_text(text, second, options, context);
}

// The running HTML import's part in the links the builders write, through
// the hook the import registers.
#include "richtext/construct/import_link_hook.h"

#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

constinit HookSlot<ImportLinkHook> g_import_links;

// The hook while records go to a running import; null otherwise.
const ImportLinkHook* RunningImportHook(const void* import_sink) {
  return import_sink ? g_import_links.Get() : nullptr;
}

}  // namespace

void RegisterImportLinkHook(const ImportLinkHook* hook) { g_import_links.Register(hook); }

bool WriteImportedLinkText(rtaction_info* context, void* import_sink, plat::STATUS* status) {
  if (!import_sink) return false;
  const ImportLinkHook* hook = g_import_links.Get();
  if (!hook) {
    *status = kStatusDependencyFailed;
    return true;
  }
  return hook->write_current_text(context, import_sink, status);
}

const char* ImportedLinkColour(void* import_sink) {
  const ImportLinkHook* hook = RunningImportHook(import_sink);
  return hook ? hook->link_colour(import_sink) : nullptr;
}

bool ImportedAnchorRecord(void* import_sink, const cdrecord_info** anchor) {
  const ImportLinkHook* hook = RunningImportHook(import_sink);
  if (!hook) return false;
  *anchor = hook->anchor_record(import_sink);
  return true;
}

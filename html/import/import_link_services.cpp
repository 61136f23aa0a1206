// The import's part in the links the builders write while records go to
// it, registered with the builders.
#include "html/import/import_link_services.h"

#include "html/import/import_context.h"
#include "html/import/import_links.h"
#include "html/import/import_sink.h"
#include "richtext/construct/construct.h"

namespace {

bool WriteCurrentText(rtaction_info* context, void* import, plat::STATUS* status) {
  auto* running = static_cast<html_import_context*>(import);
  html_node* node = ImportCurrentTextNode(running);
  if (!node) return false;
  *status = CalcFontFromHTML(context, running, node);
  return true;
}

const char* LinkColour(void* import) { return ImportLinkColour(static_cast<html_import_context*>(import)); }

constexpr ImportLinkHook kImportLinkHook{WriteCurrentText, LinkColour, ImportAnchorRecord};

}  // namespace

void RegisterImportLinkServices() { RegisterImportLinkHook(&kImportLinkHook); }

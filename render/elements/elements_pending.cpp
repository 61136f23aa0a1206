// Element renderers of later steps: layout regions and embedded controls
// and views.
#include "render/elements/elements.h"

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "render/render.h"
#include "richtext/records/records.h"

uint16_t ProcessXMLLayout(render_info* context, uint16_t /*level*/) {
  // not built yet: layout regions (renders nothing and steps past the record)
  if (context && context->CurrentRecord) context->CurrentRecord = context->CurrentRecord->next;
  return 0;
}

uint16_t ProcessXMLEmbeddedCtl(render_info* /*context*/, uint16_t /*signature*/) {
  // not built yet: embedded controls (nothing written)
  return kStatusBadInput;
}

uint16_t ProcessXMLEmbeddedView(render_info* /*context*/, uint16_t /*signature*/) {
  // not built yet: embedded views (nothing written)
  return kStatusBadInput;
}

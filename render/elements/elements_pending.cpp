// Element renderers of tables, layout regions and choice fields.
#include "render/elements/elements.h"

#include "render/render.h"
#include "richtext/records/records.h"

uint16_t ProcessXMLTable(render_info* context, uint16_t /*nested_kind*/, uint16_t /*level*/) {
  // not built yet: tables (renders nothing and steps past the record)
  if (context && context->CurrentRecord) context->CurrentRecord = context->CurrentRecord->next;
  return 0;
}

uint16_t ProcessXMLLayout(render_info* context, uint16_t /*level*/) {
  // not built yet: layout regions (renders nothing and steps past the record)
  if (context && context->CurrentRecord) context->CurrentRecord = context->CurrentRecord->next;
  return 0;
}

uint16_t ProcessXMLChoiceField(render_info* context, cdrecord_info* record, uint16_t /*form*/,
                               uint16_t /*kind*/) {
  // not built yet: choice fields (writes nothing)
  if (!context || (!record && !context->CurrentRecord)) return 257;
  return 0;
}

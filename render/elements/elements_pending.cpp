// Element renderers of tables, layout regions, choice fields and pass-through
// HTML.
#include "render/elements/elements.h"

#include "render/render.h"
#include "richtext/records/records.h"
#include "session/session.h"

uint16_t ProcessXMLTable(render_info* context, uint16_t /*nested_kind*/, uint16_t /*level*/) {
  // not built yet: tables (renders nothing and steps past the table's end)
  if (!context || !context->CurrentRecord) return 0;
  cdrecord_info* r = context->CurrentRecord;
  while (r && !IsTableCellSignature(r->record_type) && !IsTableEndSignature(r->record_type))
    r = r->next;
  cdrecord_info* end = r && IsTableCellSignature(r->record_type) ? FindTableEnd(context, r) : r;
  if (!end) return kStatusBadStructure;
  context->CurrentRecord = end->next;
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

uint16_t ProcessXMLPassthru(render_info* context, uint16_t /*nested_kind*/) {
  // not built yet: pass-through HTML (copies nothing; stops on the HTML end record)
  if (!context || !context->CurrentRecord) return 0;
  for (cdrecord_info* r = context->CurrentRecord->next; r; r = r->next) {
    if (r->record_type == kSigPassthruEnd) {
      context->CurrentRecord = r;
      return 0;
    }
  }
  return kStatusBadStructure;
}

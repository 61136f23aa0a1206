// The paragraph definitions a rendering run keeps: slots 1 to
// ParagraphDefCount of ParagraphDefs, in the order of the records.
#pragma once
#include <cstdint>

#include "render/render_context.h"
#include "richtext/records/records.h"

// The last slot that can hold a kept definition.
uint16_t LastKeptSlot(const render_info* context);

// Marks whether the kept definitions' record numbers never decrease, which
// lets the look-ups below skip by halving to the record they start from.
void NoteParagraphDefOrder(render_info* context);

// The slot of the first kept definition at or after slot 1 whose record number
// is above `last_record_number` (ParagraphDefCount + 1 when none is).
uint16_t FirstDefinitionSlotAfter(const render_info* context, uint32_t last_record_number);

// The slot of the last kept definition whose record number is at most
// `last_record_number` and that `matches`; 0 when none does.
template <class Match>
uint16_t LastDefinitionSlot(const render_info* context, uint32_t last_record_number, Match matches) {
  if (!context->ParagraphDefs) return 0;
  const uint16_t end = FirstDefinitionSlotAfter(context, last_record_number);
  for (uint16_t i = end; i-- > 1;) {
    const cdrecord_info* def = context->ParagraphDefs[i];
    if (def && def->record_number <= last_record_number && matches(def)) return i;
  }
  return 0;
}

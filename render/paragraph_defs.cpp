// Look-ups over the paragraph definitions a rendering run keeps.
#include "render/paragraph_defs.h"

// Records whether the kept definitions stand in record order and, if so, finds by halving where a
// look-up begins. NoteParagraphDefOrder has to run once the slots are filled.
uint16_t LastKeptSlot(const render_info* c) {
  return c->ParagraphDefCount < kParagraphDefSlots ? c->ParagraphDefCount : kParagraphDefSlots - 1;
}

void NoteParagraphDefOrder(render_info* c) {
  c->ParagraphDefsOrdered = 1;
  const uint16_t last = LastKeptSlot(c);
  for (uint16_t i = 2; c->ParagraphDefs && i <= last; ++i) {
    const cdrecord_info* before = c->ParagraphDefs[i - 1];
    const cdrecord_info* def = c->ParagraphDefs[i];
    // An empty slot clears the flag too, because the halving reads its middle slot without a null
    // check.
    if (!before || !def || def->record_number < before->record_number) {
      c->ParagraphDefsOrdered = 0;
      return;
    }
  }
}

uint16_t FirstDefinitionSlotAfter(const render_info* c, uint32_t last_record_number) {
  uint16_t low = 1, high = static_cast<uint16_t>(LastKeptSlot(c) + 1);
  // High is past the last kept slot, so callers test the record numbers themselves.
  if (!c->ParagraphDefsOrdered) return high;
  while (low < high) {
    const uint16_t middle = static_cast<uint16_t>(low + (high - low) / 2);
    if (c->ParagraphDefs[middle]->record_number <= last_record_number) low = static_cast<uint16_t>(middle + 1);
    else high = middle;
  }
  return low;
}

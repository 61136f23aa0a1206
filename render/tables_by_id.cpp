// The run's record tables ordered by the paragraph-definition ID they name.
#include "render/tables_by_id.h"

#include <algorithm>
#include <vector>

#include "render/attribute_helpers.h"
#include "render/paragraph_defs.h"
#include "render/paragraph_records.h"

namespace {

constexpr uint32_t kNamedId = 6;  // the ID word of a style-name record

uint16_t LastStyleNameSlot(const render_info* c) {
  return c->StyleNameCount < kStyleNameSlots ? c->StyleNameCount : kStyleNameSlots - 1;
}

uint16_t NamedId(const render_info* c, const cdrecord_info* r, uint32_t offset) {
  return TranslatePABID(c, pararec::Word(r, offset));
}

// Orders slots 1 to `last` of `records` that hold a record.
template <uint16_t N>
void Order(const render_info* c, slots_by_id<N>* o, cdrecord_info* const* records, uint16_t last,
           uint32_t offset) {
  // Each slot as one key that sorts by ID, then from the last slot down.
  std::vector<uint32_t> keys;
  keys.reserve(last);
  for (uint16_t i = last; i >= 1; --i)
    if (records[i]) keys.push_back(uint32_t(NamedId(c, records[i], offset)) << 16 | uint16_t(~i));
  std::sort(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size(); ++i) {
    o->ids[i] = uint16_t(keys[i] >> 16);
    o->slots[i] = uint16_t(~keys[i]);
  }
  o->count = uint16_t(keys.size());
  o->remaps = c->RemapCount;
  o->tables = c->RecordTablesTaken + 1;
}

template <uint16_t N>
bool Valid(const render_info* c, const slots_by_id<N>& o) {
  return o.tables == c->RecordTablesTaken + 1 && o.remaps == c->RemapCount;
}

// The first of the ID's slots, the later first, that `accept` takes; 0 when none.
template <uint16_t N, class Accept>
uint16_t FirstNaming(const slots_by_id<N>& o, uint16_t id, Accept accept) {
  const uint16_t* end = o.ids + o.count;
  for (const uint16_t* at = std::lower_bound(o.ids, end, id); at != end && *at == id; ++at)
    if (accept(o.slots[at - o.ids])) return o.slots[at - o.ids];
  return 0;
}

}  // namespace

void OrderRecordTablesById(render_info* c) {
  Order(c, &c->StyleNamesById, c->StyleNameRecords, LastStyleNameSlot(c), kNamedId);
  Order(c, &c->DefinitionsById, c->ParagraphDefs, c->ParagraphDefs ? LastKeptSlot(c) : uint16_t(0), kPabId);
}

uint16_t StyleNameSlotBefore(render_info* c, uint16_t id, uint32_t record_number) {
  const auto before = [&](uint16_t slot) { return c->StyleNameRecords[slot]->record_number < record_number; };
  if (Valid(c, c->StyleNamesById)) return FirstNaming(c->StyleNamesById, id, before);
  for (uint16_t i = LastStyleNameSlot(c); i >= 1; --i)
    if (c->StyleNameRecords[i] && before(i) && NamedId(c, c->StyleNameRecords[i], kNamedId) == id) return i;
  return 0;
}

uint16_t DefinitionSlotNaming(const render_info* c, uint16_t id, uint32_t record_number) {
  if (!Valid(c, c->DefinitionsById))
    return LastDefinitionSlot(c, record_number, [&](const cdrecord_info* d) { return NamedId(c, d, kPabId) == id; });
  return FirstNaming(c->DefinitionsById, id,
                     [&](uint16_t slot) { return c->ParagraphDefs[slot]->record_number <= record_number; });
}

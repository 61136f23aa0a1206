// The END record that closes a BEGIN group.
#include "richtext/engine/group_end.h"

#include "format/record_signatures.h"
#include "richtext/records/records.h"

const cdrecord_info* ClosingEnd(const cdrecord_info* begin, bool (*stops)(uint16_t signature)) {
  int32_t depth = 0;
  for (const cdrecord_info* n = begin; n && n->record_length; n = n->next) {
    if (n != begin && stops && stops(n->record_type)) return nullptr;
    if (IsBeginRecord(n->record_type)) ++depth;
    // The BEGIN itself raises the depth to 1 and its own END returns it to 0. An END met first
    // makes it -1, which gives null.
    if (IsEndRecord(n->record_type) && --depth <= 0) return depth == 0 ? n : nullptr;
  }
  return nullptr;
}

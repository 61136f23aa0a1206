// Element renderers of later steps: fields.
#include "render/elements/elements.h"

#include "render/render.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

uint16_t Wrapped(const cdrecord_info* r) {
  return r->record_length >= kGroupSignature + 2 ? ReadWord(r->data + kGroupSignature) : 0;
}

// The record after the END that closes the group begun at `begin`, counting
// inner groups of the same kind; null when none does.
cdrecord_info* PastGroupEnd(cdrecord_info* begin) {
  const uint16_t kind = Wrapped(begin);
  int depth = 0;
  for (cdrecord_info* r = begin; r; r = r->next) {
    if (r->record_type == kSigBegin && Wrapped(r) == kind) ++depth;
    if (r->record_type == kSigEnd && Wrapped(r) == kind && --depth == 0) return r;
  }
  return nullptr;
}

}  // namespace


uint16_t ProcessXMLField(render_info* context, uint16_t /*nested_kind*/) {
  // not built yet: fields (renders nothing; a field group is passed over to its END)
  if (!context || !context->CurrentRecord || context->CurrentRecord->record_type != kSigBegin)
    return 0;
  cdrecord_info* end = PastGroupEnd(context->CurrentRecord);
  if (!end) return kStatusBadStructure;
  context->CurrentRecord = end->next;
  return 0;
}

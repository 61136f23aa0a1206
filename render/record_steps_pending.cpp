// The element step of the record loop.
#include "render/record_steps.h"

#include "richtext/records/records.h"

namespace {

void StepPast(render_info* context) {
  if (context->CurrentRecord) context->CurrentRecord = context->CurrentRecord->next;
}

}  // namespace

uint16_t ProcessXMLElementRecord(render_info* context, uint16_t /*nested_kind*/,
                                 uint16_t /*level*/, int /*mode*/, int* /*skip_it*/,
                                 int* after) {
  // not built yet: the element record dispatch (renders nothing)
  StepPast(context);
  if (after) *after = kStepGoOn;
  return 0;
}

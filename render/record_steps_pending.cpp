// The head and paragraph steps of the record loop.
#include "render/record_steps.h"

#include "richtext/records/records.h"

namespace {

void StepPast(render_info* context) {
  if (context->CurrentRecord) context->CurrentRecord = context->CurrentRecord->next;
}

}  // namespace

void WriteDocumentHead(render_info* /*context*/) {
  // not built yet: the document head and body opening (writes nothing)
}

uint16_t BuildNamedStyleSheet(render_info* /*context*/) {
  // not built yet: the named-style sheet (builds nothing)
  return 0;
}

void ReleaseNamedStyleSheet(render_info* context) {
  // not built yet: the named-style sheet (none is ever built, so nothing to free)
  if (context) context->CurrentRestoredStyle = nullptr;
}

uint16_t ProcessXMLParagraphReference(render_info* context, uint16_t /*nested_kind*/,
                                      uint16_t /*level*/, int* /*skip_it*/, int* after) {
  // not built yet: paragraph rendering (renders nothing)
  StepPast(context);
  if (after) *after = kStepGoOn;
  return 0;
}

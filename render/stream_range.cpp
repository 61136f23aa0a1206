// The range of a run, the rendering note and the flush rule between records.
#include "KavelRTItem.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/stream_internal.h"
#include "richtext/records/records.h"
#include "session/session.h"

// Helpers for moving through the records, choosing the note to render and deciding between records
// whether to flush or end the call.
void StepToNextRecord(render_info* c) {
  if (c->CurrentRecord) c->CurrentRecord = c->CurrentRecord->next;
}

plat::NOTEHANDLE RenderingNote(const render_info* c) {
  if (!c->RenderedItem) return 0;
  return c->RenderedItem->EvalNoteHandle ? c->RenderedItem->EvalNoteHandle
                                         : c->RenderedItem->Handle;
}

flush_outcome ApplyFlushRule(render_info* c, bool blocks_only) {
  if (c->WriteStatus && !blocks_only) return {c->WriteStatus, true};
  const uint32_t used = MainTextLength(c);
  if (c->BlockSize != 0) {
    // With BlockSize 1000 the limit is 1004 / 4 * 3 = 753, so 753 characters wait and 754 flush.
    if (used <= (c->BlockSize + 4) / 4 * 3) return {0, false};
    if (c->PendingLinkStart) CloseAutomaticLink(c);
    return {RunFlushSteps(c, 0, 0), false};
  }
  if (blocks_only) return {0, false};
  // A capacity of 500 or less gives 0 instead of wrapping around, so any text at all then aborts.
  const uint32_t reserve_at = c->BufferCapacity > 500 ? c->BufferCapacity - 500 : 0;
  if (used > reserve_at) return {kStatusOutOfMemory, true};
  return {0, false};
}

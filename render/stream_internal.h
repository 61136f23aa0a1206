// The parts of the record stream driver, one concern per file.
#pragma once
#include <cstdint>
#include <limits>

#include "platform/types.h"
#include "render/render_context.h"
#include "render/stream_driver.h"
#include "richtext/cdrecord/cdrecord.h"

// What the flush rule asks of the loop.
struct flush_outcome {
  uint16_t status;  // status of the flush, or 263
  bool abort;       // the main buffer is full: end the call at once (error exit)
};

// The flush rule between records: flushes once the text passes three
// quarters of BlockSize; with BlockSize 0 (and not blocks_only) a text longer
// than BufferCapacity - 500, or a write that was cut, aborts with 263.
flush_outcome ApplyFlushRule(render_info* context, bool blocks_only);

// Record number of the last record of the range (the largest number when
// LastRecord is null), and whether a record lies in the range: inline, as
// every walk asks for each record it passes.
inline uint32_t LastRecordNumber(const render_info* context) {
  return context->LastRecord ? context->LastRecord->record_number : std::numeric_limits<uint32_t>::max();
}
inline bool InRange(const render_info* context, const cdrecord_info* record) {
  return record && record->record_number <= LastRecordNumber(context);
}
void StepToNextRecord(render_info* context);

// The note being rendered: the item's rendering note, else its own note.
plat::NOTEHANDLE RenderingNote(const render_info* context);

// Level-0 entry: the rendering note, the character sets, DocumentUniqueId,
// the named-style sheet, AtBlockStart and a table left open by the last run.
void EnterDocumentRun(render_info* context);
// DocumentUniqueId of the run (a plain name, never a path).
void ComputeDocumentUniqueId(render_info* context);

// One step of the record loop for the record at CurrentRecord.
[[nodiscard]] uint16_t RunRecordStep(render_info* context, uint16_t nested_kind, uint16_t level, int mode,
                       int* skip_it, int* after);

// The plain-text loop over the range (Flavour 0).
void RunPlainTextLoop(render_info* context);

// The finishing steps of a mode-2 call: the table left open, then the final
// flush; the flush's status.
[[nodiscard]] uint16_t FinishDeferredDocument(render_info* context);
// End of a call that reached the end of its loop: at level 0 the document is
// closed, the final flush made (mode 0), the per-run lists freed and the
// character sets released. Returns `failed`.
uint16_t EndDocumentRun(render_info* context, uint16_t level, int mode, uint16_t failed);
// Error exit: the per-run lists freed, the rendering note unset; returns status.
[[nodiscard]] uint16_t AbortDocumentRun(render_info* context, uint16_t status);
// Frees the per-run lists of the head: border classes, paragraph classes and
// the interned declaration texts.
void FreeRunLists(render_info* context);
// Copies the markup kept for the end of the body to the output, expanding
// attachment markers, and lets it go.
void WriteBottomAttachments(render_info* context);

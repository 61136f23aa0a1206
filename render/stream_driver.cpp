// The record stream driver: entry, the record loop and its exits.
#include "render/stream_driver.h"

#include "KavelRTItem.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/record_steps.h"
#include "render/stream_internal.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// The trace level is read once per rendering, when the run enters at the top
// level; nested streams of the same run keep it.
void TraceEntry(render_info* c, uint16_t level) {
  if (level == 0) c->DebugLevel = GetDebugLevel(c->Session);
  if (c->DebugLevel > 1) {
    char line[128];
    std::snprintf(line, sizeof line, "ProcessXMLStream - Nesting %d - Ctx_->record#=%ld", level,
                  c->CurrentRecord ? static_cast<long>(c->CurrentRecord->record_number) : 0L);
    ShowStatusMessage(line);
    LogText(0, "%s", line);
  }
  if (c->DebugLevel > 2 && level > 8) LogText(0, "PrXMLStr - Nesting deep at %d", level);
}

// The host's hook answers nonzero: the run stops, the document is closed.
bool Interrupted() {
  InterruptionHook hook = GetInterruptionHook();
  if (!hook || hook() == 0) return false;
  ShowStatusMessage("TARNO: Interrupted by user!");
  return true;
}

// Runs the record loop unless `status` is already set; the status of the
// step that ended it (0 at the end of the range or after an interruption).
// *aborted: the buffer filled; *returned: a nested call returns at once.
[[nodiscard]] uint16_t RunRecordLoop(render_info* c, uint16_t nested, uint16_t level, int mode, uint16_t status,
                       bool* aborted, bool* returned) {
  int skip_it = 0;
  while (status == 0 && InRange(c, c->CurrentRecord)) {
    if (Interrupted()) break;
    PrefetchAhead(c->CurrentRecord);
    int after = kStepGoOn;
    status = RunRecordStep(c, nested, level, mode, &skip_it, &after);
    if (after == kStepReturn && level > 0) {
      *returned = true;
      return status;
    }
    if (after == kStepNoFlush) continue;
    const flush_outcome flush = ApplyFlushRule(c, false);
    if (flush.abort) {
      *aborted = true;
      return flush.status;
    }
    if (status == 0) status = flush.status;
  }
  return status;
}

}  // namespace

uint16_t RendererDebugLevel(const render_info* context) { return context ? context->DebugLevel : 0; }

uint16_t ProcessXMLStream(render_info* c, uint16_t nested, uint16_t level, int mode) {
  if (!c) return kStatusBadInput;
  TraceEntry(c, level);
  ResetOutputBuffer(c, kSideBuffer2, 0);
  CatchUpMainCursor(c);
  if (level == 0) EnterDocumentRun(c);

  if (mode == 2) {
    const uint16_t status = FinishDeferredDocument(c);
    return status ? AbortDocumentRun(c, status) : EndDocumentRun(c, level, mode, 0);
  }
  if (c->Flavour == genopt::FlavourPlain) {
    RunPlainTextLoop(c);
    return EndDocumentRun(c, level, mode, c->WriteStatus);
  }
  if (level == 0) WriteDocumentHead(c);
  const flush_outcome first = ApplyFlushRule(c, false);
  if (first.abort) return AbortDocumentRun(c, first.status);

  bool aborted = false;
  bool returned = false;
  const uint16_t status = RunRecordLoop(c, nested, level, mode, first.status, &aborted, &returned);
  if (aborted) return AbortDocumentRun(c, status);
  if (returned) return status;
  return EndDocumentRun(c, level, mode, status);
}

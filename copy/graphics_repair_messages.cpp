// The graphics repair's counters and messages.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/graphics_repair.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace repair {
namespace {

// Keeps the repair's two counters and passes its messages on. Format fills the one buffer in the
// Run, and Report then logs it, shows it or adds it to the chunk's message list, so Report must
// follow before the next Format overwrites the text. The counters live in the session's globals
// and outlast a single Run.
constexpr int kShownFromLevel = 3;

// The defects found are the session's repair count; the value beside it
// counts those left unfixed.
uint16_t& Found(Run& run) { return run.c->session->Globals->PropertyTruth; }
// Taking the globals directly lets ClearUnfixedGraphicDefects reset the count without a Run.
uint16_t& Unfixed(SessionGlobals* globals) { return globals->TargetRecordType; }
uint16_t& Unfixed(Run& run) { return Unfixed(run.c->session->Globals); }

}  // namespace

void CountDefect(Run& run) { ++Found(run); }
void CountUnfixed(Run& run) { ++Unfixed(run); }

void Format(Run& run, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Longer text is cut to the buffer and still ends in a zero byte.
  std::vsnprintf(run.message, sizeof run.message, format, args);
  va_end(args);
}

const char* Lead() { return "Tarno: Defect detected! Faulty image."; }

long Ordinal(const cdrecord_info* node) { return node ? long(node->record_number) : 0; }

void Tag(Run& run, const Group& group, char* tag, uint32_t size) {
  std::snprintf(tag, size, "[UNID %s, Rec# %ld]", run.unid, Ordinal(group.start));
}

void AddToList(Run& run) {
  KavelRTChunk* chunk = run.c->chunk;
  // A full list drops the message silently.
  if (!chunk || !chunk->MessageList || chunk->MessageListLength >= chunk->MessageListSize) return;
  const uint32_t room = chunk->MessageListSize - chunk->MessageListLength;
  char* at = chunk->MessageList + chunk->MessageListLength;
  const int written = std::snprintf(at, room, "%d) %s", int(Unfixed(run)), run.message);
  if (written < 0) return;
  // The entry is cut to the room left; its closing zero byte counts.
  const uint32_t used = uint32_t(written) + 1 < room ? uint32_t(written) + 1 : room;
  at[used - 1] = 0;
  chunk->MessageListLength = uint16_t(chunk->MessageListLength + used);
}

void Report(Run& run, int from, bool to_list, bool never_shown) {
  // A negative from skips both log and status, leaving just the list.
  if (from >= 0 && run.level >= from) {
    LogText(0, "%s", run.message);
    if (!never_shown && run.level >= kShownFromLevel) ShowStatusMessage(run.message);
  }
  if (to_list) AddToList(run);
}

}  // namespace repair

void ClearUnfixedGraphicDefects(SessionGlobals* globals) {
  // Leaves the count of defects found as it is.
  if (globals) repair::Unfixed(globals) = 0;
}

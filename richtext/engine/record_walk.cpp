// The walk step: keeps the nesting counters and the paragraph definition in
// force for each record, asks the matcher where the record stands, and runs
// the action routine on the records of a target.
#include <atomic>
#include <cassert>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// The host's hook for the process, set by the host and read by every walk.
std::atomic<InterruptionHook> g_interruption_hook{nullptr};

bool Interrupted(uint32_t walked) {
  if (walked % 100 != 1) return false;
  const InterruptionHook hook = g_interruption_hook.load(std::memory_order_acquire);
  if (!hook || !hook()) return false;
  ShowStatusMessage("TARNO: Interrupted by user!");
  return true;
}

uint16_t InnermostBegun(const rtaction_info* c) {
  return c->begin_depth > 0 ? c->begin_stack[c->begin_depth - 1] : 0;
}

void TrackTables(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c) {
  if ((IsBeginRecord(s) && BegunSignature(record, length) == kSigPreTable) ||
      (s == kSigPreTable && !c->pretable_open)) {
    c->pretable_open = 1;
    ++c->table_depth;
  } else if (IsTableBeginSignature(s)) {
    if (!c->pretable_open) ++c->table_depth;
  } else if (IsTableCellSignature(s)) {
    c->pretable_open = 0;
  } else if (IsTableEndSignature(s)) {
    c->orphan_table_end = 0;
    if (c->table_depth < 1)
      c->orphan_table_end = 1;
    else
      --c->table_depth;
  }
}

void TrackBeginGroups(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c) {
  if (IsBeginRecord(s)) {
    if (c->begin_depth < kBeginStackDepth) {
      c->begin_stack[c->begin_depth] = BegunSignature(record, length);
      ++c->begin_depth;
    }
  } else if (IsEndRecord(s) && c->begin_depth > 0) {
    --c->begin_depth;
  }
}

// A text record's head is the template of text the item writes later.
void KeepTextTemplate(const uint8_t* record, uint32_t length, const rtaction_info* c) {
  KavelRTItem* item = c->writer.item;
  if (item && item->Backend && length >= kTextChars) std::memcpy(item->Backend->TextTemplate, record, kTextChars);
}

// The paragraph definition and reference in force, outside tables only: a
// table the walk is inside (whether or not its records are written back
// yet) or one the writer has open.
bool OutsideTables(const rtaction_info* c) {
  if (c->table_depth > 0) return false;
  const int level = c->writer.table_level;
  return level < 0 || level >= kWriterLevels || !c->writer.in_table[level];
}

void TakeParagraphDefinition(const uint8_t* record, uint32_t length, rtaction_info* c) {
  uint8_t* pab = c->writer.current_pab;
  std::memset(pab + kPabFixedLength, 0, kPabRecordSize - kPabFixedLength);
  const uint32_t n = length < kPabRecordSize ? length : kPabRecordSize;
  std::memcpy(pab, record, n);
  WriteWord(pab + kRecordLengthField, uint16_t(length));
  c->pab_seen = 1;
}

// Leaves one level of nesting. An end without its begin (damaged records)
// leaves the depth at 0: a depth never goes negative.
void LeaveLevel(int32_t* depth) {
  if (*depth > 0) --*depth;
}

void TrackHotspotsAndRest(const uint8_t* record, uint16_t s, uint32_t length, uint16_t previous,
                          rtaction_info* c) {
  assert(c->hotspot_depth >= 0 && "the hotspot depth is never negative");
  assert(c->layer_depth >= 0 && "the layer depth is never negative");
  const uint16_t begun = IsBeginRecord(s) || IsEndRecord(s) ? BegunSignature(record, length) : 0;
  const uint16_t innermost = InnermostBegun(c);
  if ((s == kSigHotspotBegin && previous != kSigHotspotBeginV4) || s == kSigHotspotBeginV4) {
    // The BEGIN of a group around the hotspot already counted it.
    if (innermost != kSigHotspotBeginV4) ++c->hotspot_depth;
    return;
  }
  if (IsBeginRecord(s) &&
      (begun == kSigHotspotBeginV4 || begun == kSigHotspotBegin || begun == kSigHotspotContinuation)) {
    ++c->hotspot_depth;
    return;
  }
  if (((s == kSigHotspotEnd || s == kSigHotspotEndV4) && innermost != kSigHotspotBeginV4) ||
      (IsEndRecord(s) && IsHotspotEndSignature(begun))) {
    LeaveLevel(&c->hotspot_depth);
    return;
  }
  if (IsBeginRecord(s) && begun == kSigLayer) {
    ++c->layer_depth;
  } else if (IsEndRecord(s) && begun == kSigLayer) {
    LeaveLevel(&c->layer_depth);
  } else if (s == kSigText) {
    KeepTextTemplate(record, length, c);
  } else if (s == kSigPabDefinition) {
    if (OutsideTables(c)) TakeParagraphDefinition(record, length, c);
  } else if (s == kSigPabReference) {
    if (OutsideTables(c) && length >= kPabRefLength)
      std::memcpy(c->writer.current_pab_ref + kPabRefId, record + kPabRefId, 2);
  } else if (s == kSigIgnore && length >= 8) {
    const uint16_t flags = ReadWord(record + 6);
    if ((flags & 1) && !c->target_open) c->in_ignore_group = 1;
    if (flags & 2) c->in_ignore_group = 0;
  }
}

}  // namespace

void SetInterruptionHook(InterruptionHook hook) { g_interruption_hook.store(hook, std::memory_order_release); }
InterruptionHook GetInterruptionHook() { return g_interruption_hook.load(std::memory_order_acquire); }
uint16_t LastWalkedRecordType(const RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->last_walked_type : 0;
}
void SetLastWalkedRecordType(RAZAviZiredod* session, uint16_t signature) {
  if (session && session->Globals) session->Globals->last_walked_type = signature;
}

[[nodiscard]] plat::STATUS ProcessRecordCallback(const uint8_t* record, uint16_t signature, uint32_t length,
                                   rtaction_info* c) {
  c->record_handled = 0;
  c->skip_action = 0;
  ++c->walked_records;
  if (Interrupted(c->walked_records)) return kStatusBadInput;

  c->record_mark = c->walked_records;
  SessionGlobals* g = c->session->Globals;
  c->previous_record_type = c->walked_records > 1 ? g->last_walked_type : 0;
  g->last_walked_type = signature;
  const uint16_t previous = c->previous_record_type;

  assert((record || length == 0) && "a record with a length has bytes");
  TrackTables(record, signature, length, c);
  TrackBeginGroups(record, signature, length, c);
  TrackHotspotsAndRest(record, signature, length, previous, c);
  assert(c->table_depth >= 0 && "an orphan table end never takes the depth below 0");
  assert(c->begin_depth >= 0 && c->begin_depth <= kBeginStackDepth && "the begin stack stays in its bounds");

  plat::STATUS status = 0;
  if (!c->stop_matching) status = MatchChunkTargets(record, signature, length, c);

  if (IsTableBeginSignature(signature)) c->pretable_open = 0;
  c->previous_record_type = signature;
  if (status) return status;
  c->record_mark = c->walked_records;

  if (c->record_handled) return 0;
  if (c->target_open && !c->skip_action) return PerformRecordAction(record, signature, length, c);
  // Records that an action has already written again are not copied.
  if (c->node && c->skip_through >= c->node->record_number) return 0;
  if (c->modifies && length && !c->copy_from) MarkUntouchedFrom(c);
  return 0;
}

// Once its target is open, a rendering of the whole item marks every record
// up to the list's end and the matcher has nothing more to find: of the
// rest, only the last record, the interruption polls and what the item and
// the session keep (the text template, the last signature) are needed.
bool RestJoinsOpenRendering(const rtaction_info* c) {
  return c->action_code == kActionGenerateXML && !c->modifies && c->target_open && c->render_start &&
         !c->next_level && TargetRunsToTheEnd(c);
}

[[nodiscard]] plat::STATUS WalkRestOfOpenRendering(rtaction_info* c) {
  SessionGlobals* g = c->session->Globals;
  cdrecord_info* last = nullptr;
  plat::STATUS status = 0;
  for (cdrecord_info* node = c->node; node && node->record_length; node = node->next) {
    PrefetchAhead(node);
    if (Interrupted(++c->walked_records)) {
      status = kStatusBadInput;
      break;
    }
    if (node->record_type == kSigText) KeepTextTemplate(node->data, node->record_length, c);
    last = node;
  }
  if (!last) return status;
  g->last_walked_type = last->record_type;
  if (status) return status;
  c->node = last;
  status = PerformRecordAction(last->data, last->record_type, last->record_length, c);
  c->node = last->next;
  return status;
}

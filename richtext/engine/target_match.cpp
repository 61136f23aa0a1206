// The matcher: for each record, whether the part of the item that the
// chunk's levels name begins, continues or ends there, and the action
// routines that run at those records.
#include "KavelRTChunk.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"
#include "richtext/engine/target_levels.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"

namespace {

struct Record {
  const uint8_t* data;
  uint16_t signature;
  uint32_t length;
  uint16_t previous;
};

bool SingleTargetChunk(const rtaction_info* c) {
  return c->chunk && c->chunk->Context && c->chunk->Context->SimpleDefinition;
}
void StopAfterTarget(rtaction_info* c) {
  if (SingleTargetChunk(c)) c->stop_matching = 1;
}

int Starts(chunkdef_info* level, const Record& r, rtaction_info* c, int* single) {
  return RecordStartsTarget(level, r.data, r.signature, r.previous, single, c);
}
int Ends(chunkdef_info* level, const Record& r, rtaction_info* c, int started_now, int* ends_before,
         int* selected = nullptr) {
  return RecordEndsTarget(level, r.data, r.signature, r.previous, selected, ends_before, started_now, c);
}

// After and Ends With wait for the end of their selected element without
// having it open. A record that begins the next element may at once end the
// one before it (a paragraph, a graphic or a text run ends before the record
// that begins the next): the end is then that of the element counted before
// this record, tested on its number. *single is set when the record is a
// whole selected element by itself (which ends with it).
int SelectedElementEnds(chunkdef_info* level, const Record& r, rtaction_info* c, int* single, int* ends_before,
                        int* started_here = nullptr) {
  *ends_before = 0;
  const int32_t counted_before = level->target_count;
  const int started = Starts(level, r, c, single);
  if (started_here) *started_here = started;
  if (started && *single) return 1;
  if (IsRowOrColumn(level)) return Ends(level, r, c, started, ends_before);
  if (counted_before <= 0 || !LevelSelects(level, uint32_t(counted_before))) return 0;
  const int32_t counted_now = level->target_count;
  if (counted_now == counted_before) return Ends(level, r, c, started, ends_before);
  level->target_count = counted_before;
  const int ended = Ends(level, r, c, 0, ends_before) && *ends_before;
  level->target_count = counted_now;
  return ended;
}

// A single-record element at the last level, while no action is open: the
// record is the whole target.
[[nodiscard]] plat::STATUS ActOnSingleRecord(const Record& r, rtaction_info* c) {
  c->target_open = 1;
  plat::STATUS status = PerformActionBeforeRecord(r.data, r.signature, r.length, c);
  if (!status) status = PerformRecordAction(r.data, r.signature, r.length, c);
  if (!status) {
    status = PerformActionAfterRecord(r.data, r.signature, r.length, c);
    c->record_handled = 1;
  }
  c->target_open = 0;
  StopAfterTarget(c);
  return status;
}

[[nodiscard]] plat::STATUS OpenTarget(const Record& r, rtaction_info* c) {
  c->target_open = 1;
  return PerformActionBeforeRecord(r.data, r.signature, r.length, c);
}

// Enters a Row or Column level that follows a level entered at once.
void EnterCellLevelAtOnce(rtaction_info* c) {
  chunkdef_info* level = c->next_level;
  if (!IsRowOrColumn(level)) return;
  c->open_level = level;
  c->next_level = level->inner;
  level->in_target = 0;
  level->inside_started = 0;
  if (level->inner) level->inner->target_count = 0;
}

enum class Descent { kGoOn, kStop, kReturn };

Descent DescendOne(chunkdef_info* level, const Record& r, rtaction_info* c, plat::STATUS* status) {
  int single = 0;
  switch (level->relation) {
    case CHUNK_REL_EVERYTHING:
    case CHUNK_REL_ENDS_WITH:
    case CHUNK_REL_BEFORE:
      if (level->relation == CHUNK_REL_BEFORE &&
          (level->type == CHUNK_RECORD || IsParagraphType(level->type)) && level->range_count &&
          level->range_from[0] == 1)
        return Descent::kReturn;
      // The record a Before level is entered at is counted among its
      // elements; when it begins the selected one, nothing lies before it.
      if (level->relation == CHUNK_REL_BEFORE && Starts(level, r, c, &single)) {
        level->in_target = 1;
        if (level->outer) level->outer->in_target = 1;
        return Descent::kReturn;
      }
      EnterLevel(level, c);
      EnterCellLevelAtOnce(c);
      return Descent::kGoOn;
    case CHUNK_REL_CONTAINS:
    case CHUNK_REL_INSIDE:
      if (Starts(level, r, c, &single)) {
        if (single && !level->inner && !c->target_open) {
          *status = ActOnSingleRecord(r, c);
          return Descent::kReturn;
        }
        EnterLevel(level, c, true, level->range_from[0] == 0);
        return Descent::kGoOn;
      }
      if (IsTableCellSignature(r.signature) && IsRowOrColumn(level) && IsRowOrColumn(c->open_level)) {
        c->next_level = c->open_level;
        c->open_level = c->open_level->outer;
      }
      return Descent::kStop;
    case CHUNK_REL_OUTSIDE: {
      // Inside its selected element the level waits for the element's end.
      int started = 0;
      if (level->awaiting_end) {
        int ends_before = 0;
        if (!SelectedElementEnds(level, r, c, &single, &ends_before, &started)) return Descent::kStop;
        level->awaiting_end = 0;
        if (!ends_before || (started && single)) {
          level->start_mark = int32_t(c->walked_records + 1);
          return Descent::kStop;
        }
      } else {
        started = Starts(level, r, c, &single);
      }
      if (started) {
        if (single) level->start_mark = int32_t(c->walked_records + 1);
        else level->awaiting_end = 1;
        return Descent::kStop;
      }
      EnterLevel(level, c);
      return Descent::kGoOn;
    }
    case CHUNK_REL_AFTER: {
      int ends_before = 0;
      if (!SelectedElementEnds(level, r, c, &single, &ends_before)) return Descent::kStop;
      if (ends_before) {
        EnterLevel(level, c);
        return Descent::kGoOn;
      }
      level->start_mark = int32_t(c->walked_records + 1);
      return Descent::kStop;
    }
    case CHUNK_REL_STARTS_WITH:
      if (!Starts(level, r, c, &single)) return Descent::kStop;
      EnterLevel(level, c);
      return Descent::kGoOn;
    default:
      return Descent::kStop;
  }
}

bool HotspotEndRecord(const Record& r, bool* end_group) {
  *end_group = IsEndRecord(r.signature) && BegunSignature(r.data, r.length) == kSigHotspotEndV4;
  return IsHotspotEndSignature(r.signature) || *end_group;
}

bool LayerTestFails(const chunkdef_info* level, const Record& r, const rtaction_info* c) {
  const bool layer_group = (IsBeginRecord(r.signature) || IsEndRecord(r.signature)) &&
                           BegunSignature(r.data, r.length) == kSigLayer;
  if (layer_group && IsBeginRecord(r.signature)) return c->layer_depth != level->saved_layer_depth + 1;
  if (layer_group) return c->layer_depth == level->saved_layer_depth;
  return c->layer_depth > level->saved_layer_depth;
}

// Records at another nesting depth than the open target are ignored.
bool NestingGuardIgnores(const chunkdef_info* level, const Record& r, const rtaction_info* c) {
  const uint16_t s = r.signature;
  bool skip_hotspot_end_test = false, skip_depth_test = false;
  if (IsHotspotBeginSignature(s)) {
    if (c->hotspot_depth != level->saved_hotspot_depth + 1) return true;
    skip_hotspot_end_test = skip_depth_test = true;
  }
  if (!skip_hotspot_end_test && level->type != CHUNK_GRAPHIC) {
    bool end_group = false;
    if (HotspotEndRecord(r, &end_group) && (end_group || c->begin_depth == level->saved_begin_depth)) {
      if (c->hotspot_depth != level->saved_hotspot_depth - 1 && level->relation != CHUNK_REL_INSIDE)
        return true;
      skip_depth_test = true;
    }
  }
  if (!skip_depth_test && level->type != CHUNK_GRAPHIC && level->type != CHUNK_PRESECTIONPARAGRAPH &&
      (c->hotspot_depth != level->saved_hotspot_depth || LayerTestFails(level, r, c)))
    return true;
  const bool table_end_group = IsEndRecord(s) && IsTableEndSignature(BegunSignature(r.data, r.length));
  if (IsTableBeginSignature(s)) return c->table_depth != level->saved_table_depth + 1;
  if (IsTableEndSignature(s) || table_end_group) return c->table_depth != level->saved_table_depth - 1;
  return c->table_depth != level->saved_table_depth && !IsParagraphType(level->type);
}

struct Ascent {
  int ended = 0;
  int last_ends_before = 0;
};

void CloseLevel(chunkdef_info* level, rtaction_info* c, Ascent* a) {
  c->next_level = level;
  c->open_level = level->outer;
  ++a->ended;
}

// Walks outward from the current level, closing the levels whose part ends here.
[[nodiscard]] plat::STATUS AscendLevels(const Record& r, rtaction_info* c, Ascent* a) {
  chunkdef_info* level = c->open_level;
  while (level) {
    int single = 0, ends_before = 0;
    switch (level->relation) {
      case CHUNK_REL_EVERYTHING:
      case CHUNK_REL_AFTER:
      case CHUNK_REL_STARTS_WITH:
        level = level->outer;
        continue;
      case CHUNK_REL_CONTAINS:
      case CHUNK_REL_INSIDE: {
        if (!Ends(level, r, c, 0, &ends_before)) return 0;
        CloseLevel(level, c, a);
        a->last_ends_before = ends_before;
        chunkdef_info* outer = level->outer;
        if (IsTableCellSignature(r.signature) && outer && outer->type == CHUNK_ROW && outer->inner &&
            outer->inner->type == CHUNK_COLUMN) {
          CloseLevel(outer, c, a);
          outer = outer->outer;
        }
        if (ends_before && c->target_open) {
          const plat::STATUS status = PerformActionAfterRecord(r.data, r.signature, r.length, c);
          c->target_open = 0;
          if (status) return status;
        }
        const chunkdef_info* next = c->next_level;
        const chunkdef_info* current = c->open_level;
        if (current && next->type == current->type && next->relation == CHUNK_REL_CONTAINS &&
            current->relation == CHUNK_REL_INSIDE)
          return 0;
        if (next->type == CHUNK_TABLE && IsTableEndSignature(r.signature)) return 0;
        level = outer;
        continue;
      }
      case CHUNK_REL_OUTSIDE:
      case CHUNK_REL_BEFORE:
        if (!Starts(level, r, c, &single)) return 0;
        CloseLevel(level, c, a);
        if (level->relation == CHUNK_REL_BEFORE) {
          level->in_target = 1;
          if (level->outer) level->outer->in_target = 1;
        } else if (!single) {
          level->awaiting_end = 1;  // Outside opens again behind the element's end
        }
        level = level->outer;
        continue;
      case CHUNK_REL_ENDS_WITH: {
        if (!SelectedElementEnds(level, r, c, &single, &ends_before)) return 0;
        CloseLevel(level, c, a);
        a->last_ends_before = ends_before;
        level->in_target = 1;
        if (level->outer) level->outer->in_target = 1;
        level->inside_started = 0;
        // A record that is not part of the element is not part of the target.
        if (ends_before && c->target_open) {
          const plat::STATUS status = PerformActionAfterRecord(r.data, r.signature, r.length, c);
          c->target_open = 0;
          StopAfterTarget(c);
          if (status) return status;
        }
        level = level->outer;
        continue;
      }
      default:
        return 0;
    }
  }
  return 0;
}

// The last record of a part gets the main action unless it is structure
// that does not belong to the part.
bool LastRecordBelongs(const chunkdef_info* next, const Record& r, const Ascent& a) {
  const uint16_t s = r.signature;
  if (IsTableEndSignature(s) && a.ended >= 2) return false;
  if (IsTableCellSignature(s)) return false;
  if (next->type == CHUNK_STYLIZEDTEXT && s == kSigText) return false;
  if (next->type == CHUNK_GRAPHIC) return !a.last_ends_before;
  if (IsParagraphType(next->type) &&
      (s == kSigParagraph || IsTableBeginSignature(s) || IsTableCellSignature(s) || IsTableEndSignature(s) ||
       s == kSigPreTable))
    return false;
  return true;
}

[[nodiscard]] plat::STATUS CloseTarget(const Record& r, rtaction_info* c, const Ascent& a) {
  const chunkdef_info* next = c->next_level;
  plat::STATUS status = 0;
  if (next->relation == CHUNK_REL_INSIDE || next->relation == CHUNK_REL_BEFORE ||
      next->relation == CHUNK_REL_OUTSIDE) {
    status = PerformActionAfterRecord(r.data, r.signature, r.length, c);
    c->target_open = 0;
    StopAfterTarget(c);
    return status;
  }
  if (LastRecordBelongs(next, r, a)) {
    status = PerformRecordAction(r.data, r.signature, r.length, c);
    c->record_handled = 1;
  }
  if (!status && c->target_open) status = PerformActionAfterRecord(r.data, r.signature, r.length, c);
  c->target_open = 0;
  StopAfterTarget(c);
  return status;
}

// A cell or a stylized text run that ended a part may start the next one.
[[nodiscard]] plat::STATUS DescendAgain(const Record& r, rtaction_info* c, plat::STATUS status) {
  while (chunkdef_info* level = c->next_level) {
    int single = 0, ends_before = 0;
    switch (level->relation) {
      case CHUNK_REL_EVERYTHING:
        EnterLevel(level, c, false);
        continue;
      case CHUNK_REL_OUTSIDE:
      case CHUNK_REL_AFTER: {
        const int started = Starts(level, r, c, &single);
        if (!Ends(level, r, c, started, &ends_before)) break;
        EnterLevel(level, c, false);
        continue;
      }
      case CHUNK_REL_CONTAINS:
      case CHUNK_REL_INSIDE:
      case CHUNK_REL_STARTS_WITH:
        if (!Starts(level, r, c, &single)) break;
        if (level->type == CHUNK_ROW && level->inner && level->inner->type == CHUNK_COLUMN &&
            !Starts(level->inner, r, c, &single))
          break;
        EnterLevel(level, c, false);
        c->record_handled = 0;
        continue;
      default:
        break;
    }
    break;
  }
  if (!c->next_level && !c->target_open) return OpenTarget(r, c);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS MatchChunkTargets(const uint8_t* record, uint16_t signature, uint32_t length,
                               rtaction_info* c) {
  const Record r{record, signature, length, c->previous_record_type};
  bool entered_here = false;
  chunkdef_info* next = c->next_level;
  if (next && next->start_mark && uint32_t(next->start_mark) == c->walked_records) {
    next->start_mark = 0;
    // Outside tests the record first, as the descent does: it may begin the
    // next element to leave out.
    if (next->relation != CHUNK_REL_OUTSIDE) {
      EnterLevel(next, c);
      entered_here = true;
    }
  }

  // An Ends With level entered at this record tests it as it tests every
  // later one: the record may begin, or be, the element it ends with.
  bool ends_with_entered = false;
  while (chunkdef_info* level = c->next_level) {
    if (level->in_target) break;
    plat::STATUS status = 0;
    const Descent step = DescendOne(level, r, c, &status);
    if (step == Descent::kReturn) return status;
    if (step == Descent::kStop) break;
    ends_with_entered = ends_with_entered || level->relation == CHUNK_REL_ENDS_WITH;
  }
  if (!c->next_level && !c->target_open) {
    const plat::STATUS status = OpenTarget(r, c);
    if (status || !ends_with_entered) return status;
  } else if (entered_here) {
    return 0;
  }

  chunkdef_info* current = c->open_level;
  if (current && (current->relation == CHUNK_REL_CONTAINS || current->relation == CHUNK_REL_INSIDE) &&
      NestingGuardIgnores(current, r, c))
    return 0;

  Ascent a;
  plat::STATUS status = AscendLevels(r, c, &a);
  if (status) return status;
  if (c->next_level && c->target_open) status = CloseTarget(r, c, a);
  if (!a.ended) return status;
  // A record that ended a part without belonging to it may begin the next.
  const bool may_start_again = a.last_ends_before || IsTableCellSignature(signature) ||
                               (signature == kSigText && c->next_level &&
                                c->next_level->type == CHUNK_STYLIZEDTEXT);
  if (!may_start_again) return status;
  return DescendAgain(r, c, status);
}

bool TargetRunsToTheEnd(const rtaction_info* c) {
  if (c->next_level || !c->first_level) return false;
  for (const chunkdef_info* level = c->first_level; level; level = level->inner)
    if (level->relation != CHUNK_REL_EVERYTHING) return false;
  return true;
}

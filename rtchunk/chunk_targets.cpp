// Stepping through a chunk's targets, testing and counting them: all rest
// on the engine's locate request and the session's located-target numbers.
#include "rtchunk/chunk_targets.h"

#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_levels.h"
#include "session/session.h"

namespace {

// Locates the first target: true when there is one.
bool TargetFound(KavelRTChunk* chunk) { return LocateTarget(chunk, kActionPropertyExists).found(); }

// Stepping an index forward: true when the next index finds a target that
// starts on another record than the previous index's did (*previous keeps
// that record; 0 before the first step). Two elements of one kind never
// start on one record, while a relation such as Before or Outside finds the
// same records for every index past the last element: without this a count
// or a run to the last target would go on through every 32-bit index.
bool FurtherTargetFound(KavelRTChunk* chunk, uint32_t* previous) {
  const uint32_t first = LocateTarget(chunk, kActionPropertyExists).first;
  if (!first || first == *previous) return false;
  *previous = first;
  return true;
}

void StepForward(chunkdef_info* level) {
  for (uint32_t i = 0; i < level->range_count && i < kChunkRangeMax; ++i) {
    ++level->range_from[i];
    if (level->range_to[i] >= level->range_from[i]) ++level->range_to[i];
  }
}

void StepBack(chunkdef_info* level) {
  for (uint32_t i = 0; i < level->range_count && i < kChunkRangeMax; ++i) {
    if (level->range_from[i]) --level->range_from[i];
    if (level->range_to[i] >= level->range_from[i] && level->range_to[i]) --level->range_to[i];
  }
}

void MoveFirstIndexes(chunkdef_info* level, int delta) {
  for (uint32_t i = 0; i < level->range_count && i < kChunkRangeMax; ++i) level->range_from[i] += uint32_t(delta);
}

// The last level, when it has index ranges to step.
chunkdef_info* SteppableLevel(const KavelRTChunk* chunk) {
  chunkdef_info* level = LastChunkLevel(chunk);
  return level && level->range_count ? level : nullptr;
}

// Moves the last level's ranges one way and tests for a target there.
int StepTarget(KavelRTChunk* chunk, void (*step)(chunkdef_info*)) {
  chunkdef_info* level = SteppableLevel(chunk);
  if (!level) return 0;
  step(level);
  StoreChunkDefinitionText(chunk);
  return TargetFound(chunk) ? 1 : 0;
}

}  // namespace

LocatedRecords LocateTarget(KavelRTChunk* chunk, uint32_t selector, const char* sub_definition) {
  SessionGlobals* g = chunk->Session->Globals;
  g->TargetFirstRecord = 0;
  g->TargetLastRecord = 0;
  chunk->AlterRichText(kActionLocate, selector, 0, 0, 0, nullptr, nullptr, sub_definition, nullptr);
  return {g->TargetFirstRecord, g->TargetLastRecord};
}

int KavelRTChunk::Exists() {
  return Guarded(this, [&]() -> int {
    if (!Session || !Context) return 0;
    const bool found = TargetFound(this);
    // The answer is the test's result alone: a failed locate leaves no status.
    Status = 0;
    if (Item) Item->Status = 0;
    return found ? 1 : 0;
  }, 0);
}

int KavelRTChunk::GetNextTarget(int) {
  return Guarded(this, [&]() -> int {
    return StepTarget(this, StepForward);
  }, 0);
}

int KavelRTChunk::GetPreviousTarget(int) {
  return Guarded(this, [&]() -> int {
    return StepTarget(this, StepBack);
  }, 0);
}

int KavelRTChunk::GetLastTarget(int) {
  return Guarded(this, [&]() -> int {
    chunkdef_info* level = SteppableLevel(this);
    if (!level) return 0;
    uint32_t previous = 0;
    do MoveFirstIndexes(level, 1);
    while (FurtherTargetFound(this, &previous));
    bool found = false;
    while (!found) {
      MoveFirstIndexes(level, -1);
      if (level->range_from[0] == 0) break;
      found = TargetFound(this);
    }
    StoreChunkDefinitionText(this);
    return found ? 1 : 0;
  }, 0);
}

long KavelRTChunk::GetCount(const char* element_type) {
  return Guarded(this, [&]() -> long {
    if (!Session || !Context || !element_type) return -1;
    const uint16_t saved_type = LastLevelType;
    const uint32_t saved_simple = Context->SimpleDefinition;
    chunkdef_info* last = LastChunkLevel(this);
    const uint32_t saved_first = last && last->range_count ? last->range_from[0] : 0;

    char* text = Session->ScratchText2;
    std::strncpy(text, element_type, kScratchTextSize - 3);
    text[kScratchTextSize - 3] = 0;
    std::strcat(text, " 1");
    chunkdef_info* counted = ParseChunkDefinition(Session, last, text, nullptr);
    if (!counted) return -1;
    (last ? last->next : Context->Levels) = counted;
    chunkdef_info* counted_last = counted;
    while (counted_last->next) counted_last = counted_last->next;
    LastLevelType = uint16_t(counted_last->type);

    long count = 0;
    uint32_t previous = 0;
    while (counted_last->range_count && FurtherTargetFound(this, &previous)) {
      count = long(counted_last->range_from[0]);
      MoveFirstIndexes(counted_last, 1);
    }
    (last ? last->next : Context->Levels) = nullptr;
    FreeChunkDefinitions(counted);
    if (last && last->range_count) last->range_from[0] = saved_first;
    LastLevelType = saved_type;
    Context->SimpleDefinition = saved_simple;
    return count;
  }, 0);
}

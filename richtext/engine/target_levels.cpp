// Small questions the matcher asks about the levels of a definition.
#include "richtext/engine/target_levels.h"

#include "richtext/engine/action.h"
#include "richtext/engine/chunkdef.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

// Answers small yes-or-no questions about a level and about record signatures, and moves the
// matcher into a level. The questions only read what they are given; EnterLevel alone writes, to
// the level, its inner level and the action context. LevelBaseTableDepth reads through `outer` a
// depth that EnterLevel saved, so its answer is as fresh as the last entry of the outer level.
bool IsParagraphType(int16_t type) {
  switch (type) {
    case CHUNK_PARAGRAPH: case CHUNK_PARAGRAPHLIST: case CHUNK_TEXTPARAGRAPH:
    case CHUNK_BULLETLIST: case CHUNK_NUMBERLIST: case CHUNK_PRESECTIONPARAGRAPH:
    case CHUNK_PRETABLEPARAGRAPH: case CHUNK_PRERTFIELDPARAGRAPH:
      return true;
    default:
      return false;
  }
}

bool ReferenceOfItsParagraph(uint16_t s, uint16_t p) {
  return s == kSigPabReference && (p == kSigParagraph || p == kSigPabDefinition || p == kSigHideFormula);
}

bool LevelHasQualifierText(const chunkdef_info* level) {
  return level->qualifier_kind != CHUNK_QUAL_NONE && level->qualifier_text &&
         level->qualifier_text[0];
}

bool LevelSelects(const chunkdef_info* level, uint32_t number) {
  if (level->range_count == 0) return true;
  // A stored count above kChunkRangeMax is cut to it, which bounds the reads of both range arrays.
  const uint32_t count = level->range_count < kChunkRangeMax ? level->range_count : kChunkRangeMax;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t from = level->range_from[i];
    const uint32_t to = level->range_to[i];
    // A range whose `to` is not above its `from` selects `from` alone: 3 to 0 takes element 3,
    // while 3 to 5 takes 3, 4 and 5.
    if (number == from || (from < to && number >= from && number <= to)) return true;
  }
  return false;
}

int ArrayContainsWord(const uint16_t* array, uint16_t count, uint16_t value) {
  if (!array) return 0;
  for (uint16_t i = 0; i < count; ++i)
    if (array[i] == value) return 1;
  return 0;
}

bool SignatureInList(const uint16_t* list, int count, uint16_t signature) {
  // Zero is refused before the search, so a zero slot in the list cannot match it.
  return signature && ArrayContainsWord(list, uint16_t(count), signature);
}

bool IsRowOrColumn(const chunkdef_info* level) {
  return level && (level->type == CHUNK_ROW || level->type == CHUNK_COLUMN);
}

bool InsideRegionOpen(const chunkdef_info* level) {
  if (level->relation == CHUNK_REL_INSIDE && level->inside_started) return true;
  return level->type == CHUNK_ROW && level->relation == CHUNK_REL_CONTAINS && level->inner &&
         level->inner->type == CHUNK_COLUMN && level->inner->inside_started;
}

int32_t LevelBaseTableDepth(const chunkdef_info* level) {
  return level->outer ? level->outer->saved_table_depth : 0;
}

void EnterLevel(chunkdef_info* level, rtaction_info* c, bool reset, bool keep_inner_count) {
  c->open_level = level;
  c->next_level = level->inner;
  level->saved_hotspot_depth = c->hotspot_depth;
  level->saved_layer_depth = c->layer_depth;
  level->saved_table_depth = c->table_depth;
  level->saved_begin_depth = c->begin_depth;
  // The depths above are saved even without `reset`; the flags and the inner count then survive
  // the entry.
  if (!reset) return;
  level->in_target = 0;
  level->inside_started = 0;
  if (level->inner && !keep_inner_count) level->inner->target_count = level->inner->awaiting_end = 0;
}

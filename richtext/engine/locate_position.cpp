// Kept positions of the target test (see locate_position.h).
#include "richtext/engine/locate_position.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

static_assert(std::is_trivially_copyable_v<rtaction_info>);
static_assert(std::is_trivially_copyable_v<chunkdef_info>);

namespace {

// Records between two checkpoints: a resumed walk walks again at most these.
constexpr uint32_t kCheckpointEvery = 8;

// The part of the context a walk may change: all of it but the writer's
// cell paragraph slots, which only the record writer fills (a target test
// writes nothing).
struct ContextSpan {
  size_t head;       // bytes before the slots
  size_t tail_at;    // where the bytes after them start
  size_t tail;
};
ContextSpan SpanOf(const rtaction_info* c) {
  const auto* base = reinterpret_cast<const uint8_t*>(c);
  const auto* slots = reinterpret_cast<const uint8_t*>(&c->writer.cell_pabs);
  const size_t head = size_t(slots - base);
  const size_t tail_at = head + sizeof c->writer.cell_pabs;
  return {head, tail_at, sizeof(rtaction_info) - tail_at};
}

// What a level asks for, all but the matcher's working fields.
struct LevelKey {
  const chunkdef_info* level;
  int16_t relation;
  int16_t type;
  uint32_t range_count;
  std::vector<uint32_t> from, to;
  uint16_t qualifier_kind;
  bool has_qualifier;
  std::string qualifier;
  uint8_t font_spec[sizeof(chunkdef_info::font_spec)];
  uint8_t font_mask[sizeof(chunkdef_info::font_mask)];

  explicit LevelKey(const chunkdef_info* l)
      : level(l), relation(l->relation), type(l->type), range_count(l->range_count),
        qualifier_kind(l->qualifier_kind), has_qualifier(l->qualifier_text != nullptr),
        qualifier(l->qualifier_text ? l->qualifier_text : "") {
    const uint32_t n = l->range_count < kChunkRangeMax ? l->range_count : kChunkRangeMax;
    from.assign(l->range_from, l->range_from + n);
    to.assign(l->range_to, l->range_to + n);
    std::memcpy(font_spec, l->font_spec, sizeof font_spec);
    std::memcpy(font_mask, l->font_mask, sizeof font_mask);
  }
  // The same level asking for the same, its indexes aside when `last`.
  bool Matches(const chunkdef_info* l, bool last) const {
    if (l != level || l->relation != relation || l->type != type || l->qualifier_kind != qualifier_kind ||
        (l->qualifier_text != nullptr) != has_qualifier || (has_qualifier && qualifier != l->qualifier_text) ||
        std::memcmp(font_spec, l->font_spec, sizeof font_spec) != 0 ||
        std::memcmp(font_mask, l->font_mask, sizeof font_mask) != 0)
      return false;
    if (last) return true;
    return l->range_count == range_count && LevelKey(l).from == from && LevelKey(l).to == to;
  }
};

// What the walk was asked, with which records.
struct WalkKey {
  const KavelRTChunk* chunk = nullptr;
  const KavelRTItem* item = nullptr;
  const rtbody_info* list = nullptr;
  const cdrecord_info* first_record = nullptr;
  uint64_t generation = 0;
  int32_t numbers[4] = {};
  int32_t wildcards = 0;
  int32_t implied_properties = 0;
  uint32_t simple_definition = 0;
  std::vector<LevelKey> levels;
};

const rtbody_info* RecordsOf(const rtaction_info* c) { return c->chunk->Item->Backend->records; }

WalkKey KeyOf(const rtaction_info* c) {
  WalkKey key;
  key.chunk = c->chunk;
  key.item = c->chunk->Item;
  key.list = RecordsOf(c);
  key.first_record = key.list ? key.list->first_record : nullptr;
  key.generation = RecordsGeneration();
  key.numbers[0] = c->number1;
  key.numbers[1] = c->number2;
  key.numbers[2] = c->number3;
  key.numbers[3] = c->number4;
  key.wildcards = c->wildcards;
  key.implied_properties = c->implied_properties;
  key.simple_definition = c->chunk->Context->SimpleDefinition;
  for (const chunkdef_info* l = c->first_level; l; l = l->inner) key.levels.emplace_back(l);
  return key;
}

bool SameWalk(const WalkKey& kept, const rtaction_info* c) {
  const rtbody_info* list = RecordsOf(c);
  if (kept.chunk != c->chunk || kept.item != c->chunk->Item || kept.list != list || !list ||
      kept.first_record != list->first_record || kept.generation != RecordsGeneration() ||
      kept.numbers[0] != c->number1 || kept.numbers[1] != c->number2 || kept.numbers[2] != c->number3 ||
      kept.numbers[3] != c->number4 || kept.wildcards != c->wildcards ||
      kept.implied_properties != c->implied_properties ||
      kept.simple_definition != c->chunk->Context->SimpleDefinition)
    return false;
  size_t i = 0;
  for (const chunkdef_info* l = c->first_level; l; l = l->inner, ++i)
    if (i >= kept.levels.size() || !kept.levels[i].Matches(l, l->inner == nullptr)) return false;
  return i == kept.levels.size();
}

const chunkdef_info* LastLevel(const rtaction_info* c) {
  const chunkdef_info* last = c->first_level;
  while (last && last->inner) last = last->inner;
  return last;
}

// The last level counts its elements plainly and asks only for numbers
// above `highest`.
bool AsksOnlyAbove(const chunkdef_info* last, uint32_t highest) {
  if (!last || last->relation != CHUNK_REL_CONTAINS || last->range_count == 0 ||
      last->range_count > kChunkRangeMax)
    return false;
  for (uint32_t i = 0; i < last->range_count; ++i)
    if (last->range_from[i] == 0 || last->range_from[i] <= highest) return false;
  return true;
}

}  // namespace

struct LocateWalk::Checkpoint {
  std::vector<uint8_t> context;                     // the walk's part of the context
  std::vector<std::vector<uint8_t>> level_states;   // per level, inner to outer order of the chain
  uint8_t text_template[sizeof(rtbackend_info::TextTemplate)];
  uint16_t last_walked_type = 0;
  uint32_t highest = 0;                             // last_level_highest at the checkpoint

  void Take(const rtaction_info* c) {
    const ContextSpan span = SpanOf(c);
    const auto* base = reinterpret_cast<const uint8_t*>(c);
    context.resize(span.head + span.tail);
    std::memcpy(context.data(), base, span.head);
    std::memcpy(context.data() + span.head, base + span.tail_at, span.tail);
    size_t i = 0;
    for (const chunkdef_info* l = c->first_level; l; l = l->inner, ++i) {
      if (level_states.size() <= i) level_states.emplace_back(kLevelMatcherStateSize);
      std::memcpy(level_states[i].data(), reinterpret_cast<const uint8_t*>(l) + kLevelMatcherStateAt, kLevelMatcherStateSize);
    }
    level_states.resize(i);
    std::memcpy(text_template, c->chunk->Item->Backend->TextTemplate, sizeof text_template);
    last_walked_type = LastWalkedRecordType(c->session);
    highest = c->last_level_highest;
  }
  void Restore(rtaction_info* c) const {
    const ContextSpan span = SpanOf(c);
    auto* base = reinterpret_cast<uint8_t*>(c);
    CarryingScope* const carrying = c->carrying;  // the running action's own scopes, never a kept one's
    std::memcpy(base, context.data(), span.head);
    std::memcpy(base + span.tail_at, context.data() + span.head, span.tail);
    c->carrying = carrying;
    size_t i = 0;
    for (chunkdef_info* l = c->first_level; l && i < level_states.size(); l = l->inner, ++i)
      std::memcpy(reinterpret_cast<uint8_t*>(l) + kLevelMatcherStateAt, level_states[i].data(), kLevelMatcherStateSize);
    std::memcpy(c->chunk->Item->Backend->TextTemplate, text_template, sizeof text_template);
    SetLastWalkedRecordType(c->session, last_walked_type);
  }
};

struct LocatePosition {
  bool valid = false;             // key and kept hold a position
  WalkKey key;
  LocateWalk::Checkpoint kept;    // before the last target found
  LocateWalk::Checkpoint spare;   // where a running walk keeps its checkpoints
};

void FreeLocatePosition(LocatePosition* position) { delete position; }

void SetLocatePositionsKept(RAZAviZiredod* session, bool on) {
  if (session && session->Globals) session->Globals->target_tests_from_start = on ? 0 : 1;
}
bool LocatePositionsKept(const RAZAviZiredod* session) {
  return session && session->Globals && !session->Globals->target_tests_from_start;
}

std::unique_ptr<LocateWalk> LocateWalk::For(rtaction_info* c, const chunkdef_info* sub_definition) {
  if (!LocatePositionsKept(c->session) || sub_definition || c->modifies || !IsTargetTest(c->action_code, c->number1) ||
      c->text1 || c->text2 || c->other_chunk || !c->chunk->Context)
    return nullptr;
  ChunkContext* context = c->chunk->Context;
  if (!context->Position) context->Position = new LocatePosition();
  std::unique_ptr<LocateWalk> walk(new LocateWalk());
  walk->position_ = context->Position;
  return walk;
}

bool LocateWalk::Resume(rtaction_info* c) {
  const LocatePosition& kept = *position_;
  if (!kept.valid || !SameWalk(kept.key, c) || !AsksOnlyAbove(LastLevel(c), kept.kept.highest)) return false;
  kept.kept.Restore(c);
  resumed_ = true;
  return true;
}

void LocateWalk::BeforeRecord(rtaction_info* c) {
  if (c->walked_records % kCheckpointEvery != 0) return;
  position_->spare.Take(c);
  checkpointed_ = true;
}

void LocateWalk::Found(rtaction_info* c) {
  const chunkdef_info* last = LastLevel(c);
  if (!checkpointed_ || !last || last->relation != CHUNK_REL_CONTAINS) return;
  // A resumed walk had the kept key already: only the last level's indexes
  // differ, and those the key does not hold to.
  if (!resumed_) position_->key = KeyOf(c);
  std::swap(position_->kept, position_->spare);
  position_->valid = true;
}

bool IsTargetTest(uint16_t action_code, int32_t number1) {
  return action_code == kActionLocate && number1 == kActionPropertyExists;
}

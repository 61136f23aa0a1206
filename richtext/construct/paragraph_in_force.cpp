// The paragraph definition in force, the largest paragraph ID of the item's
// loaded records, and the default definition.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "richtext/construct/paragraph_in_force.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"

namespace {

// Searches an item's loaded records, a list linked both ways, for paragraph definitions and leaves
// the outcome in the action context. FindCurrentParagraphDefinition first resets found_pab to a
// default and then walks the list; ItemParagraphDefinition uses it and checks the ID it found.
// TakeNextParagraphId refreshes max_pab_id from the list before handing out the next number. A
// context without a loaded list counts as one without definitions.
const rtbody_info* LoadedList(const rtaction_info* c) {
  return c->chunk && c->chunk->Item && c->chunk->Item->Backend ? c->chunk->Item->Backend->records : nullptr;
}

cdrecord_info* LastNode(const rtbody_info* list) {
  // last_record may be unset or short of the real end, so the links are followed from there. An
  // empty list gives null.
  cdrecord_info* node = list->last_record ? list->last_record : list->first_record;
  while (node && node->next) node = node->next;
  return node;
}

void SetDefaultFoundPab(rtaction_info* c) {
  uint8_t* pab = c->found_pab;
  std::memset(pab, 0, kPabRecordSize);
  LayOutParagraphDefinition(pab, kPabFixedLength, 0);
  // ID 0 tells callers that nothing was found.
  c->found_pab_id = 0;
}

// Takes the node when it is a wanted definition; true when taken.
bool TakeIfWanted(rtaction_info* c, const cdrecord_info* node) {
  if (node->record_type != kSigPabDefinition) return false;
  const uint16_t id = RecordWord(node->data, node->record_length, kPabId);
  if (c->wanted_pab_id != kAnyPabId && id != c->wanted_pab_id) return false;
  // A smaller ID never replaces a larger one, while an equal one does. Searching for any ID
  // through 3, 7, 5 without first-hit ends with 7; for one wanted ID, the last one visited stays.
  if (id < c->found_pab_id) return false;
  // Cleared first, so a record shorter than the area leaves no bytes of the previous find behind
  // it.
  std::memset(c->found_pab, 0, kPabRecordSize);
  std::memcpy(c->found_pab, node->data, node->record_length < kPabRecordSize ? node->record_length : kPabRecordSize);
  c->found_pab_id = id;
  return true;
}

// Visits nodes from `node` along `step`; true when something was taken.
bool Search(rtaction_info* c, cdrecord_info* node, bool forward, bool first_hit) {
  bool found = false;
  for (; node; node = forward ? node->next : node->prev) {
    if (TakeIfWanted(c, node)) {
      found = true;
      if (first_hit) break;
    }
  }
  return found;
}

}  // namespace

[[nodiscard]] plat::STATUS FindCurrentParagraphDefinition(uint16_t wanted_id, uint16_t flags, rtaction_info* c) {
  c->wanted_pab_id = wanted_id;
  SetDefaultFoundPab(c);
  const rtbody_info* list = LoadedList(c);
  if (!list) return 0;
  const bool from_current = flags & kPabSearchFromCurrent;
  const bool first_hit = flags & kPabSearchFirstHit;
  bool found = false;
  if (flags & kPabSearchBackward) found = Search(c, from_current ? c->node : LastNode(list), false, first_hit);
  // A first hit going backward makes the forward walk needless. Otherwise both walks run, and the
  // backward find stays as the one to beat.
  if ((flags & kPabSearchForward) && !(found && first_hit))
    Search(c, from_current ? c->node : list->first_record, true, first_hit);
  // Finding nothing is not an error; callers look at found_pab_id.
  return 0;
}

bool ItemParagraphDefinition(uint16_t id, rtaction_info* c, uint8_t* pab) {
  const uint16_t from = c->node ? kPabSearchFromCurrent : 0;
  // The ID is compared again because a failed search leaves 0, and because 4095 matches any
  // definition. On false, `pab` is left as it was.
  if (FindCurrentParagraphDefinition(id, uint16_t(kPabSearchBackward | kPabSearchFirstHit | from), c) != 0 ||
      !c->found_pab_id || c->found_pab_id != id)
    return false;
  std::memcpy(pab, c->found_pab, kPabRecordSize);
  return true;
}

void FindLargestPABID(rtaction_info* c) {
  const rtbody_info* list = LoadedList(c);
  for (const cdrecord_info* node = list ? list->first_record : nullptr; node; node = node->next) {
    if (node->record_type != kSigPabDefinition) continue;
    const uint16_t id = RecordWord(node->data, node->record_length, kPabId);
    // The value is only raised, so IDs already handed out but not yet in the list stay counted.
    if (id > c->max_pab_id) c->max_pab_id = id;
  }
}

bool TakeNextParagraphId(rtaction_info* c, uint16_t* id) {
  FindLargestPABID(c);
  if (c->max_pab_id >= kLargestPabId) return false;
  *id = ++c->max_pab_id;
  return true;
}

void DefaultParagraphDefinition(uint8_t* pab) {
  std::memset(pab, 0, kPabRecordSize);
  LayOutParagraphDefinition(pab, kPabExtendedLength, 1);
  WriteWord(pab + kPabFlags, 0x0100);
  WriteWord(pab + kPabFlags2, 0x0494);
  const uint16_t extension[6] = {1440, 0, 1440, 0, 0, 100};
  for (int i = 0; i < 6; ++i) WriteWord(pab + kPabExtension + 2 * i, extension[i]);
}

// The paragraph definition in force at the walk, the largest paragraph ID of
// the item's loaded records, and the default definition every action starts
// from.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

// Search flags of FindCurrentParagraphDefinition.
enum : uint16_t {
  kPabSearchBackward = 1,
  kPabSearchForward = 2,
  kPabSearchFromCurrent = 4,
  kPabSearchFirstHit = 8,
};
// The paragraph definition with the wanted ID (4095: any), into found_pab.
[[nodiscard]] plat::STATUS FindCurrentParagraphDefinition(uint16_t wanted_id, uint16_t flags, rtaction_info* context);
// The last paragraph definition of the item's loaded records (from the
// action's record on when it stands at one) with that ID, into 90 bytes at
// `pab`; false when the item holds none.
bool ItemParagraphDefinition(uint16_t id, rtaction_info* context, uint8_t* pab);
// Raises max_pab_id to the largest paragraph-definition ID of the list.
void FindLargestPABID(rtaction_info* context);
// The ID after the item's largest paragraph-definition ID (FindLargestPABID
// first), which becomes the context's largest. False, with nothing changed,
// when the largest is already 65535: no ID is left, and none is reused by
// wrapping to 0.
[[nodiscard]] bool TakeNextParagraphId(rtaction_info* context, uint16_t* id);
// The default paragraph definition (82 bytes, ID 1) into a 90-byte area:
// what every action starts from as the definition in force.
void DefaultParagraphDefinition(uint8_t* pab);

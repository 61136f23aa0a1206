// What link matching and wiki matching share: the held-back text group that the text around a match is
// written in again.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;
struct ReemitRecord;


// The records around text: BEGIN and END naming a text record and the
// 0xFFC3 record are held back (the group), records written by an earlier
// pass of the action are re-emitted as they are. True when the record was
// one of these (out says what is re-emitted).
bool HoldTextGroupRecord(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context,
                         ReemitRecord* out);
// A text record that stays as it is: written inside the held group when it
// has characters and a group is held, else re-emitted by itself.
plat::STATUS KeepTextRecord(const uint8_t* record, uint32_t length, rtaction_info* context, ReemitRecord* out);
// New text in the font of the text record `header` (its first 8 bytes),
// inside the held group when there is one.
plat::STATUS WriteTextInGroup(const char* text, uint32_t length, const uint8_t* header, rtaction_info* context);

// Writing a record list back to its note, and the checksum text of the
// stored items of a name.
#pragma once
#include <cstdint>

#include "platform/types.h"

class ItemReplacement;
class KavelRTItem;
struct rtbody_info;
struct rtsegment_info;

// Largest stored item value the write-back makes (a longer record alone
// still gets an item of its own).
inline constexpr uint32_t kMaxStoredItem = 49022;

// Stores the list under its name on its note, as composite items (or as MIME
// part items for a MIME container), in place of the items of that name.
// The new items are written completely before the old ones go: on any
// failure the new ones are removed again and the note keeps what it had.
// Returns 0, the platform's status, 263, 257 without an item to convert
// with, or 1027 for a record too long to be stored or a list that did not
// load whole (nothing is written then).
[[nodiscard]] plat::STATUS WriteRichTextRecords(rtbody_info* list, KavelRTItem* item);
// The same for a list that is released right after (a commit): each node
// goes as soon as its record was taken into an item value, so the nodes
// are walked once. The list keeps the nodes not written yet and is to be
// released by the caller whatever the status.
[[nodiscard]] plat::STATUS WriteRichTextRecordsReleasing(rtbody_info* list, KavelRTItem* item);
// Appends one stored MIME part as it was loaded (its type word left out): 0,
// 257 for a part shorter than its type word, or the status of the append.
[[nodiscard]] plat::STATUS AppendLoadedMimePart(const rtsegment_info* segment, ItemReplacement& target);

// Fills `buffer` with the total stored length (length_digits wide) and the
// byte sum and position-weighted byte sum (sum_digits wide each) of the
// items of the name. 0, or the platform's status other than "not found".
[[nodiscard]] plat::STATUS ComputeItemChecksumText(plat::NOTEHANDLE note, const char* item_name, char* buffer,
                                     uint16_t length_digits, uint16_t sum_digits);

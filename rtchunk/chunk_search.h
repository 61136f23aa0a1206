// Searches of the item for the element a name or a text belongs to, the
// reader of replica IDs written as text, and the scope words of the
// replace-text methods.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTChunk;
struct FontSpec;
struct FontSpecGiven;

// The match kinds of the searches, from the kind word (its first
// characters, case ignored): 1 "EXACT"/"ENTIRE", 2 "STARTS", 3 "ENDS",
// 4 "SUBSTR", 5 "EVENT", 8 "FONT", 9 "NOTFONT", else 0.
uint16_t SearchKindOf(const char* word);

// The chunk's switch behind a search-flag property (text wildcards, case,
// word boundaries, implied properties, accents, regular expressions), or
// nullptr for any other property ID.
uint16_t* ChunkSearchSwitch(KavelRTChunk* chunk, uint32_t id);

// The walks behind FindNamedChunk and FindTextChunk over the item's loaded
// records: the ordinal in the whole item of the first element of the type
// (1 Table, 3 Button, 29 Layer) whose name, or of the first text run whose
// font and text, pass the kind's test inside the record window [first,
// last] (inside) or after it; 0 for none.
uint32_t FindNamedChunkRecords(KavelRTChunk* chunk, int inside, uint32_t first, uint32_t last, const char* name,
                               uint16_t name_length, uint16_t kind, uint16_t element_type);
uint32_t FindTextChunkRecords(KavelRTChunk* chunk, int inside, uint32_t first, uint32_t last, const char* text,
                              uint16_t text_length, uint16_t kind, const FontSpec* font, const FontSpecGiven* mask);

// A replica ID of 16 hexadecimal digits into its two 32-bit values (the
// first from the last 8 digits): 1, or 0 when the text is not one. With
// `allow_none` a text beginning "*NONE*" (any case), with `allow_empty` an
// empty or null text, gives zeros.
int ParseReplicaIDText(plat::TIMEDATE* replica_id, const char* text, int allow_empty, int allow_none);

// The include filter of ReplaceTextW from its scope words (case counts).
uint32_t ScopeFlagsOf(const char* include_filter);

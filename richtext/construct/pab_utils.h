// Paragraph-definition utilities: applying a parsed paragraph string to a
// definition and testing a definition against a parsed match string.
#pragma once
#include <cstdint>

struct CDPABDEFEXT;

// Applies the setting string's definition (`source`, element 0 of the
// parser's pair), masks, list words, shifts and set markers to `definition`;
// `source` and `markers` may change. Callers do not use the result.
uint16_t AdjustParagraphDefinition(CDPABDEFEXT* definition, CDPABDEFEXT* source, uint16_t flags_set,
                                   uint16_t flags_clear, uint16_t flags2_set, uint16_t flags2_clear,
                                   uint16_t flags3_set, uint16_t flags3_clear, uint32_t list_set,
                                   uint32_t list_clear, int32_t shift_left_offset,
                                   int32_t shift_right_offset, int32_t shift_left_percent,
                                   int32_t shift_right_percent, uint32_t* markers,
                                   uint32_t automatic_list_indent, uint32_t force_flags3);
// 1 when the definition agrees with every attribute the match string named.
int ParagraphDefinitionsMatch(const CDPABDEFEXT* definition, const CDPABDEFEXT* match, uint32_t list_set,
                              uint32_t list_clear, const uint32_t* markers);

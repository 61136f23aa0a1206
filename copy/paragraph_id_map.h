// The paragraph-ID map of a running copy (ClearParagraphIdMap and
// MappedParagraphId are in copy_services.h).
#pragma once
#include <cstddef>
#include <cstdint>

// The target ID recorded for the source ID: true, else false.
bool FindMappedParagraphId(uint16_t source_id, uint16_t* target_id);
// Records the pair: the entry of that source ID changes, else one is added.
void RecordParagraphIdPair(uint16_t source_id, uint16_t target_id);
size_t ParagraphIdPairCount();

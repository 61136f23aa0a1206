// The levels of a chunk's definition.
#pragma once
#include <cstdint>

class KavelRTChunk;
struct chunkdef_info;

// The last level of the chunk's definition, or null.
chunkdef_info* LastChunkLevel(const KavelRTChunk* chunk);
// Reprints the canonical text of the chunk's levels into its Definition.
void StoreChunkDefinitionText(KavelRTChunk* chunk);

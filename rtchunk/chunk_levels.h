// The levels of a chunk's definition and its canonical text.
#pragma once
#include <cstdint>

class KavelRTChunk;
class RAZAviZiredod;
struct chunkdef_info;

// The last level of a list, or null.
chunkdef_info* LastLevelOf(chunkdef_info* levels);
// The last level of the chunk's definition, or null.
chunkdef_info* LastChunkLevel(const KavelRTChunk* chunk);
// A heap copy of the canonical text of the levels, built in the session's
// first scratch text. Null when the text would not fit there: a cut text
// would name another part of the item, so it is never stored.
char* CanonicalTextCopy(RAZAviZiredod* session, const chunkdef_info* levels);
// Reprints the canonical text of the chunk's levels into its Definition.
void StoreChunkDefinitionText(KavelRTChunk* chunk);

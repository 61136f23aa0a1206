// The levels of a chunk's definition.
#include "rtchunk/chunk_levels.h"

#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/chunkdef.h"
#include "rtchunk/chunk_context.h"

chunkdef_info* LastChunkLevel(const KavelRTChunk* chunk) {
  chunkdef_info* level = chunk->Context ? chunk->Context->Levels : nullptr;
  while (level && level->next) level = level->next;
  return level;
}

void StoreChunkDefinitionText(KavelRTChunk* chunk) {
  char* buffer = chunk->Session->ScratchText1;
  CalculateDefinitionText(chunk->Context ? chunk->Context->Levels : nullptr, buffer, kScratchTextSize, nullptr);
  const size_t length = std::strlen(buffer);
  char* text = new char[length + 1];
  std::memcpy(text, buffer, length + 1);
  delete[] chunk->Definition;
  chunk->Definition = text;
}

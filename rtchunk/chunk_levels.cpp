// The levels of a chunk's definition and its canonical text.
#include "rtchunk/chunk_levels.h"

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "rtitem/rtitem.h"

chunkdef_info* LastLevelOf(chunkdef_info* levels) {
  while (levels && levels->next) levels = levels->next;
  return levels;
}

chunkdef_info* LastChunkLevel(const KavelRTChunk* chunk) {
  return LastLevelOf(chunk->Context ? chunk->Context->Levels : nullptr);
}

char* CanonicalTextCopy(RAZAviZiredod* session, const chunkdef_info* levels) {
  char own[kScratchTextSize];
  // Without a session the text is built in a local buffer of the same size, so the limit is the
  // same either way.
  char* buffer = session ? session->ScratchText1 : own;
  size_t length = 0;
  if (CalculateDefinitionText(levels, buffer, kScratchTextSize, &length) != 0) return nullptr;
  return CopyItemText(buffer, length);
}

void StoreChunkDefinitionText(KavelRTChunk* chunk) {
  char* text = CanonicalTextCopy(chunk->Session, chunk->Context ? chunk->Context->Levels : nullptr);
  // The old Definition is freed only once the new text exists; when the copy fails, the chunk
  // keeps the definition it had.
  if (!text) return;
  FreeItemText(chunk->Definition);
  chunk->Definition = text;
}

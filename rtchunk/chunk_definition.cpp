// The chunk's definition: defining, narrowing and widening it, and its
// canonical text.
#include <cstring>
#include <new>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_levels.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

chunkdef_info* LastLevel(chunkdef_info* levels) { return LastLevelOf(levels); }

// Replaces an owned text by a new one.
void StoreText(char*& field, char* text) {
  FreeItemText(field);
  field = text;
}

// A new level holding only the relation, the type and the index ranges.
chunkdef_info* CopyLevelWithoutTest(const chunkdef_info& level) {
  chunkdef_info* copy = AllocateChunkLevel();
  if (!copy) return nullptr;
  copy->relation = level.relation;
  copy->type = level.type;
  copy->range_count = level.range_count;
  std::memcpy(copy->range_from, level.range_from, sizeof copy->range_from);
  std::memcpy(copy->range_to, level.range_to, sizeof copy->range_to);
  return copy;
}

// Copies of the levels without their tests; false when memory ran out.
bool CopyLevelsWithoutTests(const chunkdef_info* levels, chunkdef_info** copy) {
  *copy = nullptr;
  chunkdef_info** tail = copy;
  for (const chunkdef_info* level = levels; level; level = level->next) {
    *tail = CopyLevelWithoutTest(*level);
    if (!*tail) {
      FreeChunkDefinitions(*copy);
      *copy = nullptr;
      return false;
    }
    tail = &(*tail)->next;
  }
  return true;
}

}  // namespace

// The buffer is one of the session's scratch texts. The whole text can be
// longer than that (up to about twice the longest definition the parser
// takes); it is then cut and terminated there, so a caller that stores the
// text should call CalculateDefinitionText itself and refuse status 1033.
void KavelRTChunk::CalculateDefinition(chunkdef_info* levels, char* buffer) {
  Guarded(this, [&] {
    if (buffer) (void)CalculateDefinitionText(levels, buffer, kScratchTextSize, nullptr);  // a definition longer than the buffer is cut (see above)
  });
}

KavelRTChunk* KavelRTChunk::DefineChunk(KavelRTItem* item, const char* definition) {
  return Guarded(this, [&]() -> KavelRTChunk* {
    if (item && !item->IsConnected) return nullptr;
    if (!Item || !Item->IsConnected || !Context) return nullptr;
    uint32_t simple = 0;
    chunkdef_info* levels = ParseChunkDefinition(Session, nullptr, definition, &simple);
    if (!levels) return nullptr;
    char* text = CanonicalTextCopy(Session, levels);
    if (!text) {
      FreeChunkDefinitions(levels);
      return nullptr;
    }
    FreeChunkDefinitions(Context->Levels);
    Context->Levels = levels;
    Context->SimpleDefinition = simple;
    if (item && item != Item) {
      // The default chunk of one item that moves to another is no longer
      // the first item's: that item must not keep it (nor delete it later).
      if (Item->Everything == this) Item->Everything = nullptr;
      Item = item;
    }
    StoreText(Definition, text);
    LastLevelType = uint16_t(LastLevel(levels)->type);
    return this;
  }, nullptr);
}

KavelRTChunk* KavelRTChunk::DefineSubChunk(const char* sub_definition) {
  return Guarded(this, [&]() -> KavelRTChunk* {
    if (!Context) return nullptr;
    auto* chunk = new (std::nothrow) KavelRTChunk(Session, Item);
    if (!chunk) return nullptr;
    if (!chunk->Context) {
      delete chunk;
      return nullptr;
    }
    chunkdef_info* levels = nullptr;
    uint32_t simple = 0;
    chunkdef_info* added = nullptr;
    if (CopyLevelsWithoutTests(Context->Levels, &levels))
      added = ParseChunkDefinition(Session, LastLevel(levels), sub_definition, &simple);
    if (added) {
      if (chunkdef_info* last = LastLevel(levels)) last->next = added;
      else levels = added;
    }
    chunk->Context->Levels = levels;
    char* text = added ? CanonicalTextCopy(Session, levels) : nullptr;
    if (!text) {
      delete chunk;
      return nullptr;
    }
    chunk->Context->SimpleDefinition = Context->SimpleDefinition && simple ? 1 : 0;
    chunk->LastLevelType = uint16_t(LastLevel(levels)->type);
    chunk->Definition = text;
    return chunk;
  }, nullptr);
}

int KavelRTChunk::ZoomIn(const char* sub_definition) {
  return Guarded(this, [&]() -> int {
    if (!Context) return 0;
    if (!UnzoomedDefinition) UnzoomedDefinition = CanonicalTextCopy(Session, Context->Levels);
    chunkdef_info* last = LastLevel(Context->Levels);
    uint32_t simple = 0;
    chunkdef_info* added = ParseChunkDefinition(Session, last, sub_definition, &simple);
    if (!added) return 0;
    if (last) last->next = added;
    else Context->Levels = added;
    char* text = CanonicalTextCopy(Session, Context->Levels);
    if (!text) {
      if (last) last->next = nullptr;
      else Context->Levels = nullptr;
      FreeChunkDefinitions(added);
      return 0;
    }
    Context->SimpleDefinition = Context->SimpleDefinition && simple ? 1 : 0;
    StoreText(Definition, text);
    LastLevelType = uint16_t(LastLevel(added)->type);
    return 1;
  }, 0);
}

void KavelRTChunk::ZoomOut() {
  Guarded(this, [&] {
    if (!UnzoomedDefinition || !Context) return;
    if (!Definition || std::strcmp(Definition, UnzoomedDefinition) != 0) {
      uint32_t simple = 0;
      chunkdef_info* levels = ParseChunkDefinition(Session, nullptr, UnzoomedDefinition, &simple);
      char* text = levels ? CanonicalTextCopy(Session, levels) : nullptr;
      if (text) {
        FreeChunkDefinitions(Context->Levels);
        Context->Levels = levels;
        Context->SimpleDefinition = simple;
        StoreText(Definition, text);
        LastLevelType = uint16_t(LastLevel(levels)->type);
      } else {
        FreeChunkDefinitions(levels);
      }
    }
    FreeItemText(UnzoomedDefinition);
  });
}

// The chunk's one gateway to the action engine.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_context.h"
#include "rtchunk/chunk_levels.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

bool ItemInNote(const KavelRTItem* item) {
  if (item->Backend && item->Backend->container_type == kContainerMime) return true;
  if (!item->Handle || !item->FieldName) return false;
  plat::ItemRef ref{};
  return plat::ItemFind(item->Handle, item->FieldName, uint16_t(std::strlen(item->FieldName)),
                        &ref) == 0;
}

}  // namespace

void KavelRTChunk::AlterRichText(uint16_t action, uint32_t number1, uint32_t number2, uint32_t number3,
                                 uint32_t number4, char* text1, char* text2, const char* sub_definition,
                                 KavelRTChunk* other) {
  Status = 0;
  // The host reaches the gateway directly: codes outside the table of
  // actions are refused.
  if (!Item || !Context || !IsKnownActionCode(action)) {
    Status = kStatusBadArgument;
    return;
  }
  // An item that is not in its note is reported, not passed over.
  if (!ItemInNote(Item)) {
    Status = kStatusNotFound;
    return;
  }
  const uint32_t saved_simple = Context->SimpleDefinition;
  chunkdef_info* narrowing = nullptr;
  if (sub_definition && *sub_definition) {
    uint32_t simple = 1;
    narrowing = ParseChunkDefinition(Session, LastChunkLevel(this), sub_definition, &simple);
    if (narrowing) Context->SimpleDefinition = saved_simple && simple;
  }
  const plat::STATUS status =
      ProcessRichTextAction(this, Item->Handle, Item->FieldName, action, int32_t(number1), int32_t(number2),
                            int32_t(number3), int32_t(number4), text1, text2, nullptr, narrowing, other);
  FreeChunkDefinitions(narrowing);
  Context->SimpleDefinition = saved_simple;
  if (status && status != kStatusReadOnlyDone) {
    Status = status;
    return;
  }
  if (Status) {
    if (Status == kStatusReadOnlyDone) Status = 0;
    return;
  }
  // Storing the note may fail; the request itself succeeded.
  if (Item->AutoSave) Item->Save();
}

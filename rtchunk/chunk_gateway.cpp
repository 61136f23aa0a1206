// The chunk's one gateway to the action engine.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_levels.h"
#include "rtchunk/chunk_requests.h"
#include "session/session.h"

namespace {

bool ItemInNote(const KavelRTItem* item) {
  if (item->Backend && item->Backend->container_type == kContainerMime) return true;
  if (!item->Handle || !item->FieldName) return false;
  plat::ItemRef ref{};
  return plat::ItemFind(item->Handle, item->FieldName, uint16_t(std::strlen(item->FieldName)),
                        &ref) == 0;
}

// The first steps of both gateways: the request's code, the item, and the
// one-request narrowing of the chunk (parsed into *narrowing, the chunk's
// SimpleDefinition adjusted; the caller restores it). False, with Status
// set, when the request goes no further. A narrowing that does not parse
// is refused: the request would otherwise act on the whole chunk.
bool GatewayAccepts(KavelRTChunk* chunk, uint16_t action, const char* sub_definition,
                                chunkdef_info** narrowing) {
  chunk->Status = 0;
  *narrowing = nullptr;
  // The host reaches the gateway directly: codes outside the table of
  // actions are refused.
  if (!chunk->Item || !chunk->Context || !IsKnownActionCode(action)) {
    chunk->Status = kStatusBadArgument;
    return false;
  }
  // An item that is not in its note is reported, not passed over.
  if (!ItemInNote(chunk->Item)) {
    chunk->Status = kStatusNotFound;
    return false;
  }
  if (sub_definition && *sub_definition) {
    const uint32_t saved_simple = chunk->Context->SimpleDefinition;
    uint32_t simple = 1;
    if (const uint16_t status = ParseChunkLevels(sub_definition, LastChunkLevel(chunk), narrowing, &simple)) {
      chunk->Status = status;
      return false;
    }
    chunk->Context->SimpleDefinition = saved_simple && simple;
  }
  return true;
}

// The operation's answers into the session's working texts, cut to fit and
// terminated; a text the operation did not answer is left as it was.
void WriteAnswerText(const AnswerText& answer, char* area, uint32_t size, uint16_t* length) {
  if (!answer.set) return;
  size_t n = answer.text.size();
  if (n > size - 1) n = size - 1;
  if (length && n > 0xFFFF) n = 0xFFFF;
  if (n) std::memcpy(area, answer.text.data(), n);
  area[n] = '\0';
  if (length && answer.with_length) *length = uint16_t(n);
}

void WriteAnswer(RAZAviZiredod* session, const ActionAnswer& answer) {
  WriteAnswerText(answer.returned, session->ReturnArea, kReturnAreaSize, &session->ReturnLength);
  WriteAnswerText(answer.first, session->ScratchText1, kScratchTextSize, nullptr);
  WriteAnswerText(answer.second, session->ScratchText2, kScratchTextSize, nullptr);
  WriteAnswerText(answer.third, session->ScratchText3, kScratchTextSize, nullptr);
}

// The last step of both gateways: a successful request under AutoSave
// updates the note; storing it may fail, the request itself succeeded.
void SaveAfterRequest(KavelRTChunk* chunk) {
  if (chunk->Status) {
    if (chunk->Status == kStatusReadOnlyDone) chunk->Status = 0;
    return;
  }
  // A failed automatic save is the request's answer.
  if (chunk->Item->AutoSave) chunk->Status = chunk->Item->Save();
}

}  // namespace

void KavelRTChunk::AlterRichText(uint16_t action, uint32_t number1, uint32_t number2, uint32_t number3,
                                 uint32_t number4, char* text1, char* text2, const char* sub_definition,
                                 KavelRTChunk* other) {
  Guarded(this, [&] {
    NotifyChunkRequest(this, {action, {number1, number2, number3, number4}, text1, text2, sub_definition, other});
    const uint32_t saved_simple = Context ? Context->SimpleDefinition : 0;
    chunkdef_info* narrowing = nullptr;
    if (!GatewayAccepts(this, action, sub_definition, &narrowing)) return;
    // The text the chunk's method left in the return area is handed on.
    ActionAnswer answer;
    answer.handed = std::string_view(Session->ReturnArea, std::min<size_t>(Session->ReturnLength, kReturnAreaSize));
    const plat::STATUS status =
        ProcessRichTextAction(this, Item->Handle, Item->FieldName, action, int32_t(number1), int32_t(number2),
                              int32_t(number3), int32_t(number4), text1, text2, nullptr, narrowing, other, &answer);
    WriteAnswer(Session, answer);
    FreeChunkDefinitions(narrowing);
    Context->SimpleDefinition = saved_simple;
    if (status && status != kStatusReadOnlyDone) {
      Status = status;
      return;
    }
    SaveAfterRequest(this);
  });
}

void KavelRTChunk::AlterMIME(uint16_t action, uint16_t, uint16_t, uint16_t, uint16_t, char*, char*,
                             const char* sub_definition, KavelRTChunk*) {
  Guarded(this, [&] {
    const uint32_t saved_simple = Context ? Context->SimpleDefinition : 0;
    chunkdef_info* narrowing = nullptr;
    if (!GatewayAccepts(this, action, sub_definition, &narrowing)) return;
    // What an item held as MIME should undergo is not settled: the narrowing
    // is dropped and no action runs.
    FreeChunkDefinitions(narrowing);
    Context->SimpleDefinition = saved_simple;
    SaveAfterRequest(this);
  });
}

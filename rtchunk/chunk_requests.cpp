// The request watcher of the chunk's gateway, and what the chunk's methods
// share to prepare their requests.
#include "rtchunk/chunk_requests.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr size_t kFormulaMessageText = 1024;

}  // namespace

uint16_t GivenWholeTextLength(const char* text, uint16_t length) {
  // 0 for a null text, so the string built below is empty instead of being read from null.
  const uint16_t given = GivenTextLength(text, length);
  // One byte past the given ones stands for what follows them: a character
  // the given bytes end inside does not fit them whole.
  std::string measured(text ? text : "", given);
  measured.push_back(' ');
  return uint16_t(plat::WholeCharacterLength(plat::CS_LMBCS, measured, given));
}

// Replaces the previous watcher and its context together. The context is kept as a bare pointer,
// so it must stay valid until another registration replaces it.
void SetChunkRequestWatcher(RAZAviZiredod* session, ChunkRequestWatcher watcher, void* context) {
  if (!session || !session->Globals) return;
  session->Globals->chunk_request_watcher = watcher;
  session->Globals->chunk_request_context = context;
}

// Calls the watcher directly and returns after it does; a chunk without a session has none to
// call.
void NotifyChunkRequest(KavelRTChunk* chunk, const ChunkRequest& request) {
  const SessionGlobals* g = chunk->Session ? chunk->Session->Globals : nullptr;
  if (g && g->chunk_request_watcher) g->chunk_request_watcher(chunk, request, g->chunk_request_context);
}

uint16_t CompileFormulaToReturnArea(RAZAviZiredod* session, const char* formula, uint32_t length) {
  // Cleared first, so every failure below leaves a length of 0 instead of the previous formula's.
  session->ReturnLength = 0;
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  if (const plat::STATUS status = plat::FormulaCompile(formula, length, &compiled, &compiled_length))
    return status ? status : uint16_t(kStatusBadInput);
  uint16_t status = kStatusBadInput;
  const void* code = plat::MemLock(compiled);
  // A formula of exactly kReturnAreaSize bytes still fits, since no terminator is added.
  if (code && compiled_length > 0 && compiled_length <= kReturnAreaSize) {
    std::memcpy(session->ReturnArea, code, compiled_length);
    session->ReturnLength = uint16_t(compiled_length);
    status = 0;
  }
  // The code has been copied by now, and both outcomes pass through here, so the compiled block is
  // released whether or not it fitted.
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  return status;
}

void ShowFormulaError(RAZAviZiredod* session, uint16_t status) {
  char text[kFormulaMessageText + 1];
  // The mask drops the top two bits: 0x4101 is looked up as 0x0101.
  plat::StatusText(plat::STATUS(status & 0x3FFF), text, sizeof text);
  char* message = session->MessageText;
  // "Tarno: " takes 7 bytes and the terminator 1, hence the 8 taken off the room for the text.
  std::snprintf(message, kMessageTextSize, "Tarno: %.*s", int(kMessageTextSize - 8), text);
  ShowStatusMessage(message);
}

ChunkPlacement::ChunkPlacement(KavelRTChunk* chunk, int append) : chunk_(chunk) {
  chunk_->AppendFlag = append ? 1 : 0;
}

// Sets 1 rather than the flag's earlier value, so an inner placement ends an outer one's 0.
ChunkPlacement::~ChunkPlacement() { chunk_->AppendFlag = 1; }

uint16_t SendAppendRequest(KavelRTChunk* chunk, int append, uint16_t action, uint32_t n1, uint32_t n2,
                           uint32_t n3, uint32_t n4, const char* text1, const char* text2,
                           KavelRTChunk* other) {
  chunk->Status = 0;
  // Has to be a named object: an unnamed temporary would end at once and put the flag back to 1
  // before the request runs.
  const ChunkPlacement placement(chunk, append);
  chunk->AlterRichText(action, n1, n2, n3, n4, const_cast<char*>(text1), const_cast<char*>(text2), nullptr,
                       other);
  return chunk->Status;
}

// Requests a chunk sends through its gateway, as a watcher sees them, and
// the small helpers the chunk's methods share to prepare them.
#pragma once
#include <cstdint>
#include <cstring>

#include "session/session.h"

class KavelRTChunk;
class RAZAviZiredod;

// The length a caller gives for its text, ended early by the text's
// terminator: a length that passes the end of the text never reads beyond
// it. 0 for a missing text.
inline uint16_t GivenTextLength(const char* text, uint16_t length) {
  return text ? uint16_t(strnlen(text, length)) : 0;
}

// The same, held to whole characters of the process's set: a character that
// the length cuts is left out. Nothing past the length is read.
uint16_t GivenWholeTextLength(const char* text, uint16_t length);

// One request as the gateway receives it, before anything runs.
struct ChunkRequest {
  uint16_t action;
  uint32_t numbers[4];
  const char* text1;
  const char* text2;
  const char* sub_definition;
  const KavelRTChunk* other;
};

// A watcher sees every request of the session's chunks before it runs; one
// at a time per session, null for none.
void SetChunkRequestWatcher(RAZAviZiredod* session, ChunkRequestWatcher watcher, void* context);
void NotifyChunkRequest(KavelRTChunk* chunk, const ChunkRequest& request);

// Compiles formula text into the session's return area (the text buffer the
// builders read a compiled formula from) and sets its length: 0, the
// compiler's status, or 257 when the compiled formula does not fit.
[[nodiscard]] uint16_t CompileFormulaToReturnArea(RAZAviZiredod* session, const char* formula, uint32_t length);
// Shows "Tarno: " and the platform's text for the status (low 14 bits).
void ShowFormulaError(RAZAviZiredod* session, uint16_t status);
// The compiled formula of the return area turned back into its text there;
// "*** Error: " and the platform's text when that fails.
void DecompileReturnArea(RAZAviZiredod* session);

// A document link's value set as a property of the chunk (by the ID of its
// row: replica ID, view and note UNID, anchor text, server hint, pop-up
// text): the link change request holds that value alone while the
// retargeting action runs; the request is empty again afterwards. The
// chunk's Status.
uint16_t SetLinkProperty(KavelRTChunk* chunk, uint16_t id, const char* value, const char* sub_definition);

// The chunk's append flag for the length of one method: the placement given
// (1 after the chunk's target, 0 before it) while the scope lasts, and 1
// again when it ends, however the method ends.
class ChunkPlacement {
 public:
  ChunkPlacement(KavelRTChunk* chunk, int append);
  ~ChunkPlacement();
  ChunkPlacement(const ChunkPlacement&) = delete;
  ChunkPlacement& operator=(const ChunkPlacement&) = delete;

 private:
  KavelRTChunk* chunk_;
};

// Sends one request with the append flag given; the flag is 1 afterwards.
// The chunk's Status on return.
uint16_t SendAppendRequest(KavelRTChunk* chunk, int append, uint16_t action, uint32_t n1, uint32_t n2,
                           uint32_t n3, uint32_t n4, const char* text1, const char* text2,
                           KavelRTChunk* other = nullptr);

// The script interface of the chunk: a resolved request's ID, with its
// params, carried out on the run's current chunk.
#pragma once
#include <cstdint>
#include <string>

#include "json/script_tables.h"
#include "platform/types.h"

class KavelRTChunk;
class KavelRTItem;
class RAZAviZiredod;
struct cJSON;

// What a handler needs of the request to answer it with a value.
struct script_request {
  const cJSON* id;         // the request's "id" member, or nullptr
  script::ScriptMode mode;         // method, property get or property set
  int save;                // store typed results in an item named by a text id
  plat::NOTEHANDLE note;   // where such results are stored
  uint16_t failed_status;  // out: the chunk's error or status word of a failed request
  const char* expected = nullptr;  // out: what a refused argument should have been, or nullptr
  uint16_t cause_status = 0;       // out: the status behind a failure that the error word names only in general
  std::string reason;              // out: why the request failed, in place of the status's text, or empty
};

// Result codes of the dispatch: 0 done without a value (the runner answers
// a null result), 1 done and answered with a value; any other value is the
// JSON-RPC error code of a failed request (a refused argument, or a failure
// for which the handler says what the argument should have been: -32602;
// another failure: -32603; a method that cannot run over a script: -32601).
inline constexpr int32_t kDispatchDone = 0;
inline constexpr int32_t kDispatchAnswered = 1;

// The start of a request served on the chunk (a chunk or item request): the
// chunk's error and status words cleared. 0 when it can go on, else the
// code it fails with (no chunk; a chunk without an item, error word 20028).
int32_t BeginChunkRequest(RAZAviZiredod* session, KavelRTChunk* chunk, script_request* request);

int32_t ChunkJSONDispatch(RAZAviZiredod* session, KavelRTItem* item, KavelRTChunk* chunk, uint32_t id,
                          cJSON* params, script_request* request);

// Whether the chunk's method of that ID is carried out over a script (its
// row names a handler that does the method's work); the others answer -32601.
bool ChunkMethodCarriedOut(uint32_t id);
// Whether the chunk's property of that ID has a handler that reads it
// (`readable`) and one that sets it (`settable`) over a script.
void ChunkPropertyHandled(uint32_t id, bool* readable, bool* settable);

// The chunk's property of that ID read (answered through the typed result
// writers) or set from the first argument. 0 when done, 1 when the chunk
// has no item (error word 20028); a read-only property leaves error 20015.
uint16_t ChunkPropertyGet(KavelRTChunk* chunk, uint32_t id, script_request* request);
uint16_t ChunkPropertySet(KavelRTChunk* chunk, uint32_t id, cJSON* params);

// The scope flags of a replace request's include filter.
uint32_t ReplaceFilterFlags(const char* include_filter);

// The chunk's properties over a script, by property ID: the six search
// switches and Exists are the chunk's own; every other property is read and
// written through the chunk's property methods by name, which carry it out
// through the chunk's gateway with the property's action.
#include <cjson/cJSON.h>

#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "json/chunk_dispatch.h"
#include "json/script_arguments.h"
#include "json/script_responses.h"
#include "rtchunk/rtchunk.h"
#include "session/session.h"

namespace {

constexpr uint32_t kReadOnlyProperty = 0x10000;
constexpr uint32_t kPropertyExists = 2315;

uint32_t KindOf(const property_info* row) { return row->type & 0xF; }

}  // namespace

uint16_t ChunkPropertyGet(KavelRTChunk* chunk, uint32_t id, script_request* request) {
  if (!chunk->Item) {
    chunk->Error = kStatusChunkWithoutItem;
    return 1;
  }
  chunk->Error = 0;
  RAZAviZiredod* s = chunk->Session;
  const property_info* row = FindScriptProperty(kScriptChunk, id);
  if (!row || !row->name) {
    JSONRPCLongResult(s, request->id, 0, request->save, request->note);
    return 0;
  }
  if (uint16_t* flag = ChunkSearchSwitch(chunk, id)) {
    JSONRPCLongResult(s, request->id, *flag ? -1 : 0, request->save, request->note);
  } else if (id == kPropertyExists) {
    JSONRPCLongResult(s, request->id, chunk->Exists() ? -1 : 0, request->save, request->note);
  } else if (KindOf(row) == 3) {
    JSONRPCDoubleResult(s, request->id, chunk->GetPropertyNumber(row->name), request->save, request->note);
  } else if (KindOf(row) == 1 || KindOf(row) == 2) {
    JSONRPCLongResult(s, request->id, int32_t(chunk->GetPropertyNumber(row->name)), request->save, request->note);
  } else {
    std::string text(kReturnAreaSize, '\0');
    const uint16_t length = chunk->GetPropertyText(row->name, text.data(), uint16_t(text.size()));
    text.resize(strnlen(text.data(), length < text.size() ? length : text.size() - 1));
    JSONRPCTextResult(s, request->id, text.c_str(), request->save, request->note);
  }
  // The property's reading leaves its outcome in the status word; only a
  // refusal counts as a failure of the request.
  chunk->Status = 0;
  return 0;
}

uint16_t ChunkPropertySet(KavelRTChunk* chunk, uint32_t id, cJSON* params) {
  if (!chunk->Item) {
    chunk->Error = kStatusChunkWithoutItem;
    return 1;
  }
  chunk->Error = 0;
  chunk->Session->Globals->insertion_marking = 0;
  const property_info* row = FindScriptProperty(kScriptChunk, id);
  if (!row || !row->name) return 0;
  if (row->flags & kReadOnlyProperty) {
    chunk->Error = kStatusPropertyReadOnly;
    return 0;
  }
  ScriptArguments arguments(chunk, params);
  if (uint16_t* flag = ChunkSearchSwitch(chunk, id)) {
    *flag = arguments.Number(0) != 0 ? 1 : 0;
  } else if (KindOf(row) == 1 || KindOf(row) == 2 || KindOf(row) == 3) {
    chunk->Status = chunk->SetPropertyNumber(row->name, arguments.Number(0));
  } else {
    uint16_t length = 0;
    const char* text = arguments.Text("", &length);
    (void)chunk->SetPropertyText(row->name, text, length);
  }
  return 0;
}

// The script runner: resolves each request, makes the item, chunk or
// collection it needs when the caller gave none, hands it to the chunk
// dispatcher and writes its response. After the first failure every later
// request with an id is refused.
#include "json/script_runner.h"

#include <cjson/cJSON.h>

#include <cstring>
#include <memory>
#include <string>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "json/chunk_dispatch.h"
#include "json/argument_types.h"
#include "json/class_dispatch.h"
#include "json/json.h"
#include "json/named_params.h"
#include "json/script_responses.h"
#include "json/script_tables.h"
#include "platform/charset.h"
#include "session/session.h"
#include "session/status_text.h"

namespace {

using script::ResolveScriptName;
using script::ScriptMode;
using enum script::ScriptClass;

constexpr size_t kNameLimit = 63;

// The first `limit` bytes of a UTF-8 text, cut before a character that does
// not fit whole (the name goes back out in an error response).
std::string Utf8Prefix(const std::string& text, size_t limit) {
  return text.substr(0, plat::WholeCharacterLength(plat::CS_UTF8, text, limit));
}

struct RunState {
  RAZAviZiredod* session;
  plat::DBHANDLE db;
  plat::NOTEHANDLE note;
  uint16_t default_class;
  KavelRTItem* item;
  bool item_made;
  KavelRTChunk* chunk;
  KavelCollection* collection;
  bool collection_made;
  bool failed;
  int32_t last_code;
  int save_results;
};

// Trace lines of a run go to the log above the trace level only.
void Trace(const RunState& run, const char* step) {
  LogTrace(run.session, "DBG JSONScriptMethod Step %s retcode=%ld", step, long(run.last_code));
}
void TraceStep(const RunState& run, const char* step) { LogTrace(run.session, "DBG JSONScriptMethod Step %s", step); }

bool NamedNoCase(const cJSON* member, const char* name) {
  return member && member->string && CompareAsciiNoCase(member->string, name) == 0;
}

// The class a method text's prefix selects, or the run's default class.
uint16_t ClassOfPrefix(const std::string& prefix, uint16_t default_class) {
  const char* p = prefix.c_str();
  if (StartsNoCase(p, "rti") || StartsNoCase(p, "rtf")) return kScriptItem;
  if (StartsNoCase(p, "rtc")) return kScriptChunk;
  if (StartsNoCase(p, "coll")) return kScriptCollection;
  if (CompareAsciiNoCase(p, "db") == 0 || StartsNoCase(p, "datab")) return kScriptDatabase;
  if (StartsNoCase(p, "doc")) return kScriptDocument;
  return default_class;
}

const char* NonEmptyText(cJSON* request, const char* name) {
  const cJSON* member = cJSON_GetObjectItem(request, name);
  return cJSON_IsString(member) && member->valuestring && *member->valuestring ? member->valuestring : nullptr;
}

bool Connected(const KavelRTItem* item) { return item && item->IsConnected; }

void MakeItem(RunState& run, const char* field_name) {
  if (run.item) return;
  run.item = new KavelRTItem(run.session);
  run.item_made = true;
  const char* name = field_name ? field_name : "Body";
  (void)run.item->ConnectBackend(run.note, name, 1);  // a failed connection shows as an item that is not connected
  if (const SessionGlobals* g = run.session->Globals; g && g->script_item_reader && Connected(run.item))
    g->script_item_reader(g->script_response_context, name);
}

void UseItemDefaultChunk(RunState& run) {
  if (!Connected(run.item)) return;
  if (!run.item->Everything) run.item->Everything = run.item->DefineChunk("Everything");
  run.chunk = run.item->Everything;
}

void ForgetMadeItem(RunState& run) {
  if (!run.item_made) return;
  if (run.chunk == run.item->Everything) run.chunk = nullptr;
  delete run.item;
  run.item = nullptr;
  run.item_made = false;
}

void ForgetMadeCollection(RunState& run) {
  if (!run.collection_made) return;
  delete run.collection;
  run.collection = nullptr;
  run.collection_made = false;
}

void ForgetMadeObjects(RunState& run) {
  ForgetMadeItem(run);
  ForgetMadeCollection(run);
}

// Makes what a resolved request of the class needs.
void MakeObjects(RunState& run, uint16_t klass, cJSON* request) {
  const char* field_name = klass == kScriptItem || klass == kScriptChunk ? NonEmptyText(request, "rtitem") : nullptr;
  if (klass == kScriptItem) {
    MakeItem(run, field_name);
    UseItemDefaultChunk(run);
  } else if (klass == kScriptChunk) {
    if (!run.item && run.chunk) run.item = run.chunk->Item;
    MakeItem(run, field_name);
    if (Connected(run.item) && !run.chunk) UseItemDefaultChunk(run);
  } else if (klass == kScriptCollection && !run.collection) {
    run.collection = new KavelCollection(run.session);
    run.collection_made = true;
  }
}

// The code a resolved request fails with when its class lacks what it needs;
// 0 when it can be dispatched.
int32_t MissingObject(const RunState& run, uint16_t klass) {
  switch (klass) {
    case kScriptItem:
    case kScriptChunk:
      if (klass == kScriptChunk && !run.chunk) return kRpcNoChunk;
      if (!run.item) return kRpcNoItem;
      if (!Connected(run.item) || !run.chunk) return kRpcInternalError;
      return 0;
    case kScriptCollection: return run.collection ? 0 : kRpcNoCollection;
    case kScriptDatabase: return run.db ? 0 : kRpcInternalError;
    case kScriptDocument: return run.note ? 0 : kRpcInternalError;
    default: return 0;
  }
}

// "<text> (status N)".
std::string StatusWithNumber(uint16_t status) {
  return StatusText(status) + " (status " + std::to_string(status) + ")";
}

void Fail(RunState& run, int32_t code, const cJSON* id, const std::string& detail) {
  JSONRPCError(run.session, code, id, detail.c_str());
  run.failed = true;
  run.last_code = code;
}

// An object given as params whose first member is "@evaluate" is one
// argument (a formula), not arguments by name.
bool IsFormulaArgument(const cJSON* params) {
  return params->child && params->child->string && CompareAsciiNoCase(params->child->string, "@evaluate") == 0;
}

using JsonTree = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Params given by name laid out by the method's argument names (`*params`
// then points into `*tree`); false, with the refusal in *refusal, when they
// cannot be. Params given by position stay as they are.
bool TakeParamsByName(uint16_t klass, uint32_t id, ScriptMode mode, cJSON** params, JsonTree* tree,
                      std::string* refusal) {
  if (!cJSON_IsObject(*params) || IsFormulaArgument(*params)) return true;
  if (mode != ScriptMode::kMethod) {
    *refusal = "a property takes its value by position (params as an array)";
    return false;
  }
  named_params laid_out = LayOutNamedParams(klass, id, *params);
  if (!laid_out.params) {
    *refusal = laid_out.refusal;
    return false;
  }
  tree->reset(laid_out.holder);
  *params = laid_out.params;
  return true;
}

// Why a request of the class answers "method does not exist" when its name
// is known: item and chunk requests need a document.
std::string NotFoundDetail(const std::string& name, uint16_t klass, const RunState& run) {
  const bool needs_note = klass == kScriptItem || klass == kScriptChunk;
  ScriptMode mode = ScriptMode::kMethod;
  if (!needs_note || run.note || name.empty() || !ResolveScriptName(klass, name.c_str(), &mode)) return name;
  return name + " (no document is open: item and chunk requests need one)";
}

// A resolved request carried out by its class's handler. An item request
// is served on the item's current chunk and starts as a chunk request does.
int32_t Dispatch(RunState& run, uint16_t klass, uint32_t id, cJSON* params, script_request* req) {
  if (klass == kScriptChunk) return ChunkJSONDispatch(run.session, run.item, run.chunk, id, params, req);
  if (klass == kScriptItem) {
    if (const int32_t refused = BeginChunkRequest(run.session, run.chunk, req)) return refused;
  }
  class_request call{run.session, run.db, run.note, run.item, run.collection, params, req};
  return ClassJSONDispatch(klass, id, call);
}

void RunRequest(RunState& run, cJSON* request) {
  const char* method = nullptr;
  cJSON* params = nullptr;
  cJSON* id = nullptr;
  const bool has_method = GetJSONRPCRequestParts(request, &method, &params, &id) != 0;
  if (!has_method) {
    method = "";
    id = cJSON_IsObject(request) ? cJSON_GetObjectItem(request, "id") : nullptr;
  }
  if (run.failed) {
    if (id) {
      JSONRPCError(run.session, kRpcEarlierError, id, method);
      run.last_code = kRpcEarlierError;
    }
    return;
  }
  // JSON-RPC: a request without a method text is not a valid request.
  if (!has_method) {
    Fail(run, kRpcInvalidRequest, id, "the request has no \"method\" text");
    return;
  }
  const std::string text(method);
  const size_t stop = text.find('.');
  const uint16_t klass = stop == std::string::npos ? run.default_class
                                                   : ClassOfPrefix(text.substr(0, stop), run.default_class);
  const std::string name = Utf8Prefix(stop == std::string::npos ? text : text.substr(stop + 1), kNameLimit);
  const bool needs_note = klass == kScriptItem || klass == kScriptChunk;
  ScriptMode mode = ScriptMode::kMethod;
  const uint32_t resolved = name.empty() || (needs_note && !run.note) ? 0 : ResolveScriptName(klass, name.c_str(), &mode);
  if (resolved) MakeObjects(run, klass, request);
  int32_t code = resolved ? MissingObject(run, klass) : kRpcMethodNotFound;
  JsonTree by_name(nullptr, &cJSON_Delete);
  std::string refusal;
  const cJSON* given = params;
  // Params by name are refused, or checked by their names as given; then
  // an argument that may not be left out is looked for where it stands.
  if (code == 0 && needs_note && TakeParamsByName(klass, resolved, mode, &params, &by_name, &refusal)) {
    refusal = WrongArgumentType(klass, resolved, mode, given);
    if (refusal.empty()) refusal = MissingArgument(klass, resolved, mode, params);
    if (refusal.empty()) refusal = TooLongArgument(klass, resolved, mode, params);
    if (refusal.empty()) refusal = OutOfRangeArgument(klass, resolved, mode, params);
  }
  if (!refusal.empty()) {
    Fail(run, kRpcInvalidParams, id, name + ": " + refusal);
    return;
  }
  if (code == 0) {
    script_request req{id, mode, run.save_results, run.note, 0, nullptr, 0, {}};
    code = Dispatch(run, klass, resolved, params, &req);
    if (code == kDispatchDone) {
      if (id) JSONRPCNullResult(run.session, id);
      run.last_code = 0;
      return;
    }
    if (code == kDispatchAnswered) {
      run.last_code = 0;
      return;
    }
    std::string detail = name;
    // A handler's reason stands for the status's general text.
    if (req.failed_status)
      detail += ": " + (!req.reason.empty() ? req.reason + " (status " + std::to_string(req.failed_status) + ")"
                                            : StatusWithNumber(req.failed_status));
    if (req.cause_status) detail += ": " + StatusWithNumber(req.cause_status);
    if (req.expected) detail += std::string("; expected ") + req.expected;
    Fail(run, code, id, detail);
    return;
  }
  ForgetMadeObjects(run);
  Fail(run, code, id, code == kRpcMethodNotFound ? NotFoundDetail(name, klass, run) : name);
}

void JSONScriptMethod(RunState& run, cJSON* first) {
  if (!run.session || !first) return;
  if (run.chunk) {
    if (!Connected(run.chunk->Item)) return;
    run.item = run.chunk->Item;
    run.default_class = kScriptChunk;
  } else if (Connected(run.item)) {
    run.default_class = kScriptItem;
    UseItemDefaultChunk(run);
  } else {
    run.default_class = run.collection ? kScriptCollection : kScriptSession;
  }
  for (cJSON* request = first; request; request = request->next) RunRequest(run, request);
  if (run.item_made) {
    Trace(run, "3");
    if (run.chunk == run.item->Everything) TraceStep(run, "3a");
    TraceStep(run, "3d");
    ForgetMadeItem(run);
    Trace(run, "4");
  } else if (run.item) {
    TraceStep(run, "4a (rtitem exists but was not created)");
  }
  if (run.collection_made) {
    Trace(run, "5");
    ForgetMadeCollection(run);
    Trace(run, "6");
  }
  Trace(run, "7");
}

// Where a script stops parsing.
std::string ParsePlace(const char* text, const char* end) {
  if (!end || end < text) return {};
  return "the script does not parse " + JSONTextPlace(text, end);
}

bool IsJsonWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The script's one JSON value, or null with *failure saying where it does
// not parse: text other than white space after the value is no script
// (requests one per line would otherwise run the first alone).
cJSON* ParseScript(const char* text, std::string* failure) {
  const char* end = nullptr;
  cJSON* parsed = cJSON_ParseWithOpts(text, &end, 0);
  if (!parsed) {
    *failure = ParsePlace(text, end);
    return nullptr;
  }
  const char* rest = end;
  while (IsJsonWhiteSpace(*rest)) ++rest;
  if (!*rest) return parsed;
  cJSON_Delete(parsed);
  *failure = ParsePlace(text, rest) +
             ": only white space may follow the script's JSON value; several requests go in one array (a batch)";
  return nullptr;
}

char* GatherResults(RAZAviZiredod* session, bool batch) {
  const uint32_t length = session->LengthOfCachedStuff(kScriptResultCache);
  char* result = nullptr;
  if (length >= 3) {
    result = static_cast<char*>(TARNO_ALLOC(session, length + 2, 0));
    if (result) {
      const uint32_t copied = session->CopyFromCachedStuff(length, kScriptResultCache, result);
      uint32_t end = copied;
      if (end > 0 && result[end - 1] == ',') --end;
      if (batch) result[end++] = ']';
      result[end] = '\0';
    }
  }
  session->CleanUpCachedStuff(kScriptResultCache);
  return result;
}

}  // namespace

cJSON* FindJSONRPCShorthandMember(cJSON* request) {
  if (!cJSON_IsObject(request)) return nullptr;
  for (cJSON* member = request->child; member; member = member->next) {
    if (NamedNoCase(member, "params") || NamedNoCase(member, "method")) return nullptr;
    if (!NamedNoCase(member, "jsonrpc") && !NamedNoCase(member, "id")) return member;
  }
  return nullptr;
}

int GetJSONRPCRequestParts(cJSON* request, const char** method, cJSON** params, cJSON** id) {
  if (!cJSON_IsObject(request)) return 0;
  const cJSON* text = cJSON_GetObjectItem(request, "method");
  const char* found = nullptr;
  cJSON* found_params = nullptr;
  if (cJSON_IsString(text) && text->valuestring) {
    found = text->valuestring;
    found_params = cJSON_GetObjectItem(request, "params");
  } else if (cJSON* member = FindJSONRPCShorthandMember(request)) {
    found = member->string;
    found_params = member;
  }
  if (!found) return 0;
  if (method) *method = found;
  if (params) *params = found_params;
  if (id) *id = cJSON_GetObjectItem(request, "id");
  return 1;
}

int IsJSONRPC2Request(const cJSON* request) {
  const cJSON* version = cJSON_GetObjectItem(request, "jsonrpc");
  return cJSON_IsString(version) && version->valuestring && std::strcmp(version->valuestring, "2.0") == 0;
}

char* RunJSONScript(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEHANDLE note, KavelCollection* collection,
                    KavelRTItem* item, KavelRTChunk* chunk, const char* script, cJSON* requests,
                    const char* properties, const script_run_options* options) {
  (void)properties;
  if (!session) return nullptr;
  session->CleanUpCachedStuff(kScriptResultCache);
  const char* text = script ? script : "";
  std::string failure;
  cJSON* parsed = requests ? requests : ParseScript(text, &failure);
  bool batch = false;
  if (!parsed) {
    JSONRPCError(session, kRpcParseError, nullptr, failure.c_str());
    return GatherResults(session, false);
  }
  // Several requests answer between brackets.
  auto open_batch = [&]() {
    if (batch) return;
    batch = true;
    session->CopyToCachedStuff(1, kScriptResultCache, "[", 0);
  };
  cJSON* first = nullptr;
  if (cJSON_IsArray(parsed) && parsed->child) {
    open_batch();
    first = parsed->child;
  } else if (cJSON_IsObject(parsed)) {
    first = parsed;
  }
  if (!first || !first->child) {
    JSONRPCError(session, kRpcInvalidRequest, nullptr, nullptr);
  } else {
    // A request list handed in parsed may be a member with siblings.
    if (first->next) open_batch();
    while (first && !cJSON_IsObject(first)) {
      JSONRPCError(session, kRpcInvalidRequest, nullptr, nullptr);
      first = first->next;
    }
    if (first) {
      RunState run{session, db, note, kScriptSession, item, false, chunk, collection, false, false, 0,
                   options ? options->save_results : 0};
      JSONScriptMethod(run, first);
    }
  }
  if (!requests) cJSON_Delete(parsed);
  return GatherResults(session, batch);
}
